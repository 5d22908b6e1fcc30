// The offline render loop: events and audio, block by block, into a WAV file.
#include "tools/render/Renderer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace vortan::render {

namespace {

// Plans and runs an offline render through a plug-in host. A song and its settings first give a
// frame count, and text from the user gives a program index, which is then selected and overlaid
// with parameter values. The block loop takes the events due in each block, hands them to the
// plug-in, processes the audio, and interleaves it to stereo while gathering levels, before a sink
// receives it. Program and parameters live in the plug-in itself, so they have to be set before
// the render starts. Requests that cannot be met end in a RenderError.
constexpr int32_t kMidiEventBytes = sizeof(vst::VstMidiEvent);

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // Only ASCII letters are folded, so other bytes, such as those of an accented letter in UTF-8,
    // must match exactly.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    // The sizes are compared first because std::equal would read past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// The VstEvents record for one block, sized for its events and kept alive
// until the next block, since plug-ins may read the events during processing.
class BlockEventList {
public:
    vst::VstEvents* fill(std::span<const BlockEvent> events) {
        // The vector gets its full size before any address is taken, so the pointers stored below
        // stay valid until the next fill. It also zeroes the fields and MIDI bytes that are not
        // written here.
        midi_.assign(events.size(), vst::VstMidiEvent{});
        // The record ends in an array of pointers, one for each event, so its size is counted from
        // where that array starts. The maximum below keeps room for a whole VstEvents when there
        // are few events.
        const std::size_t bytes = offsetof(vst::VstEvents, events) + events.size() * sizeof(vst::VstEvent*);
        // Storage is counted in max_align_t units to give the record suitable alignment, rounding
        // up: with 16-byte units, 40 bytes take (40 + 15) / 16 = 3 units.
        storage_.assign(
            (std::max(bytes, sizeof(vst::VstEvents)) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
            std::max_align_t{});
        auto* list = reinterpret_cast<vst::VstEvents*>(storage_.data());
        list->numEvents = static_cast<int32_t>(events.size());
        list->reserved = 0;
        // The array is reached through its byte offset, since the number of pointers may exceed
        // the length the struct declares.
        auto** pointers =
            reinterpret_cast<vst::VstEvent**>(reinterpret_cast<std::byte*>(list) + offsetof(vst::VstEvents, events));
        for (std::size_t i = 0; i < events.size(); ++i) {
            vst::VstMidiEvent& out = midi_[i];
            out.type = vst::kVstMidiType;
            out.byteSize = kMidiEventBytes;
            out.deltaFrames = events[i].deltaFrames;
            const ScheduledEvent& source = *events[i].event;
            // Expects source.size to fit in midiData; bytes beyond a shorter message stay zero.
            for (int b = 0; b < source.size; ++b) out.midiData[b] = static_cast<char>(source.bytes[b]);
            pointers[i] = reinterpret_cast<vst::VstEvent*>(&out);
        }
        return list;
    }

private:
    std::vector<vst::VstMidiEvent> midi_;
    std::vector<std::max_align_t> storage_;
};

}  // namespace

// Relies on the last element of song.events being the latest event, since its tick alone sets the
// length.
int64_t renderFrameCount(const MidiSong& song, const RenderSettings& settings) {
    const double last = song.lastEventSeconds();
    // Written as a negated comparison so that a NaN tail is refused as well as a negative one.
    if (!(settings.tailSeconds >= 0.0)) throw RenderError("the tail must be zero seconds or more");
    if (last + settings.tailSeconds > kMaxRenderSeconds) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "the last event lies at %.1f s; with the tail of %.1f s that is more than %.0f s", last,
                      settings.tailSeconds, kMaxRenderSeconds);
        throw RenderError(why);
    }
    const int64_t lastFrame =
        song.events.empty() ? 0 : song.tempoMap.sampleAt(song.events.back().tick, settings.sampleRate);
    const auto tailFrames = static_cast<int64_t>(std::llround(settings.tailSeconds * settings.sampleRate));
    // With the last event at frame 441000 and a 2 s tail at 44100 Hz, this gives 441000 + 88200 =
    // 529200 frames. With no tail it gives 441001, because frame 441000 must itself be rendered
    // for its event to fall inside a block. A song without events lasts just the tail.
    return std::max(lastFrame + tailFrames, song.events.empty() ? tailFrames : lastFrame + 1);
}

namespace {

// "A1".."A128", "B1".."B128" (either case): the program as the editor shows
// it, bank letter and place in the bank. -1 when the text is not of that form.
constexpr int kBankPrograms = 128;
constexpr int kBankCount = 2;

int bankProgram(const std::string& text) {
    if (text.size() < 2) return -1;
    const char letter = static_cast<char>(text[0] & ~0x20);  // upper case
    if (letter < 'A' || letter >= 'A' + kBankCount) return -1;
    // Refuses leading zeros, so "A01" is left to be looked up as a name.
    if (text[1] == '0') return -1;
    int place = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data() + 1, end, place);
    if (parsed.ec != std::errc{} || parsed.ptr != end || place < 1 || place > kBankPrograms) return -1;
    // Programs count from zero across both banks: "A1" is 0, "A128" is 127 and "b5" is 128 + 5 - 1
    // = 132.
    return (letter - 'A') * kBankPrograms + place - 1;
}

}  // namespace

// The forms are tried in a fixed order: bank and place, plain number, name. A program whose name
// looks like one of the first two is therefore not found by that name. Plain numbers count from
// zero, so "0" and "A1" mean the same program.
int findProgram(PluginHost& host, const std::string& numberOrName) {
    const int count = std::max(host.effect().numPrograms, 0);
    if (const int program = bankProgram(numberOrName); program >= 0) {
        if (program >= count) {
            throw RenderError("program " + numberOrName + " does not exist (the plug-in has " + std::to_string(count) +
                              ")");
        }
        return program;
    }
    int number = 0;
    const char* end = numberOrName.data() + numberOrName.size();
    const auto parsed = std::from_chars(numberOrName.data(), end, number);
    // The number must take up the whole text. "808 Kick" stops parsing at the space and goes on to
    // the name search, as does a number too large for an int.
    if (parsed.ec == std::errc{} && parsed.ptr == end) {
        if (number < 0 || number >= count) {
            throw RenderError("program " + numberOrName + " does not exist (the plug-in has " + std::to_string(count) +
                              ")");
        }
        return number;
    }
    for (int index = 0; index < count; ++index) {
        // When several programs share a name, the lowest index wins.
        if (equalIgnoringCase(host.text(vst::effGetProgramNameIndexed, index, -1).text, numberOrName)) return index;
    }
    throw RenderError("no program is named \"" + numberOrName + "\"");
}

void selectProgram(PluginHost& host, int program) {
    host.dispatch(vst::effBeginSetProgram);
    host.dispatch(vst::effSetProgram, 0, program);
    host.dispatch(vst::effEndSetProgram);
}

void applyParameter(PluginHost& host, const ParameterSetting& setting) {
    const vst::AEffect& effect = host.effect();
    if (setting.index < 0 || setting.index >= effect.numParams) {
        throw RenderError("parameter " + std::to_string(setting.index) + " does not exist (the plug-in has " +
                          std::to_string(std::max(effect.numParams, 0)) + ")");
    }
    if (effect.setParameter == nullptr) throw RenderError("the plug-in offers no way to set parameters");
    effect.setParameter(&host.effect(), setting.index, setting.value);
}

// Works in three passes: set the values, note what the plug-in reports for them, then select the
// program again and repair what was lost. An invalid index throws in the first pass, before any
// reselection, with the earlier settings already made.
void applyParameters(PluginHost& host, int program, std::span<const ParameterSetting> settings) {
    if (settings.empty()) return;
    for (const ParameterSetting& setting : settings) applyParameter(host, setting);
    vst::AEffect& effect = host.effect();
    // Without a way to read values back there is no telling what a reselection would lose, so the
    // program is not selected again.
    if (effect.getParameter == nullptr) return;
    // What the plug-in made of each setting (a choice reads back as its own
    // step); the last setting of an index is the one that counts.
    std::vector<const ParameterSetting*> last(static_cast<std::size_t>(effect.numParams), nullptr);
    // The first pass has checked each index against numParams, so the count is positive here and
    // the indexing stays in range.
    std::vector<float> taken(static_cast<std::size_t>(effect.numParams), 0.0f);
    for (const ParameterSetting& setting : settings) last[static_cast<std::size_t>(setting.index)] = &setting;
    // Read before the program is selected again, as this is the reference for the comparison
    // afterwards.
    for (const ParameterSetting* setting : last)
        if (setting != nullptr) taken[static_cast<std::size_t>(setting->index)] = effect.getParameter(&effect, setting->index);
    selectProgram(host, program);
    for (const ParameterSetting* setting : last) {
        // Compares two readings rather than a reading with the request: if 0.4 was taken as a step
        // at 0.5, a later 0.5 means it was kept. The repair sends the requested value again.
        if (setting != nullptr && effect.getParameter(&effect, setting->index) != taken[static_cast<std::size_t>(setting->index)])
            applyParameter(host, *setting);
    }
}

double RenderSummary::realTimeFactor() const {
    return processSeconds > 0.0 ? audioSeconds / processSeconds : std::numeric_limits<double>::infinity();
}

double toDbfs(double level) {
    // A level of 0.5 gives about -6.02 dB and 1.0 gives 0 dB. The test keeps zero away from the
    // logarithm.
    return level > 0.0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

RenderSummary renderSong(PluginHost& host, std::span<const ScheduledEvent> events, int64_t totalFrames,
                         WavWriter& output, const RenderProgress& progress) {
    return renderSong(
        host, events, totalFrames,
        [&output](const float* interleaved, int32_t frames) { output.write(interleaved, frames); }, progress);
}

RenderSummary renderSong(PluginHost& host, std::span<const ScheduledEvent> events, int64_t totalFrames,
                         const FrameSink& sink, const RenderProgress& progress) {
    const vst::AEffect& effect = host.effect();
    if (effect.numOutputs < 1 || effect.numOutputs > kMaxPluginChannels) {
        throw RenderError("the plug-in declares " + std::to_string(effect.numOutputs) + " outputs");
    }
    if (effect.numInputs < 0 || effect.numInputs > kMaxPluginChannels) {
        throw RenderError("the plug-in declares " + std::to_string(effect.numInputs) + " inputs");
    }
    if (!host.canProcess()) throw RenderError("the plug-in has no process function");

    const int blockSize = host.blockSize();
    // Inputs stay silent; each pin gets its own buffer since plug-ins may write into them.
    std::vector<std::vector<float>> inputBuffers(effect.numInputs, std::vector<float>(blockSize));
    std::vector<std::vector<float>> outputBuffers(effect.numOutputs, std::vector<float>(blockSize));
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    for (auto& buffer : inputBuffers) inputs.push_back(buffer.data());
    for (auto& buffer : outputBuffers) outputs.push_back(buffer.data());
    inputs.push_back(nullptr);  // a valid array pointer even without inputs
    std::vector<float> interleaved(static_cast<std::size_t>(blockSize) * kWavChannels);

    BlockScheduler scheduler(events);
    BlockEventList eventList;
    RenderSummary summary;
    double sumSquares[kWavChannels] = {0.0, 0.0};
    int64_t finiteCount[kWavChannels] = {0, 0};
    std::chrono::steady_clock::duration inPlugin{};

    host.resume();
    // Runs at full block size before any event is sent, and outside the timing; its output is
    // overwritten by the first real block.
    host.process(inputs.data(), outputs.data(), blockSize);
    for (int64_t start = 0; start < totalFrames; start += blockSize) {
        // The last block may be short: 1000 frames in blocks of 512 are processed as 512 and 488.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, totalFrames - start));
        const auto blockEvents = scheduler.eventsInBlock(start, frames);
        // Clears whatever the plug-in wrote into its inputs during the previous call, including
        // the one before the loop.
        for (auto& buffer : inputBuffers) std::fill(buffer.begin(), buffer.end(), 0.0f);

        const auto before = std::chrono::steady_clock::now();
        // Events go in before the process call that plays them. The list is declared outside the
        // loop so that its record outlives this call.
        if (!blockEvents.empty()) host.dispatch(vst::effProcessEvents, 0, 0, eventList.fill(blockEvents));
        host.process(inputs.data(), outputs.data(), frames);
        inPlugin += std::chrono::steady_clock::now() - before;
        summary.eventsSent += blockEvents.size();

        for (int channel = 0; channel < kWavChannels; ++channel) {
            // With one output, min(1, 0) picks output 0 for the right channel too.
            const float* source = outputs[std::min(channel, effect.numOutputs - 1)];
            for (int32_t i = 0; i < frames; ++i) {
                const float sample = source[i];
                interleaved[static_cast<std::size_t>(i) * kWavChannels + channel] = sample;
                // The sample has already been stored, so the sink still receives it; only the
                // levels leave it out. One NaN in the sum of squares would spoil the RMS for the
                // whole render.
                if (!std::isfinite(sample)) {
                    ++summary.nonFiniteSamples;
                    continue;
                }
                const double value = sample;
                if (std::fabs(value) > kFullScale) ++summary.overFullScale;
                summary.channels[channel].peak = std::max(summary.channels[channel].peak, std::fabs(value));
                sumSquares[channel] += value * value;
                ++finiteCount[channel];
            }
        }
        // The buffer is reused for the next block, so a sink that keeps the samples has to copy
        // them.
        sink(interleaved.data(), frames);
        if (progress) progress(start + frames, totalFrames);
    }
    host.suspend();

    summary.frames = totalFrames;
    summary.audioSeconds = static_cast<double>(totalFrames) / host.sampleRate();
    summary.processSeconds = std::chrono::duration<double>(inPlugin).count();
    for (int channel = 0; channel < kWavChannels; ++channel) {
        ChannelLevel& level = summary.channels[channel];
        if (finiteCount[channel] > 0) level.rms = std::sqrt(sumSquares[channel] / finiteCount[channel]);
        summary.overall.peak = std::max(summary.overall.peak, level.peak);
    }
    const int64_t finiteTotal = finiteCount[0] + finiteCount[1];
    // Pools the energy of both channels instead of averaging their RMS values: 0.6 and 0.0 over
    // equal counts give sqrt(0.36 / 2), about 0.42.
    if (finiteTotal > 0) summary.overall.rms = std::sqrt((sumSquares[0] + sumSquares[1]) / finiteTotal);
    return summary;
}

}  // namespace vortan::render
