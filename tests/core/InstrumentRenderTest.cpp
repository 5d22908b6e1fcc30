// Whole-instrument renders checked for properties: key pitches, the reset
// block's fade, panning, culling of silent voices and the keyboard modes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/InstrumentFixture.h"
#include "engine/MidiMessage.h"

namespace vortan::test {
namespace {

using midi::kNoteOn;
using midi::kNoteOff;
constexpr int kBlock = 256;

int voiceOfKey(int key) { return key - Keyboard::kLowestPolyKey; }

class InstrumentRenderTest : public InstrumentTest {
protected:
    // A message due at an absolute sample of a render that play() makes.
    struct Timed {
        int32_t sample;
        int status;
        int key;
    };

    // Renders frames samples in blocks of kBlock, handing every message to
    // the block it falls in; returns the left channel.
    std::vector<float> play(std::initializer_list<Timed> messages, int32_t frames) {
        std::vector<float> out;
        for (int32_t start = 0; start < frames; start += kBlock) {
            for (const Timed& m : messages)
                if (m.sample >= start && m.sample < start + kBlock) send({{m.sample - start, m.status, m.key, 100}});
            render(kBlock);
            out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    }

    // Output of a voice in the sample just rendered, before panning.
    double voiceOutput(int index) {
        const Voice& v = voice(index);
        return engine().middleGain * v.highPassedOutput + v.phazor.output();
    }
};

TEST_F(InstrumentRenderTest, KeysPlayTheirExactFrequencyAndTuneThePhazor) {
    // The default program plays Vortan 1 at the key's pitch ("Pitch" at +100 %)
    // and tunes the phazor above it with "Base" at 0.53: in single precision
    // 0.52999997, a lift of 5.9999943 semitones that whole cents play as 5.99.
    struct Case {
        int key;
        float sampleRate;
        double pitch;  // the oscillators play no higher than pitch 100
    } cases[] = {
        {69, 44100, 69}, {29, 44100, 29}, {58, 44100, 58}, {20, 44100, 20},
        {100, 44100, 100}, {107, 44100, 100}, {69, 48000, 69}, {29, 96000, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.sampleRate);
        plugin->setSampleRate(c.sampleRate);
        send({{0, kNoteOn, c.key, 100}});
        render(2048);  // the phazor's delay moves by at most a sample per sample
        const Voice& v = voice(voiceOfKey(c.key));
        // One cent is a factor of 1.00058; the key's own frequency is met to rounding.
        const double step = keyFrequency(c.pitch) / c.sampleRate;
        EXPECT_NEAR(v.oscillator1.phaseStep(), step, step * 1e-12);
        // The phazor's period of key 0 is a seven-digit constant.
        const double delay = c.sampleRate / keyFrequency(c.key + 5.99);
        EXPECT_NEAR(v.phazor.delay(), delay, delay * 1e-6);
        send({{0, kNoteOff, c.key, 0}});
        render(1);
    }
}

TEST_F(InstrumentRenderTest, Key69SoundsAt440Hz) {
    makePlayable();
    const std::vector<float> out = play({{0, kNoteOn, 69}}, 44100);
    EXPECT_NEAR(dominantFrequency(out, 8192, 32768, 400, 480, 0.25), 440.0, 0.5);
}

TEST_F(InstrumentRenderTest, ResetBlockFadesTheLastOutputBy255Over256PerFrame) {
    makePlayable();
    play({{0, kNoteOn, 60}}, 4096);
    const double last = plugin->lastOutput()[0];
    ASSERT_GT(std::abs(last), 1e-4);
    plugin->setProgram(0);
    render(256);
    double held = last;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(left[static_cast<size_t>(i)], static_cast<float>(held)) << "frame " << i;
        held *= kResetFade;
    }
    EXPECT_NEAR(left[255] / left[0], 0.3686, 0.0001);
    EXPECT_NEAR(plugin->lastOutput()[0] / last, 0.3671, 0.0001);
}

// A reset turns every voice off and restarts the oscillators and DC blocker
// of each voice that sounded since the previous reset: also of one that was
// still sounding at that reset and fell silent only after it, and of one that
// a note-off for an idle key released.
TEST_F(InstrumentRenderTest, ResetRestartsEveryVoiceThatSoundedSinceThePreviousOne) {
    makePlayable();
    const int sounded = voiceOfKey(60);
    const int idle = voiceOfKey(80);
    play({{0, kNoteOn, 60}, {2048, kNoteOff, 60}}, 4096);
    plugin->setProgram(0);
    render(1);
    ASSERT_TRUE(isActive(sounded));  // the reset leaves it on the list, fading out
    for (int blocks = 0; blocks < 400 && engine().activeVoiceCount() > 0; ++blocks) render(kBlock);
    ASSERT_EQ(engine().activeVoiceCount(), 0);
    ASSERT_NE(voice(sounded).oscillator1.phase(), 0.0);  // it rendered after the reset
    send({{0, kNoteOff, 80, 0}});
    render(1);
    ASSERT_EQ(voice(idle).envelopes[0].stage(), EnvelopeStage::Release);

    plugin->setProgram(1);
    render(1);
    for (const int v : {sounded, idle}) {
        const Voice& x = voice(v);
        EXPECT_EQ(x.oscillator1.phase(), 0.0) << v;
        EXPECT_EQ(x.oscillator2.phase(), 0.0) << v;
        EXPECT_EQ(x.highPassedOutput, 0.0) << v;
        EXPECT_EQ(x.dcBlockerState, 0.0) << v;
        for (const Envelope& e : x.envelopes) EXPECT_EQ(e.stage(), EnvelopeStage::Off) << v;
    }
}

// A voice that fell silent before a switch takes that switch's reset (and
// those of any switches after it) only when a note starts it again. Its new
// note must sound exactly as in the same history with the voice's phazor,
// oscillators and DC blocker reset by hand at each switch: a reset missed
// would ring the old note's phazor line into the new one, start the grains
// at old phases or take the blocker's old state. The oscillators' restart
// by a short attack hides only the phases.
TEST_F(InstrumentRenderTest, AVoiceStartedAfterSwitchesSoundsAsIfItWasResetAtEachSwitch) {
    struct Case {
        const char* name;
        float attack;
        bool restarts;
        int switches;
    } cases[] = {
        {"attack restarts the oscillators, one switch", 0.0f, true, 1},
        {"no restart, one switch", 0.5f, false, 1},
        {"no restart, three switches", 0.5f, false, 3},
    };
    const int sounded = voiceOfKey(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto playAfterSwitches = [&](bool resetByHand) {
            plugin = std::make_unique<TarvexVst>(nullptr);
            SetUp();
            makePlayable();
            plugin->setParameter(Param::Env1Attack, c.attack);
            plugin->setParameter(Param::VortanPhazorMix, 0.75f);  // the plain path and the phazor
            plugin->setParameter(Param::Env1Release, 0.0f);       // falls silent soon after the note-off
            settle();
            EXPECT_EQ(voice(sounded).envelopes[0].oscillatorRestart(), c.restarts);
            play({{0, kNoteOn, 60}, {8192, kNoteOff, 60}}, 8192 + kBlock);
            for (int blocks = 0; blocks < 1000 && engine().activeVoiceCount() > 0; ++blocks) render(kBlock);
            EXPECT_EQ(engine().activeVoiceCount(), 0);
            for (int n = 0; n < c.switches; ++n) {
                plugin->setProgram(0);
                render(1);
                Voice& v = engine().pool.voiceAsStored(sounded);
                if (n == 0) {
                    // What a missed reset would leave behind.
                    EXPECT_GT(v.phazor.written(), 0);
                    EXPECT_NE(v.oscillator2.phase(), 0.0);
                }
                if (resetByHand) {
                    v.phazor.reset();
                    v.oscillator1.reset();
                    v.oscillator2.reset();
                    v.highPassedOutput = 0;
                    v.dcBlockerState = 0;
                }
                render(kBlock);
            }
            std::vector<float> out = play({{0, kNoteOn, 60}}, 4 * kBlock);
            out.insert(out.end(), right.begin(), right.end());
            return out;
        };
        const std::vector<float> atTheSwitch = playAfterSwitches(true);
        const std::vector<float> atTheStart = playAfterSwitches(false);
        ASSERT_NE(firstSoundingSample(atTheSwitch, atTheSwitch), -1);
        EXPECT_EQ(atTheStart, atTheSwitch);
    }
}

TEST_F(InstrumentRenderTest, PannerSharesTheVoiceBetweenTheSides) {
    makePlayable();  // fully dry: each side gets half of its panned share
    struct Case {
        const char* position;
        int32_t source0;
        float amount0;
        int32_t source1;
        float amount1;
        double leftShare;
        double rightShare;
    } cases[] = {
        {"no panner slot: centred", 0, 0.5f, 0, 0.5f, 0.5, 0.5},
        {"-1: left", 1, 0.0f, 0, 0.5f, 1.0, 0.0},
        {"-1.5: left", 1, 0.0f, 1, 0.25f, 1.0, 0.0},
        {"0.5", 1, 0.75f, 0, 0.5f, 0.25, 0.75},
        {"1.5: right", 1, 1.0f, 1, 0.75f, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        plugin->setParameter(Param::Panner1Source, choiceValue(c.source0, 7));
        plugin->setParameter(Param::Panner1, c.amount0);
        plugin->setParameter(Param::Panner2Source, choiceValue(c.source1, 7));
        plugin->setParameter(Param::Panner2, c.amount1);
        settle();
        send({{0, kNoteOn, 60, 100}});
        for (int block = 0; block < 8; ++block) {
            render(kBlock);
            const double out = voiceOutput(voiceOfKey(60));
            ASSERT_NE(out, 0.0);
            EXPECT_FLOAT_EQ(left.back(), static_cast<float>(0.5 * c.leftShare * out));
            EXPECT_FLOAT_EQ(right.back(), static_cast<float>(0.5 * c.rightShare * out));
        }
        send({{0, kNoteOff, 60, 0}});
        render(1);
    }
}

TEST_F(InstrumentRenderTest, CentredVoiceGivesAQuarterOfItsOutputToEachSideWhenDry) {
    makePlayable();
    send({{0, kNoteOn, 60, 100}, {0, kNoteOn, 72, 100}});
    for (int block = 0; block < 8; ++block) {
        render(kBlock);
        const double out = voiceOutput(voiceOfKey(60)) + voiceOutput(voiceOfKey(72));
        EXPECT_EQ(left.back(), static_cast<float>(0.25 * out));
        EXPECT_EQ(right.back(), static_cast<float>(0.25 * out));
    }
}

TEST_F(InstrumentRenderTest, SilentVoiceLeavesTheActiveListWhenItsLevelHasDecayed) {
    // The default program routes nothing to the amplitudes: the voice is silent
    // from its first sample, and its level falls by 0.9998 per sample from 1.0
    // to below 0.00001 in 57559 samples.
    constexpr int32_t kSamplesToCull = 57559;
    send({{0, kNoteOn, 60, 100}});
    render(kSamplesToCull - 1);
    EXPECT_EQ(firstSoundingSample(left, right), -1);
    EXPECT_TRUE(isActive(voiceOfKey(60)));
    render(1);
    EXPECT_FALSE(isActive(voiceOfKey(60)));
    EXPECT_EQ(engine().activeVoiceCount(), 0);
    EXPECT_TRUE(note(voiceOfKey(60)).held);  // culling leaves the note state alone
}

TEST_F(InstrumentRenderTest, PolyPlaysBothKeysOnTheirOwnVoices) {
    makePlayable();
    const std::vector<float> out = play({{0, kNoteOn, 60}, {0, kNoteOn, 64}}, 16384);
    EXPECT_EQ(engine().activeVoiceCount(), 2);
    const double c = spectrumAt(out, 4096, 8192, keyFrequency(60));
    const double e = spectrumAt(out, 4096, 8192, keyFrequency(64));
    const double between = spectrumAt(out, 4096, 8192, keyFrequency(62));
    EXPECT_GT(c, 20 * between);
    EXPECT_GT(e, 20 * between);
}

TEST_F(InstrumentRenderTest, SingleVoiceModesGlideOnlyWhereTheyShould) {
    // Portamento 0.5: a glide takes about 0.32 s (13945 samples).
    constexpr int32_t kSecond = 20480;  // where the second key event falls, after any first glide
    constexpr double kLow = 261.63, kHigh = 329.63;  // keys 60 and 64
    struct Case {
        const char* what;
        int32_t mode;
        std::initializer_list<Timed> messages;
        double atChange;  // frequency just after the second event
        double later;     // once any glide is over
    } cases[] = {
        {"Mono, legato: glides up", 1, {{0, kNoteOn, 60}, {kSecond, kNoteOn, 64}}, kLow, kHigh},
        {"Mono, detached: glides up from the released key", 1,
         {{0, kNoteOn, 60}, {4096, kNoteOff, 60}, {kSecond, kNoteOn, 64}}, kLow, kHigh},
        {"Auto glide, legato: glides up", 2, {{0, kNoteOn, 60}, {kSecond, kNoteOn, 64}}, kLow, kHigh},
        {"Auto glide, detached: jumps", 2, {{0, kNoteOn, 60}, {4096, kNoteOff, 60}, {kSecond, kNoteOn, 64}},
         kHigh, kHigh},
        {"Multi, releasing the newer key: glides back down", 3,
         {{0, kNoteOn, 60}, {2048, kNoteOn, 64}, {kSecond, kNoteOff, 64}}, kHigh, kLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instrument each time: voice 0 glides from wherever the last case left it.
        plugin = std::make_unique<TarvexVst>(nullptr);
        InstrumentTest::SetUp();
        plugin->setParameter(Param::KeyboardMode, choiceValue(c.mode, 3));
        plugin->setParameter(Param::Portamento, 0.5f);
        makePlayable();
        const std::vector<float> out = play(c.messages, kSecond + 32768);
        EXPECT_EQ(engine().activeVoiceCount(), 1);
        EXPECT_TRUE(isActive(0));
        const double atChange = dominantFrequency(out, kSecond, 2048, 230, 370);
        const double later = dominantFrequency(out, kSecond + 20000, 8192, 230, 370);
        // Within a quarter of the way between the two keys.
        EXPECT_NEAR(atChange, c.atChange, (kHigh - kLow) / 4);
        EXPECT_NEAR(later, c.later, 1.0);
        if (c.atChange != c.later) {
            const double midway = dominantFrequency(out, kSecond + 5900, 2048, 230, 370);
            EXPECT_GT(midway, kLow + (kHigh - kLow) / 4);
            EXPECT_LT(midway, kHigh - (kHigh - kLow) / 4);
        }
    }
}

}  // namespace
}  // namespace vortan::test
