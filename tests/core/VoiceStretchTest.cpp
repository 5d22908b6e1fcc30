// The render loop that steps each voice through an event-free stretch gives
// the samples of the loop that steps every voice sample by sample, bit for
// bit: over factory programs, their demo songs, block sizes and sample rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParameterIndex.h"
#include "core/RenderLoopComparison.h"

namespace vortan::test {
namespace {

// Under a sanitizer the sweeps are cut short; the release build runs them whole.
constexpr bool kUnderSanitizer =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

// Programs whose sound takes every path of the voice: program 0, an LFO that
// follows its master LFO (1), the phazor and mangler (35), sixteen slots (49),
// the long chorus (109), and LFOs that draw random numbers, "Samp Hold" (7)
// and "Wander" (36), whose stretches end before each draw.
const int kPrograms[] = {0, 1, 7, 35, 36, 49, 109};
// Every factory program with an LFO that draws random numbers.
const int kRandomPrograms[] = {5, 7, 20, 33, 36, 56, 58, 65, 70, 82, 100, 103, 112};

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
    for (int program : kRandomPrograms)
        if (!kUnderSanitizer || program == 5) settings.push_back({program, 44100.0f, 61});
    // Pans beyond the hard left and right, which add the voice to one side only.
    settings.push_back({72, 48000.0f, 333});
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
TEST_P(StretchDemos, MatchThePerSampleLoop) { compareDemo(GetParam(), !kUnderSanitizer); }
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

// Many voices started and released at staggered frames, so groups are full
// and partly filled and voices fall silent in every lane position, some while
// the others of their group run on.
TEST(VoiceStretches, StaggeredVoicesFallingSilentMatch) {
    constexpr int kKeys = 29;
    constexpr int32_t kBlock = 256;
    constexpr int kBlocks = 900;  // 5.2 s, long enough for every release to end
    constexpr float kShortRelease = 0.2f;
    for (int program : {0, 35, 49}) {
        if (kUnderSanitizer && program != 0) break;
        SCOPED_TRACE("program " + std::to_string(program));
        TwinPlugins twins(program, 44100.0f);
        // Short releases, so the voices fall silent within the run.
        twins.setParameter(Param::Env1Release, kShortRelease);
        twins.setParameter(Param::Env2Release, kShortRelease);
        for (int b = 0; b < kBlocks; ++b) {
            std::vector<vst::VstMidiEvent> records;
            // A key down in each of the first blocks, up again a few blocks
            // later in an order that differs from the order of starting.
            if (b < kKeys) records.push_back(vst::midiEvent((b * 37) % kBlock, midi::kNoteOn, 30 + b, 60 + b));
            const int released = b - 6;
            const int swapped = (released ^ 1) < kKeys ? (released ^ 1) : released;
            if (released >= 0 && released < kKeys)
                records.push_back(vst::midiEvent((b * 53) % kBlock, midi::kNoteOff, 30 + swapped, 0));
            if (!records.empty()) twins.send(records);
            ASSERT_TRUE(twins.renderAndCompare(kBlock, static_cast<int64_t>(b) * kBlock));
            if (b > kKeys && twins.activeVoices() == 0) break;
        }
        EXPECT_EQ(twins.activeVoices(), 0) << "the voices should have fallen silent";
    }
}

// Voice LFOs on "Samp Hold" at the fastest speed (a draw every 441 samples
// per voice) from a random phase, so the voices draw in an order other than
// the list's, and on "Wander" (a draw on each voice's first sample, and every
// 50000 samples); eight notes started at staggered frames. The draws fall
// everywhere in the stretches, which must end just before each, and the
// sample after a stretch may draw at once. Seeded through the host's request.
TEST(VoiceStretches, LfosDrawingRandomNumbersMatch) {
    constexpr uint64_t kHostSeed = 977;
    constexpr int32_t kBlock = 61;
    constexpr int kBlocks = 1400;  // 1.9 s: past each voice's second wander draw
    constexpr float kFastest = 1.0f;
    constexpr float kSampHold = 0.7f;
    constexpr float kWander = 1.0f;
    constexpr float kSyncToNote = 0.6f;
    constexpr float kRandomPhase = 1.0f;
    for (int program : {0, 7}) {
        SCOPED_TRACE("program " + std::to_string(program));
        TwinPlugins twins(program, 44100.0f);
        twins.setParameter(Param::Lfo1Waveform, kSampHold);
        twins.setParameter(Param::Lfo1Mode, kRandomPhase);
        twins.setParameter(Param::Lfo1Speed, kFastest);
        twins.setParameter(Param::Lfo2Waveform, kWander);
        twins.setParameter(Param::Lfo2Mode, kSyncToNote);
        twins.requestSeed(kHostSeed);
        ASSERT_TRUE(twins.renderAndCompare(4096, 0));  // the reset block, then the knobs' glides
        // Where the next stretch would end, seen at each block end: at once
        // (a draw in the next sample), before a full stretch, or not at all.
        int drawNext = 0;
        int cut = 0;
        int full = 0;
        for (int b = 0; b < kBlocks; ++b) {
            if (b < 8) twins.send({vst::midiEvent((b * 23) % kBlock, midi::kNoteOn, 40 + 5 * b, 100)});
            ASSERT_TRUE(twins.renderAndCompare(kBlock, 4096 + static_cast<int64_t>(b) * kBlock));
            const int stretch = twins.renderableStretch(SynthEngine::kMaxStretch);
            if (stretch == 0)
                ++drawNext;
            else if (stretch < SynthEngine::kMaxStretch)
                ++cut;
            else
                ++full;
        }
        EXPECT_EQ(twins.activeVoices(), 8);
        EXPECT_GT(drawNext, 0);
        EXPECT_GT(cut, 0);
        EXPECT_GT(full, 0);
    }
}

}  // namespace
}  // namespace vortan::test
