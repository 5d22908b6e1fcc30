// The sample-by-sample render loop against the stretch loop at every lane
// width, bit for bit: two or more plug-ins played in lockstep through a
// phrase or a demo song.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/vst/HostEvents.h"
#include "core/vst/VendorRequests.h"
#include "core/vst/VstAbi.h"
#include "engine/MidiMessage.h"
#include "plugin/TarvexVst.h"

namespace vortan::test {

inline constexpr uint32_t kSeed = 20261219;

struct TimedMidi {
    double seconds;
    int status;
    int data1;
    int data2;
};

// Chord, overlapping melody, bend, wheel, a sustained tail, at exact frames
// of any rate; no two events share a block boundary by design, so stretches
// of every length occur between them.
inline const std::vector<TimedMidi> kPhrase = {
    {0.000, midi::kNoteOn, 36, 100},   {0.050, midi::kNoteOn, 48, 90},   {0.051, midi::kNoteOn, 55, 80},
    {0.052, midi::kNoteOn, 60, 127},   {0.200, midi::kNoteOff, 36, 0},   {0.230, midi::kControlChange, 1, 90},
    {0.300, midi::kNoteOn, 67, 64},    {0.330, midi::kPitchBend, 0, 80}, {0.380, midi::kNoteOn, 72, 30},
    {0.400, midi::kNoteOff, 67, 0},    {0.450, midi::kNoteOn, 74, 110},  {0.470, midi::kPitchBend, 0, 64},
    {0.520, midi::kNoteOff, 72, 0},    {0.560, midi::kNoteOn, 76, 1},    {0.600, midi::kNoteOff, 48, 0},
    {0.601, midi::kNoteOff, 55, 0},    {0.602, midi::kNoteOff, 60, 0},   {0.700, midi::kNoteOff, 74, 0},
    {0.710, midi::kControlChange, 1, 0}, {0.750, midi::kNoteOff, 76, 0},
};
inline constexpr double kPhraseSeconds = 1.2;
// A knob the host moves once, mid-phrase: its glide switches stretches off
// for a while and on again.
inline constexpr int32_t kAutomatedKnob = 0;  // Env 1 Attack
inline constexpr double kAutomationSeconds = 0.25;
inline constexpr float kAutomatedValue = 0.2f;

// The lane widths of the stretch loop this build and CPU can run: 0 (one
// voice after the other) and every group width.
inline std::vector<int> laneWidths() {
    std::vector<int> widths;
    for (int lanes : {0, 2, 4, 8})
        if (SynthEngine::laneWidthSupported(lanes)) widths.push_back(lanes);
    return widths;
}

// One plug-in that renders sample by sample (the reference) and one that
// renders in stretches for each lane width, played in lockstep.
class TwinPlugins {
public:
    TwinPlugins(int program, float rate) {
        const std::vector<int> widths = laneWidths();
        plugins_.push_back(makePlugin(program, rate, false, 0));
        for (int lanes : widths) {
            plugins_.push_back(makePlugin(program, rate, true, lanes));
            widths_.push_back(lanes);
        }
        left_.resize(plugins_.size());
        right_.resize(plugins_.size());
    }

    void send(const std::vector<vst::VstMidiEvent>& records) {
        const vst::HostEventRecords events(records);
        for (auto& p : plugins_) p->processEvents(events.list());
    }
    void setParameter(int32_t index, float value) {
        for (auto& p : plugins_) p->setParameter(index, value);
    }
    intptr_t vendor(intptr_t request) {
        intptr_t answer = 0;
        for (auto& p : plugins_) answer = p->vendorSpecific(kUniqueId, request, nullptr, 0);
        return answer;
    }
    // The host's seed request, taken at the start of the next block.
    void requestSeed(uint64_t seed) {
        for (auto& p : plugins_) p->vendorSpecific(kUniqueId, kVendorSeedRandom, &seed, 0);
    }
    // The stretch the last stretch loop's engine could take now, at most frames.
    int renderableStretch(int frames) const { return plugins_.back()->engine().renderableStretch(frames); }

    // Renders a block through all; false (with a failure naming the lane
    // width and the first differing sample) when one differs from the
    // reference.
    bool renderAndCompare(int32_t frames, int64_t blockStart) {
        for (size_t i = 0; i < plugins_.size(); ++i) {
            left_[i].assign(static_cast<size_t>(frames), 0.0f);
            right_[i].assign(static_cast<size_t>(frames), 0.0f);
            float* outputs[2] = {left_[i].data(), right_[i].data()};
            plugins_[i]->processReplacing(nullptr, outputs, frames);
        }
        for (size_t i = 1; i < plugins_.size(); ++i) {
            for (int32_t f = 0; f < frames; ++f) {
                const size_t k = static_cast<size_t>(f);
                if (std::bit_cast<uint32_t>(left_[0][k]) != std::bit_cast<uint32_t>(left_[i][k]) ||
                    std::bit_cast<uint32_t>(right_[0][k]) != std::bit_cast<uint32_t>(right_[i][k])) {
                    ADD_FAILURE() << "lanes " << widths_[i - 1] << ", frame " << blockStart + f << ": "
                                  << left_[0][k] << ", " << right_[0][k] << " against " << left_[i][k] << ", "
                                  << right_[i][k];
                    return false;
                }
            }
        }
        return true;
    }
    int activeVoices() const { return plugins_.back()->engine().activeVoiceCount(); }

private:
    static std::unique_ptr<TarvexVst> makePlugin(int program, float rate, bool stretches, int lanes) {
        auto p = std::make_unique<TarvexVst>(nullptr);
        p->setVoiceStretches(stretches);
        EXPECT_TRUE(p->engine().setLaneWidth(lanes));
        p->setSampleRate(rate);
        p->engine().random.seed(kSeed);
        p->setProgram(program);
        return p;
    }

    std::vector<std::unique_ptr<TarvexVst>> plugins_;
    std::vector<int> widths_;
    std::vector<std::vector<float>> left_, right_;
};

struct Setting {
    int program;
    float rate;
    int32_t block;
};

inline std::string describe(const Setting& s) {
    return "program " + std::to_string(s.program) + " at " + std::to_string(static_cast<int>(s.rate)) +
           " Hz in blocks of " + std::to_string(s.block);
}

inline void PrintTo(const Setting& s, std::ostream* os) { *os << describe(s); }

// The phrase (and the automated knob) through both loops.
inline void comparePhrase(const Setting& s) {
    SCOPED_TRACE(describe(s));
    TwinPlugins twins(s.program, s.rate);
    const auto frameOf = [&s](double seconds) { return static_cast<int64_t>(seconds * s.rate + 0.5); };
    const int64_t total = frameOf(kPhraseSeconds);
    const int64_t automationFrame = frameOf(kAutomationSeconds);
    size_t next = 0;
    bool automated = false;
    for (int64_t start = 0; start < total; start += s.block) {
        std::vector<vst::VstMidiEvent> records;
        while (next < kPhrase.size() && frameOf(kPhrase[next].seconds) < start + s.block) {
            const TimedMidi& m = kPhrase[next++];
            const int32_t delta = static_cast<int32_t>(frameOf(m.seconds) - start);
            records.push_back(vst::midiEvent(delta < 0 ? 0 : delta, m.status, m.data1, m.data2));
        }
        if (!records.empty()) twins.send(records);
        if (!automated && start >= automationFrame) {
            twins.setParameter(kAutomatedKnob, kAutomatedValue);
            automated = true;
        }
        if (!twins.renderAndCompare(s.block, start)) return;
    }
}

// The program's demo song, played to its end, or (whole false) its first
// seconds.
inline void compareDemo(int program, bool whole) {
    SCOPED_TRACE("demo of program " + std::to_string(program));
    constexpr int32_t kBlock = 512;
    constexpr int kMaxBlocks = 4000;  // 46 s
    constexpr int kShortBlocks = 250;  // 2.9 s
    TwinPlugins twins(program, 44100.0f);
    ASSERT_TRUE(twins.renderAndCompare(kBlock, 0));  // the reset block
    ASSERT_EQ(twins.vendor(kVendorToggleDemo), 1);
    int blocks = 0;
    while (twins.vendor(kVendorIsDemoPlaying) == 1 || blocks == 0) {
        if (!twins.renderAndCompare(kBlock, static_cast<int64_t>(blocks + 1) * kBlock)) return;
        ASSERT_LT(++blocks, kMaxBlocks) << "the song does not end";
        if (!whole && blocks == kShortBlocks) return;
    }
}

}  // namespace vortan::test
