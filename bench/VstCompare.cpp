// What held voices cost in VST 2.4 instruments loaded from their shared
// objects, measured side by side in one process: each plug-in gets the same
// held keys, sample rate and block size, the plug-ins take turns rendering
// (A, B, A, B, ...), and the medians over the repetitions are reported.
//
//   vst_compare [options] --plugin PATH [--program N] [--plugin PATH [--program N]] ...
//
// --program applies to the --plugin before it. With --case LABEL and two
// plug-ins the figures are printed as one markdown table row (--header prints
// the table's head first); details go to standard error in any case.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/vst/VstAbi.h"
#include "tools/render/PluginHost.h"

namespace {

using vortan::render::PluginHost;
namespace vst = vortan::vst;

constexpr double kNanosecondsPerSecond = 1e9;
// The keys a pool of 88 voices plays, one voice each: the piano's range
// from its lowest A, so that every key of a full chord is distinct.
constexpr int kLowestKey = 20;
constexpr int kKeySpan = 88;
constexpr int kNoteOn = 0x90;
// An output level below this share of the first repetition's by the last one
// counts as notes that fade away rather than sustain.
constexpr double kFadedLevel = 0.1;

struct Options {
    struct Plugin {
        std::string path;
        int program = 0;
    };
    std::vector<Plugin> plugins;
    int voices = 88;
    int rate = 44100;
    int block = 512;
    int velocity = 100;
    double warmupSeconds = 1.0;
    double seconds = 4.0;
    int repeats = 5;
    std::string caseLabel;
    bool header = false;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "vst_compare: %s\n"
                 "usage: vst_compare [--voices N] [--rate HZ] [--block FRAMES] [--velocity V]\n"
                 "                   [--warmup SECONDS] [--seconds SECONDS] [--repeats R]\n"
                 "                   [--case LABEL] [--header]\n"
                 "                   --plugin PATH [--program N] [--plugin PATH [--program N]] ...\n",
                 why.c_str());
    std::exit(2);
}

// A whole number within [low, high], or the usage.
int wholeNumber(const std::string& option, const char* text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        usage(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

double seconds(const std::string& option, const char* text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= low && value <= high))
        usage(option + " takes seconds from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--header") {
            o.header = true;
            continue;
        }
        if (i + 1 >= argc) usage(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--plugin") {
            o.plugins.push_back({value, 0});
        } else if (option == "--program") {
            if (o.plugins.empty()) usage("--program follows the --plugin it applies to");
            o.plugins.back().program = wholeNumber(option, value, 0, 1 << 20);
        } else if (option == "--voices") {
            o.voices = wholeNumber(option, value, 1, kKeySpan);
        } else if (option == "--rate") {
            o.rate = wholeNumber(option, value, 8000, 384000);
        } else if (option == "--block") {
            o.block = wholeNumber(option, value, 1, 8192);
        } else if (option == "--velocity") {
            o.velocity = wholeNumber(option, value, 1, 127);
        } else if (option == "--warmup") {
            o.warmupSeconds = seconds(option, value, 0.0, 60.0);
        } else if (option == "--seconds") {
            o.seconds = seconds(option, value, 0.01, 600.0);
        } else if (option == "--repeats") {
            o.repeats = wholeNumber(option, value, 1, 1000);
        } else if (option == "--case") {
            o.caseLabel = value;
        } else {
            usage("unknown option " + option);
        }
    }
    if (o.plugins.empty()) usage("no --plugin given");
    if (!o.caseLabel.empty() && o.plugins.size() != 2) usage("--case compares exactly two plug-ins");
    return o;
}

// count keys spread evenly over the 88 keys from kLowestKey (all of them for 88).
std::vector<int> spreadKeys(int count) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(kLowestKey + i * kKeySpan / count);
    return keys;
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / kNanosecondsPerSecond;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// One loaded instrument with its held keys and its output buffers.
class Player {
public:
    Player(const Options::Plugin& plugin, const Options& options)
        : host_(plugin.path, options.rate, options.block), block_(options.block) {
        vst::AEffect& effect = host_.effect();
        name_ = host_.text(vst::effGetEffectName).text;
        if (name_.empty()) name_ = host_.text(vst::effGetProductString).text;
        if (name_.empty()) name_ = plugin.path;
        if (plugin.program >= effect.numPrograms)
            throw std::runtime_error(name_ + " has " + std::to_string(effect.numPrograms) + " programs, no program " +
                                     std::to_string(plugin.program));
        host_.dispatch(vst::effBeginSetProgram);
        host_.dispatch(vst::effSetProgram, 0, plugin.program);
        host_.dispatch(vst::effEndSetProgram);
        programName_ = host_.text(vst::effGetProgramName).text;
        if (!host_.canProcess()) throw std::runtime_error(name_ + " offers no process call");
        const int inputs = std::max(effect.numInputs, 0);
        const int outputs = std::max(effect.numOutputs, 1);
        storage_.assign(static_cast<std::size_t>(inputs + outputs) * static_cast<std::size_t>(block_), 0.0f);
        for (int c = 0; c < inputs + outputs; ++c) {
            float* channel = storage_.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(block_);
            (c < inputs ? inputs_ : outputs_).push_back(channel);
        }
        host_.resume();
    }

    // All keys at once, at the start of the next block, as a host sends a chord.
    // The events stay in place until that block is rendered: a plug-in may
    // keep pointers to them until then.
    void press(const std::vector<int>& keys, int velocity) {
        events_.clear();
        for (int key : keys) events_.push_back(vst::midiEvent(0, kNoteOn, key, velocity));
        // VstEvents is declared with two entries; the host allocates as many as
        // it sends, and reaches them from the record's start rather than
        // through the declared array.
        const std::size_t bytes = offsetof(vst::VstEvents, events) + events_.size() * sizeof(vst::VstEvent*);
        eventList_.assign(
            (std::max(bytes, sizeof(vst::VstEvents)) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
            std::max_align_t{});
        auto* list = reinterpret_cast<vst::VstEvents*>(eventList_.data());
        list->numEvents = static_cast<vst::int32>(events_.size());
        auto** pointers =
            reinterpret_cast<vst::VstEvent**>(reinterpret_cast<std::byte*>(list) + offsetof(vst::VstEvents, events));
        for (std::size_t i = 0; i < events_.size(); ++i) pointers[i] = reinterpret_cast<vst::VstEvent*>(&events_[i]);
        host_.dispatch(vst::effProcessEvents, 0, 0, list);
    }

    // Renders whole blocks; returns the blocks rendered. Adds to the output level.
    int render(double seconds) {
        const int blocks = static_cast<int>(std::ceil(seconds * host_.sampleRate() / block_));
        squares_ = 0.0;
        peak_ = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            host_.process(inputs_.empty() ? nullptr : inputs_.data(), outputs_.data(), block_);
            for (float* channel : outputs_) {
                for (int i = 0; i < block_; ++i) {
                    squares_ += static_cast<double>(channel[i]) * channel[i];
                    peak_ = std::max(peak_, std::fabs(channel[i]));
                }
            }
        }
        samples_ = static_cast<double>(blocks) * block_ * static_cast<double>(outputs_.size());
        return blocks;
    }

    double rms() const { return samples_ > 0 ? std::sqrt(squares_ / samples_) : 0.0; }
    float peak() const { return peak_; }
    const std::string& name() const { return name_; }
    const std::string& programName() const { return programName_; }

private:
    PluginHost host_;
    int block_;
    std::string name_;
    std::string programName_;
    std::vector<float> storage_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
    std::vector<vst::VstMidiEvent> events_;
    std::vector<std::max_align_t> eventList_;  // a VstEvents with events_.size() entries
    double squares_ = 0.0;
    double samples_ = 0.0;
    float peak_ = 0.0f;
};

struct Figures {
    std::vector<double> nsPerVoiceSample;
    std::vector<double> realTime;
    std::vector<double> processShare;  // process CPU over thread CPU: above 1 when other threads work
    std::vector<double> rms;
    float peak = 0.0f;
};

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::vector<std::unique_ptr<Player>> players;
    try {
        for (const Options::Plugin& plugin : options.plugins)
            players.push_back(std::make_unique<Player>(plugin, options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vst_compare: %s\n", e.what());
        return 1;
    }
    const std::vector<int> keys = spreadKeys(options.voices);
    for (auto& player : players) {
        player->press(keys, options.velocity);
        player->render(options.warmupSeconds);
    }

    std::vector<Figures> figures(players.size());
    for (int r = 0; r < options.repeats; ++r) {
        for (std::size_t p = 0; p < players.size(); ++p) {
            const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const int blocks = players[p]->render(options.seconds);
            const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
            const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
            const double frames = static_cast<double>(blocks) * options.block;
            figures[p].nsPerVoiceSample.push_back(threadCpu * kNanosecondsPerSecond / (frames * options.voices));
            figures[p].realTime.push_back(frames / options.rate / threadCpu);
            figures[p].processShare.push_back(processCpu / threadCpu);
            figures[p].rms.push_back(players[p]->rms());
            figures[p].peak = std::max(figures[p].peak, players[p]->peak());
        }
    }

    for (std::size_t p = 0; p < players.size(); ++p) {
        const Figures& f = figures[p];
        const auto [low, high] = std::minmax_element(f.nsPerVoiceSample.begin(), f.nsPerVoiceSample.end());
        std::fprintf(stderr,
                     "%s, program %d \"%s\": %d voices at %d Hz: %.1f ns per voice-sample (%.1f..%.1f), "
                     "%.2f x real time; process/thread CPU %.3f; output RMS first %.4f last %.4f, peak %.3f\n",
                     players[p]->name().c_str(), options.plugins[p].program, players[p]->programName().c_str(),
                     options.voices, options.rate, median(f.nsPerVoiceSample), *low, *high, median(f.realTime),
                     median(f.processShare), f.rms.front(), f.rms.back(), f.peak);
        // Held notes of a program without sustain die away, and the figures
        // would then count voices that no longer sound.
        if (f.rms.back() == 0.0) {
            std::fprintf(stderr, "vst_compare: %s is silent at the end of the render\n", players[p]->name().c_str());
        } else if (f.rms.back() < kFadedLevel * f.rms.front()) {
            std::fprintf(stderr, "vst_compare: the notes of %s fade away during the render\n",
                         players[p]->name().c_str());
        }
    }

    if (!options.caseLabel.empty()) {
        if (options.header) {
            std::printf(
                "| case | %s ns/voice-sample | %s × real time | %s ns/voice-sample | %s × real time | "
                "ratio %s/%s |\n|---|---|---|---|---|---|\n",
                players[0]->name().c_str(), players[0]->name().c_str(), players[1]->name().c_str(),
                players[1]->name().c_str(), players[0]->name().c_str(), players[1]->name().c_str());
        }
        const double a = median(figures[0].nsPerVoiceSample);
        const double b = median(figures[1].nsPerVoiceSample);
        std::printf("| %s | %s | %s | %s | %s | %s |\n", options.caseLabel.c_str(), format("%.1f", a).c_str(),
                    format("%.2f", median(figures[0].realTime)).c_str(), format("%.1f", b).c_str(),
                    format("%.2f", median(figures[1].realTime)).c_str(), format("%.2f", a / b).c_str());
    }
    return 0;
}
