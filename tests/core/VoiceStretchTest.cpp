// The render loop that steps each voice through an event-free stretch gives
// the samples of the loop that steps every voice sample by sample, bit for
// bit: over factory programs, their demo songs, block sizes and sample rates.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/vst/VendorRequests.h"
#include "core/vst/VstAbi.h"
#include "engine/MidiMessage.h"
#include "plugin/TarvexVst.h"

namespace vortan::test {
namespace {

constexpr uint32_t kSeed = 20261219;

// Under a sanitizer the sweeps are cut short; the release build runs them whole.
constexpr bool kUnderSanitizer =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

struct TimedMidi {
    double seconds;
    int status;
    int data1;
    int data2;
};

// Chord, overlapping melody, bend, wheel, a sustained tail, at exact frames
// of any rate; no two events share a block boundary by design, so stretches
// of every length occur between them.
const std::vector<TimedMidi> kPhrase = {
    {0.000, midi::kNoteOn, 36, 100},   {0.050, midi::kNoteOn, 48, 90},   {0.051, midi::kNoteOn, 55, 80},
    {0.052, midi::kNoteOn, 60, 127},   {0.200, midi::kNoteOff, 36, 0},   {0.230, midi::kControlChange, 1, 90},
    {0.300, midi::kNoteOn, 67, 64},    {0.330, midi::kPitchBend, 0, 80}, {0.380, midi::kNoteOn, 72, 30},
    {0.400, midi::kNoteOff, 67, 0},    {0.450, midi::kNoteOn, 74, 110},  {0.470, midi::kPitchBend, 0, 64},
    {0.520, midi::kNoteOff, 72, 0},    {0.560, midi::kNoteOn, 76, 1},    {0.600, midi::kNoteOff, 48, 0},
    {0.601, midi::kNoteOff, 55, 0},    {0.602, midi::kNoteOff, 60, 0},   {0.700, midi::kNoteOff, 74, 0},
    {0.710, midi::kControlChange, 1, 0}, {0.750, midi::kNoteOff, 76, 0},
};
constexpr double kPhraseSeconds = 1.2;
// A knob the host moves once, mid-phrase: its glide switches stretches off
// for a while and on again.
constexpr int32_t kAutomatedKnob = 0;  // Env 1 Attack
constexpr double kAutomationSeconds = 0.25;
constexpr float kAutomatedValue = 0.2f;

// Two plug-ins, one per render loop, played in lockstep.
class TwinPlugins {
public:
    TwinPlugins(int program, float rate) {
        for (int i = 0; i < 2; ++i) {
            plugins_[i] = std::make_unique<TarvexVst>(nullptr);
            plugins_[i]->setVoiceStretches(i == 0);
            plugins_[i]->setSampleRate(rate);
            plugins_[i]->engine().random.seed(kSeed);
            plugins_[i]->setProgram(program);
        }
    }

    void send(const std::vector<vst::VstMidiEvent>& records) {
        std::vector<const void*> pointers;
        for (const vst::VstMidiEvent& e : records) pointers.push_back(&e);
        vst::HostEventList list;
        list.count = static_cast<int32_t>(pointers.size());
        list.events = pointers.data();
        for (auto& p : plugins_) p->processEvents(list);
    }
    void setParameter(int32_t index, float value) {
        for (auto& p : plugins_) p->setParameter(index, value);
    }
    intptr_t vendor(intptr_t request) {
        intptr_t answer = 0;
        for (auto& p : plugins_) answer = p->vendorSpecific(kUniqueId, request, nullptr, 0);
        return answer;
    }

    // Renders a block through both; false (with a failure naming the first
    // differing sample) when they differ.
    bool renderAndCompare(int32_t frames, int64_t blockStart) {
        for (int i = 0; i < 2; ++i) {
            left_[i].assign(static_cast<size_t>(frames), 0.0f);
            right_[i].assign(static_cast<size_t>(frames), 0.0f);
            float* outputs[2] = {left_[i].data(), right_[i].data()};
            plugins_[i]->processReplacing(nullptr, outputs, frames);
        }
        for (int32_t f = 0; f < frames; ++f) {
            const size_t k = static_cast<size_t>(f);
            if (std::bit_cast<uint32_t>(left_[0][k]) != std::bit_cast<uint32_t>(left_[1][k]) ||
                std::bit_cast<uint32_t>(right_[0][k]) != std::bit_cast<uint32_t>(right_[1][k])) {
                ADD_FAILURE() << "frame " << blockStart + f << ": " << left_[0][k] << ", " << right_[0][k]
                              << " against " << left_[1][k] << ", " << right_[1][k];
                return false;
            }
        }
        return true;
    }
    int activeVoices() const { return plugins_[1]->engine().activeVoiceCount(); }

private:
    std::unique_ptr<TarvexVst> plugins_[2];
    std::vector<float> left_[2], right_[2];
};

struct Setting {
    int program;
    float rate;
    int32_t block;
};

std::string describe(const Setting& s) {
    return "program " + std::to_string(s.program) + " at " + std::to_string(static_cast<int>(s.rate)) +
           " Hz in blocks of " + std::to_string(s.block);
}

void PrintTo(const Setting& s, std::ostream* os) { *os << describe(s); }

// The phrase (and the automated knob) through both loops.
void comparePhrase(const Setting& s) {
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

// The program's demo song, played to its end; under a sanitizer only its
// first seconds.
void compareDemo(int program) {
    SCOPED_TRACE("demo of program " + std::to_string(program));
    constexpr int32_t kBlock = 512;
    constexpr int kMaxBlocks = 4000;  // 46 s
    constexpr int kSanitizerBlocks = 250;  // 2.9 s
    TwinPlugins twins(program, 44100.0f);
    ASSERT_TRUE(twins.renderAndCompare(kBlock, 0));  // the reset block
    ASSERT_EQ(twins.vendor(kVendorToggleDemo), 1);
    int blocks = 0;
    while (twins.vendor(kVendorIsDemoPlaying) == 1 || blocks == 0) {
        if (!twins.renderAndCompare(kBlock, static_cast<int64_t>(blocks + 1) * kBlock)) return;
        ASSERT_LT(++blocks, kMaxBlocks) << "the song does not end";
        if (kUnderSanitizer && blocks == kSanitizerBlocks) return;
    }
}

// Programs whose sound takes every path of the voice: program 0, an LFO that
// follows its master LFO (1), the phazor and mangler (35), sixteen slots (49),
// the long chorus (109), and LFOs that draw random numbers, "Samp Hold" (7)
// and "Wander" (36), which keep the voices sample by sample.
const int kPrograms[] = {0, 1, 7, 35, 36, 49, 109};

// Block sizes and rates on the programs above; every factory program and
// 192 kHz only in the release build (the long sweep), a few under a sanitizer.
std::vector<Setting> phraseSettings() {
    std::vector<Setting> settings;
    for (int program : kPrograms)
        for (int32_t block : {1, 7, 333, 4096})
            if (!kUnderSanitizer || program == 0 || block == 333) settings.push_back({program, 44100.0f, block});
    for (float rate : {48000.0f, 96000.0f, 192000.0f})
        if (!kUnderSanitizer || rate != 192000.0f) settings.push_back({0, rate, 333});
    settings.push_back({109, 96000.0f, 64});
    if (!kUnderSanitizer)
        for (int program = 0; program < 128; ++program) settings.push_back({program, 44100.0f, 512});
    return settings;
}

std::vector<int> demoPrograms() {
    if (kUnderSanitizer) return {49};
    std::vector<int> programs;
    for (int program = 0; program < 128; program += 8) programs.push_back(program);
    programs.push_back(49);
    return programs;
}

class StretchPhrases : public ::testing::TestWithParam<Setting> {};
TEST_P(StretchPhrases, MatchThePerSampleLoop) { comparePhrase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(VoiceStretches, StretchPhrases, ::testing::ValuesIn(phraseSettings()));

class StretchDemos : public ::testing::TestWithParam<int> {};
TEST_P(StretchDemos, MatchThePerSampleLoop) { compareDemo(GetParam()); }
INSTANTIATE_TEST_SUITE_P(VoiceStretches, StretchDemos, ::testing::ValuesIn(demoPrograms()));

// The stretch must also leave the keyboard's choice of the oldest held voice
// (which "Sync. To First" LFOs follow) as the per-sample loop leaves it: a
// note started after a long stretch reads it.
TEST(VoiceStretches, NotesStartedAfterAStretchMatch) {
    for (int program : kPrograms) {
        SCOPED_TRACE("program " + std::to_string(program));
        TwinPlugins twins(program, 44100.0f);
        int64_t start = 0;
        ASSERT_TRUE(twins.renderAndCompare(512, start));
        for (int key = 40; key < 64; key += 3) {
            twins.send({vst::midiEvent(100, midi::kNoteOn, key, 100)});
            ASSERT_TRUE(twins.renderAndCompare(512, start += 512));
            if (key % 2 == 0) twins.send({vst::midiEvent(1, midi::kNoteOff, key - 3, 0)});
        }
        EXPECT_GT(twins.activeVoices(), 0);
    }
}

}  // namespace
}  // namespace vortan::test
