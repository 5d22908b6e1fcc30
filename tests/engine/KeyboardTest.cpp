// Keyboard modes, note stack, glide, smoothing, oldest held voice and the
// active list of the voice pool.
#include "engine/Keyboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/EngineTables.h"
#include "engine/Random.h"

namespace vortan {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSampleRate = 44100.0;

// The tables are built on the first call and shared by the tests after that, so only one test pays
// for buildTables(). The const reference keeps a test from changing what the next one reads.
const EngineTables& sharedTables() {
    static const std::unique_ptr<EngineTables> tables = [] {
        auto t = std::make_unique<EngineTables>();
        t->buildTables();
        return t;
    }();
    return *tables;
}

// A pool and keyboard as the engine builds them, and the part of the render
// loop that note handling depends on: the keyboard update, then the envelopes
// and LFOs of every active voice.
class KeyboardTest : public ::testing::Test {
protected:
    // The body runs once the members exist, so wire() gets a constructed Random and constructed
    // masters. The pool is wired and initialised before the keyboard is built on it. Members are
    // destroyed in reverse order of declaration, so the keyboard goes before the pool it was
    // given, and the pool before random and masters.
    KeyboardTest() : pool(std::make_unique<VoicePool>()) {
        pool->wire(sharedTables(), random, masters[0], masters[1]);
        pool->init(kSampleRate);
        keyboard = std::make_unique<Keyboard>(*pool, sharedTables());
    }

    // An ASSERT in a helper returns from the helper only, so after a failure here the test itself
    // still runs on.
    void setMode(KeyboardMode mode) {
        keyboard->setKeyboardMode(static_cast<int32_t>(mode));
        ASSERT_EQ(keyboard->keyboardMode(), static_cast<int32_t>(mode));
    }

    // One pass is one sample. This loop takes no voice off the active list, even after its release
    // has faded. A voice stays linked until a test calls removeActive(), and several tests rely on
    // that when they name a predecessor. The two master LFOs are not stepped here.
    void runSamples(int count) {
        for (int i = 0; i < count; ++i) {
            keyboard->updateKeyboard();
            for (Voice* v = pool->activeHead(); v != nullptr; v = v->nextActive) {
                for (Envelope& e : v->envelopes) e.stepEnvelope();
                for (Lfo& l : v->lfos) l.stepLfo();
            }
        }
    }

    // Attack step 1 reaches full level on the first sample.
    void setEnvelopes(int voice, double attackStep, double releaseCoefficient) {
        // Both envelopes of the voice get the same rates. They still part ways after the attack,
        // because only envelope 0 starts with hold enabled: it goes to Hold while envelope 1 goes
        // to Decay.
        for (Envelope& e : pool->voice(voice).envelopes) {
            e.setAttackStep(attackStep);
            e.setReleaseCoefficient(releaseCoefficient);
        }
    }

    // The indexes come in list order, so a comparison with a vector checks the order of activation
    // as well as membership.
    std::vector<int> activeVoices() const {
        std::vector<int> indexes;
        for (Voice* v = pool->activeHead(); v != nullptr; v = v->nextActive) indexes.push_back(v->index);
        return indexes;
    }

    // Entry 0 is the newest key: pressing 60 and then 64 gives {64, 60}.
    std::vector<int> stackKeys() const {
        std::vector<int> keys;
        for (int i = 0; i < keyboard->noteStackCount(); ++i) keys.push_back(keyboard->noteStackEntry(i).key);
        return keys;
    }

    // The argument is a voice index, not a key. The result refers to the live state, so a test can
    // take it once and watch it change through later calls.
    const NoteState& note(int voice) const { return keyboard->noteState(voice); }
    EnvelopeStage stage(int voice, int envelope) const { return pool->voice(voice).envelopes[envelope].stage(); }

    Random random;
    Lfo masters[2];
    std::unique_ptr<VoicePool> pool;
    std::unique_ptr<Keyboard> keyboard;
};

TEST_F(KeyboardTest, InitialStateMatchesTheEngineDefaults) {
    EXPECT_EQ(keyboard->keyboardMode(), static_cast<int32_t>(KeyboardMode::Poly));
    EXPECT_EQ(keyboard->bendRange(), 2);
    EXPECT_EQ(keyboard->glideRate(), 0.001);
    EXPECT_EQ(keyboard->noteStackCount(), 0);
    // Index 0 is also the answer when no voice is held, so on its own it does not prove that voice
    // 0 sounds.
    EXPECT_EQ(keyboard->oldestHeldVoice(), 0);
    EXPECT_TRUE(activeVoices().empty());
    for (int v = 0; v < VoicePool::kVoiceCount; ++v) {
        const Voice& voice = pool->voice(v);
        EXPECT_EQ(voice.index, v);
        // This chain links the whole pool in index order and ends in null. It is separate from
        // nextActive, which links only the active voices.
        EXPECT_EQ(voice.nextInPool, v + 1 < VoicePool::kVoiceCount ? &pool->voice(v + 1) : nullptr);
        EXPECT_EQ(voice.noteState, &note(v));
        EXPECT_EQ(note(v).voiceIndex, v);
        EXPECT_EQ(note(v).key, -1);
        // The pitch source is the pitch times 0.01, so 0.6 stands for key 60.
        EXPECT_EQ(note(v).pitchSource, 0.6);
        // 0.25 is the end of the glide range, so a fresh voice has no glide under way.
        EXPECT_EQ(note(v).glidePosition, 0.25);
        EXPECT_EQ(stage(v, 0), EnvelopeStage::Release);
        EXPECT_TRUE(voice.envelopes[0].holdEnabled());
        EXPECT_FALSE(voice.envelopes[1].holdEnabled());
    }
}

// The voice is the key minus 20: key 60 gives voice 40, and key 107 gives voice 87, the last of
// 88. Keys just outside the range and the integer limits must start nothing, which also covers a
// subtraction that would overflow for INT_MIN.
TEST_F(KeyboardTest, PolyGivesEveryKeyFrom20To107ItsOwnVoice) {
    struct Case {
        int key;
        int voice;  // -1: no voice sounds
    } cases[] = {{19, -1}, {20, 0}, {60, 40}, {107, 87}, {108, -1}, {-1, -1}, {128, -1}, {INT_MIN, -1}, {INT_MAX, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        keyboard->noteOn(c.key, 100);
        Voice* head = pool->activeHead();
        if (c.voice < 0) {
            EXPECT_EQ(head, nullptr);
            keyboard->noteOff(c.key);  // ignored as well
            continue;
        }
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->index, c.voice);
        EXPECT_EQ(head->nextActive, nullptr);
        EXPECT_EQ(head->level, 1.0);
        const NoteState& n = note(c.voice);
        EXPECT_TRUE(n.held);
        EXPECT_EQ(n.key, c.key);
        // Target and current pitch agree straight after the note on, so a Poly note starts without
        // a glide.
        EXPECT_EQ(n.targetPitch, c.key);
        EXPECT_EQ(n.currentPitch, c.key);
        EXPECT_EQ(n.velocityTarget, 100 / 127.0);
        EXPECT_EQ(head->envelopes[0].stage(), EnvelopeStage::Attack);
        EXPECT_EQ(head->envelopes[1].stage(), EnvelopeStage::Attack);

        keyboard->noteOff(c.key);
        EXPECT_FALSE(n.held);
        EXPECT_EQ(head->envelopes[0].stage(), EnvelopeStage::Release);
        EXPECT_EQ(head->envelopes[1].stage(), EnvelopeStage::Release);
        // A release leaves the voice on the active list, and the next case expects a list without
        // it. Null as predecessor means that the voice is the head.
        pool->removeActive(nullptr, *head);
    }
}

TEST_F(KeyboardTest, PolyRestrikeDuringReleaseRisesFromTheCurrentLevel) {
    setEnvelopes(40, 0.1, 0.1);
    keyboard->noteOn(60, 100);
    runSamples(20);
    keyboard->noteOff(60);
    runSamples(5);
    const double releasing = pool->voice(40).envelopes[0].level();
    // The bounds make sure the level is partway down. A restart from 0 or from full level would
    // then show, and one attack step of 0.1 still ends below 1, so no clamp can hide the sum
    // checked further on.
    ASSERT_GT(releasing, 0.3);
    ASSERT_LT(releasing, 0.9);

    keyboard->noteOn(60, 90);
    EXPECT_EQ(stage(40, 0), EnvelopeStage::Attack);
    EXPECT_EQ(pool->voice(40).envelopes[0].level(), releasing);
    runSamples(1);
    EXPECT_DOUBLE_EQ(pool->voice(40).envelopes[0].level(), releasing + 0.1);
    // The voice was still linked when it was struck again. It must appear once, since linking it a
    // second time would corrupt the list.
    EXPECT_EQ(activeVoices(), std::vector<int>{40});
}

TEST_F(KeyboardTest, StartedVoiceBeginsAtFullLevelFollower) {
    keyboard->noteOn(60, 100);
    // This level is below the 0.00001 at which the list walk at the end of these tests removes a
    // voice. If a restrike did not reset it, the new note could be dropped as silent.
    pool->voice(40).level = 0.000001;
    keyboard->noteOn(60, 100);
    EXPECT_EQ(pool->voice(40).level, 1.0);
}

TEST_F(KeyboardTest, MonoGlidesFromThePreviousPitchAlongHalfACosine) {
    setMode(KeyboardMode::Mono);
    keyboard->noteOn(60, 100);
    runSamples(3);
    keyboard->noteOff(60);
    // Mono keeps the last pitch as the start of the next glide however long ago the key went up.
    // AutoGlide differs: there a note after a full release starts on its own pitch.
    runSamples(2000);  // long after the release
    keyboard->noteOn(72, 100);
    const NoteState& n = note(0);
    // The span is stored halved and signed, start minus target: (60 - 72) / 2 = -6. A negative
    // value means a rising glide.
    EXPECT_EQ(n.glideHalfSpan, (60.0 - 72.0) / 2);
    EXPECT_EQ(n.glidePosition, 0.75);

    const double rate = keyboard->glideRate();
    // Starting a semitone below the first pitch lets the monotonic check pass on the first sample,
    // even if that pitch lands slightly under 60.
    double previous = 59.0;
    for (int k = 0; k < 520; ++k) {
        runSamples(1);
        // The pitch is taken before the position moves, so k = 0 still uses 0.75. At the rate of
        // 0.001 the position needs 500 samples to reach 0.25, and the loop runs 520 to cover the
        // clamp as well.
        const double position = std::max(0.75 - k * rate, 0.25);
        // The position runs from 0.75 down to 0.25. At 0.75 the sine is -1 and the pitch is 72 + 2
        // * -6 = 60. At 0.5 the sine is 0 and the pitch is 66. At 0.25 the sine is 1 and the
        // offset vanishes, which leaves 72.
        const double expected = 72.0 + (1 - std::sin(2 * kPi * position)) * -6.0;
        ASSERT_NEAR(n.currentPitch, expected, 1e-5) << k;
        if (k == 250) {
            EXPECT_NEAR(n.currentPitch, 66.0, 1e-5);  // halfway in time and pitch
        }
        ASSERT_GE(n.currentPitch, previous) << k;
        previous = n.currentPitch;
    }
    EXPECT_DOUBLE_EQ(n.currentPitch, 72.0);
    EXPECT_EQ(n.glidePosition, 0.25);
}

TEST_F(KeyboardTest, GlideWithPortamentoOffEndsAfterOneSample) {
    setMode(KeyboardMode::Mono);
    // A rate of 128 is far more than the range of 0.5, so the first step lands on the clamp at
    // 0.25. The pitch of that sample was computed from 0.75 and is still the old 48, and the
    // target 67 follows one sample later.
    keyboard->setGlideRate(128);
    keyboard->noteOn(48, 100);
    runSamples(2);
    keyboard->noteOn(67, 100);
    runSamples(1);
    EXPECT_NEAR(note(0).currentPitch, 48.0, 1e-9);
    EXPECT_EQ(note(0).glidePosition, 0.25);
    runSamples(1);
    EXPECT_DOUBLE_EQ(note(0).currentPitch, 67.0);
}

TEST_F(KeyboardTest, GlidePositionStaysInItsRangeWhateverTheRate) {
    // Each rate threatens the range differently. A negative one would push the position above
    // 0.75, a huge or infinite one far below 0.25, and NaN makes ordered comparisons false, so a
    // carelessly written clamp would let it through.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), -1.0, -1e300,
                            std::numeric_limits<double>::infinity(), 1e300};
    for (double rate : cases) {
        SCOPED_TRACE(rate);
        setMode(KeyboardMode::Mono);
        keyboard->setGlideRate(rate);
        keyboard->noteOn(40, 100);
        // The second key starts a glide at 0.75. Without it the position would rest at 0.25 and
        // the rate would hardly be put to use.
        keyboard->noteOn(80, 100);
        for (int k = 0; k < 10; ++k) {
            runSamples(1);
            ASSERT_GE(note(0).glidePosition, 0.25);
            ASSERT_LE(note(0).glidePosition, 0.75);
            ASSERT_TRUE(std::isfinite(note(0).currentPitch));
        }
    }
}

TEST_F(KeyboardTest, MonoReleasesOnlyTheSoundingKey) {
    setMode(KeyboardMode::Mono);
    keyboard->noteOn(60, 100);
    keyboard->noteOn(64, 100);
    // A release counts only if its key is the one the voice is playing. Key 60 was replaced by 64,
    // so its note off must not cut the newer note.
    keyboard->noteOff(60);
    EXPECT_TRUE(note(0).held);
    EXPECT_EQ(note(0).key, 64);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Attack);
    keyboard->noteOff(64);
    EXPECT_FALSE(note(0).held);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Release);
    EXPECT_EQ(stage(0, 1), EnvelopeStage::Release);
    EXPECT_EQ(activeVoices(), std::vector<int>{0});
}

TEST_F(KeyboardTest, AutoGlideChangesOverlappingNotesLegato) {
    setMode(KeyboardMode::AutoGlide);
    setEnvelopes(0, 1.0, 0.01);
    keyboard->setGlideRate(0.01);
    keyboard->noteOn(60, 100);
    EXPECT_EQ(note(0).currentPitch, 60.0);  // the first note does not glide
    runSamples(3);
    // With an attack step of 1 both envelopes are past Attack by now. The legato change has to
    // leave these stages alone, and a retrigger would show up as Attack.
    ASSERT_EQ(stage(0, 0), EnvelopeStage::Hold);
    ASSERT_EQ(stage(0, 1), EnvelopeStage::Decay);

    keyboard->noteOn(64, 20);
    const NoteState& n = note(0);
    EXPECT_EQ(n.key, 64);
    EXPECT_EQ(n.targetPitch, 64.0);
    EXPECT_EQ(n.age, 0);
    // The glide starts at the sounding pitch: (60 - 64) / 2 = -2.
    EXPECT_EQ(n.glideHalfSpan, -2.0);
    EXPECT_EQ(n.glidePosition, 0.75);
    // A legato change takes over the key and the pitch but not the velocity. The 20 of the second
    // note is ignored and the 100 of the first stays.
    EXPECT_EQ(n.velocityTarget, 100 / 127.0);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Hold);
    EXPECT_EQ(stage(0, 1), EnvelopeStage::Decay);

    keyboard->noteOff(60);  // no longer sounding: ignored
    EXPECT_TRUE(n.held);
    keyboard->noteOff(64);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Release);
    runSamples(10);

    // With every key up, a note starts afresh and does not glide.
    keyboard->noteOn(67, 50);
    EXPECT_EQ(n.currentPitch, 67.0);
    EXPECT_EQ(n.velocityTarget, 50 / 127.0);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Attack);
    EXPECT_EQ(stage(0, 1), EnvelopeStage::Attack);
}

TEST_F(KeyboardTest, MultiReturnsToTheLastHeldKeyWithItsVelocity) {
    setMode(KeyboardMode::Multi);
    setEnvelopes(0, 1.0, 0.01);
    // The fast rate ends a glide within two samples, so the three samples run below are enough to
    // bring the pitch to 64 before the release.
    keyboard->setGlideRate(128);
    keyboard->noteOn(60, 100);
    keyboard->noteOn(64, 50);
    EXPECT_EQ(stackKeys(), (std::vector<int>{64, 60}));
    runSamples(3);
    ASSERT_EQ(note(0).currentPitch, 64.0);
    ASSERT_EQ(stage(0, 0), EnvelopeStage::Hold);

    keyboard->noteOff(64);
    const NoteState& n = note(0);
    EXPECT_EQ(stackKeys(), std::vector<int>{60});
    EXPECT_TRUE(n.held);
    EXPECT_EQ(n.key, 60);
    EXPECT_EQ(n.velocityTarget, 100 / 127.0);
    // (64 - 60) / 2 = 2, with the sign opposite to that of a rising glide.
    EXPECT_EQ(n.glideHalfSpan, 2.0);  // gliding down from 64
    EXPECT_EQ(n.glidePosition, 0.75);
    // Unlike the legato change in AutoGlide, the return to an older key strikes both envelopes
    // again.
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Attack);
    EXPECT_EQ(stage(0, 1), EnvelopeStage::Attack);

    keyboard->noteOff(60);
    EXPECT_FALSE(n.held);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Release);
    EXPECT_EQ(keyboard->noteStackCount(), 0);
}

TEST_F(KeyboardTest, MultiReleasingAnOlderKeyChangesNothing) {
    setMode(KeyboardMode::Multi);
    setEnvelopes(0, 1.0, 0.01);
    keyboard->noteOn(60, 100);
    keyboard->noteOn(64, 50);
    // These samples take envelope 0 to Hold. If the release of the older key retriggered the
    // voice, the stage would read Attack and give it away.
    runSamples(3);
    keyboard->noteOff(60);
    EXPECT_EQ(stackKeys(), std::vector<int>{64});
    EXPECT_EQ(note(0).key, 64);
    EXPECT_TRUE(note(0).held);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Hold);

    keyboard->noteOff(64);
    EXPECT_FALSE(note(0).held);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Release);
    EXPECT_EQ(stage(0, 1), EnvelopeStage::Release);
    EXPECT_EQ(keyboard->noteStackCount(), 0);
}

TEST_F(KeyboardTest, MultiStackKeepsTheMostRecent128Keys) {
    setMode(KeyboardMode::Multi);
    constexpr int kPresses = 300;
    // Keys repeat after 128 presses and velocities after 127, so a pair of both values points to
    // one press within the run. An entry whose velocity came from another press of the same key
    // would be noticed.
    for (int i = 0; i < kPresses; ++i) keyboard->noteOn(i % 128, 1 + i % 127);
    ASSERT_EQ(keyboard->noteStackCount(), Keyboard::kNoteStackSize);
    for (int i = 0; i < Keyboard::kNoteStackSize; ++i) {
        // Entry 0 is press 299, with key 299 % 128 = 43 and velocity 1 + 299 % 127 = 46. The last
        // entry is press 172, and the 172 older presses have been pushed out. The 128 remaining
        // presses are consecutive, so each key is on the stack exactly once, and that is why one
        // release per key can empty it.
        const int press = kPresses - 1 - i;
        EXPECT_EQ(keyboard->noteStackEntry(i).key, press % 128) << i;
        EXPECT_EQ(keyboard->noteStackEntry(i).velocity, 1 + press % 127) << i;
    }
    // Releasing every key once empties the stack again.
    keyboard->allNotesOff();
    EXPECT_EQ(keyboard->noteStackCount(), 0);
    EXPECT_FALSE(note(0).held);
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Release);
}

TEST_F(KeyboardTest, RepeatedNoteOnsInMultiNeedAsManyNoteOffs) {
    // Two overlapping notes of the same key in a sequence: the first release
    // leaves the key sounding, the second releases it.
    setMode(KeyboardMode::Multi);
    keyboard->noteOn(60, 100);
    keyboard->noteOn(60, 80);
    keyboard->noteOff(60);
    EXPECT_TRUE(note(0).held);
    // The first note off removes the newer entry, velocity 80, and the voice falls back to the
    // older entry of the same key with its 100.
    EXPECT_EQ(note(0).velocityTarget, 100 / 127.0);
    keyboard->noteOff(60);
    EXPECT_FALSE(note(0).held);
    EXPECT_EQ(keyboard->noteStackCount(), 0);
}

TEST_F(KeyboardTest, PitchSourceAddsBendTransposeAndDetune) {
    keyboard->noteOn(69, 100);
    runSamples(1);
    EXPECT_DOUBLE_EQ(note(49).pitchSource, 0.69);

    keyboard->setTranspose(-12);
    keyboard->setDetune(0.25);
    keyboard->setBendTarget(2);
    runSamples(1);
    // The bend moves towards its target a little per sample, so after one sample it is far from 2.
    // The test reads the value actually reached instead of assuming the target.
    const double bend = keyboard->bend();
    ASSERT_GT(bend, 0.0);
    // The comparison is exact, and floating-point addition is not associative. The terms therefore
    // have to be added in this order: pitch, bend, transpose, detune, and then the scaling.
    EXPECT_EQ(note(49).pitchSource, (69.0 + bend + -12.0 + 0.25) * 0.01);
}

TEST_F(KeyboardTest, VelocityAndBendUseSinglePrecisionSmoothing) {
    keyboard->noteOn(60, 127);
    keyboard->setBendTarget(1.0);
    runSamples(1);
    // The factor is a float widened to double, which differs from the double 0.05 in its later
    // digits. Changing the constant to double would break this exact comparison.
    EXPECT_EQ(note(40).velocity, static_cast<double>(0.05f));
    EXPECT_EQ(keyboard->bend(), static_cast<double>(0.005f));

    for (int k = 0; k < 200; ++k) runSamples(1);
    // One sample ran before the loop, which makes 201 steps. What remains of the distance is
    // 0.95^201 for the velocity, almost nothing, and 0.995^201 for the bend, about 0.37.
    EXPECT_NEAR(note(40).velocity, 1 - std::pow(1 - 0.05, 201), 1e-6);
    EXPECT_NEAR(keyboard->bend(), 1 - std::pow(1 - 0.005, 201), 1e-6);
}

TEST_F(KeyboardTest, OnlyActiveVoicesAdvance) {
    keyboard->noteOn(60, 127);
    keyboard->noteOn(62, 127);
    runSamples(3);
    pool->removeActive(nullptr, pool->voice(40));
    runSamples(4);
    // Voice 40 is still held but left the list after three samples, so its age and velocity stop
    // there. Voice 42 goes on to 3 + 4 = 7.
    EXPECT_EQ(note(40).age, 3);
    EXPECT_EQ(note(42).age, 7);
    EXPECT_LT(note(40).velocity, note(42).velocity);
}

TEST_F(KeyboardTest, OldestHeldVoiceIsTheLongestHeldActiveVoice) {
    EXPECT_EQ(keyboard->oldestHeldVoice(), 0);
    keyboard->noteOn(60, 100);  // voice 40
    runSamples(3);
    keyboard->noteOn(64, 100);  // voice 44
    runSamples(2);
    keyboard->noteOn(62, 100);  // voice 42
    runSamples(1);
    // The ages are now 6 for voice 40, 3 for voice 44 and 1 for voice 42.
    EXPECT_EQ(keyboard->oldestHeldVoice(), 40);

    keyboard->noteOff(60);
    runSamples(1);
    EXPECT_EQ(keyboard->oldestHeldVoice(), 44);

    // A voice culled from the active list no longer counts, even if held.
    Voice* previous = &pool->voice(40);
    ASSERT_EQ(previous->nextActive, &pool->voice(44));
    pool->removeActive(previous, pool->voice(44));
    runSamples(1);
    EXPECT_EQ(keyboard->oldestHeldVoice(), 42);

    keyboard->noteOff(62);
    runSamples(1);
    EXPECT_EQ(keyboard->oldestHeldVoice(), 0);
}

TEST_F(KeyboardTest, OldestHeldVoiceTieGoesToTheEarlierActivation) {
    keyboard->noteOn(70, 100);  // voice 50, first on the list
    keyboard->noteOn(50, 100);  // voice 30, same age
    runSamples(4);
    // Both voices have the same age. Voice 50 wins because it comes first on the list, although
    // voice 30 has the lower index.
    EXPECT_EQ(keyboard->oldestHeldVoice(), 50);
}

TEST_F(KeyboardTest, SyncToFirstTakesThePhaseOfTheOldestHeldVoice) {
    for (int v : {40, 44}) {
        pool->voice(v).lfos[0].setMode(static_cast<int32_t>(LfoMode::SyncToFirst));
        pool->voice(v).lfos[0].setPhaseStep(0.01);
    }
    keyboard->noteOn(60, 100);
    runSamples(17);
    const double phase = pool->voice(40).lfos[0].phase();
    ASSERT_GT(phase, 0.1);
    keyboard->noteOn(64, 100);
    // The phase is copied at the note on, before any further sample runs. The fade is not shared
    // and starts again from 0.
    EXPECT_EQ(pool->voice(44).lfos[0].phase(), phase);
    EXPECT_EQ(pool->voice(44).lfos[0].fadePosition(), 0.0);
    runSamples(5);
    // Exact equality is possible because both LFOs start from the same value and add the same
    // step.
    EXPECT_EQ(pool->voice(44).lfos[0].phase(), pool->voice(40).lfos[0].phase());

    // The oldest held voice itself starts from 0.
    keyboard->noteOn(60, 100);
    EXPECT_EQ(pool->voice(40).lfos[0].phase(), 0.0);
}

TEST_F(KeyboardTest, OscillatorRestartFlagRestartsBothOscillatorsWithoutAStep) {
    struct Case {
        bool restart;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restart);
        Voice& voice = pool->voice(40);
        // The flag sits on envelope 0 but governs both oscillators of the voice.
        voice.envelopes[0].setOscillatorRestart(c.restart);
        for (int k = 0; k < 10; ++k) {
            voice.oscillator1.stepVortan(60, 70, 80);
            voice.oscillator2.stepVortan(60, 70, 0);
        }
        const double phase1 = voice.oscillator1.phase();
        const double phase2 = voice.oscillator2.phase();
        // The phase has to be away from 0, or a restart could not be told from a phase left alone.
        ASSERT_GT(phase1, 0.0);
        voice.highPassedOutput = 0.3;
        voice.dcBlockerState = 0.1;
        keyboard->noteOn(60, 100);
        EXPECT_EQ(voice.oscillator1.phase(), c.restart ? 0.0 : phase1);
        EXPECT_EQ(voice.oscillator2.phase(), c.restart ? 0.0 : phase2);
        // On a restart the blocker state becomes the negated last high-passed output, here -0.3.
        // Without a restart it keeps its 0.1.
        EXPECT_EQ(voice.dcBlockerState, c.restart ? -0.3 : 0.1);
    }
}

TEST_F(KeyboardTest, ModeChangeSilencesTheVoicesOfTheOldModeAtOnce) {
    struct Case {
        KeyboardMode from;
        KeyboardMode to;
        // These are the voices that keys 60 and 64 occupy in the old mode: 40 and 44 in Poly, and
        // voice 0 alone in the single-voice modes. The last case sets the mode that is already
        // active, and that silences the voice too.
        std::vector<int> sounding;
    } cases[] = {
        {KeyboardMode::Poly, KeyboardMode::Mono, {40, 44}},
        {KeyboardMode::Mono, KeyboardMode::Poly, {0}},
        {KeyboardMode::AutoGlide, KeyboardMode::Multi, {0}},
        {KeyboardMode::Multi, KeyboardMode::Poly, {0}},
        {KeyboardMode::Multi, KeyboardMode::Multi, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.to));
        setMode(c.from);
        keyboard->noteOn(60, 100);
        keyboard->noteOn(64, 100);
        for (int v : c.sounding) ASSERT_TRUE(note(v).held) << v;

        // No update in between: the change is complete when the call returns.
        keyboard->setKeyboardMode(static_cast<int32_t>(c.to));
        EXPECT_EQ(keyboard->keyboardMode(), static_cast<int32_t>(c.to));
        for (int v : c.sounding) {
            EXPECT_FALSE(note(v).held) << v;
            // The stage is Off, not Release, so no tail of the old mode rings on.
            EXPECT_EQ(stage(v, 0), EnvelopeStage::Off) << v;
            EXPECT_EQ(stage(v, 1), EnvelopeStage::Off) << v;
        }
        EXPECT_EQ(keyboard->noteStackCount(), 0);
        keyboard->allNotesOff();
    }
}

TEST_F(KeyboardTest, SilenceAllInSingleVoiceModesLeavesOtherVoicesAlone) {
    setEnvelopes(5, 1.0, 0.01);
    keyboard->noteOn(25, 100);  // voice 5 in Poly
    keyboard->setKeyboardMode(static_cast<int32_t>(KeyboardMode::Mono));  // silences voice 5
    ASSERT_EQ(stage(5, 0), EnvelopeStage::Off);
    keyboard->noteOn(60, 100);
    EXPECT_EQ(note(0).key, 60);
    EXPECT_TRUE(note(0).held);

    // startVoice() addresses the voice directly. A note on in Mono would go to voice 0 and could
    // not make voice 5 sound.
    keyboard->startVoice(30, 5, false, 100);
    keyboard->silenceAll();
    EXPECT_EQ(stage(0, 0), EnvelopeStage::Off);
    EXPECT_EQ(stage(5, 0), EnvelopeStage::Attack);
    EXPECT_TRUE(note(5).held);
}

TEST_F(KeyboardTest, UnknownModeIsStoredAndPlaysNothing) {
    for (int32_t mode : {4, -1, 1000, INT_MIN}) {
        SCOPED_TRACE(mode);
        setMode(KeyboardMode::Multi);
        keyboard->noteOn(60, 100);
        keyboard->setKeyboardMode(mode);
        EXPECT_EQ(keyboard->keyboardMode(), mode);
        EXPECT_EQ(stage(0, 0), EnvelopeStage::Off);
        EXPECT_EQ(keyboard->noteStackCount(), 0);

        // Silenced voices are still linked, so the list is drained first. Each turn removes the
        // head, hence the null predecessor, and goes on with the voice that removeActive()
        // returns.
        for (Voice* v = pool->activeHead(); v != nullptr;) v = pool->removeActive(nullptr, *v);
        for (int key = 0; key < 128; ++key) keyboard->noteOn(key, 100);
        EXPECT_TRUE(activeVoices().empty());
        EXPECT_EQ(keyboard->noteStackCount(), 0);
        keyboard->allNotesOff();

        // Leaving an unknown mode silences everything.
        keyboard->startVoice(60, 40, false, 100);
        // Voice 0 serves the single-voice modes and voice 40 is one that Poly uses. An unknown
        // mode gives no hint which of them may sound, so both have to be silenced.
        keyboard->startVoice(60, 0, false, 100);
        keyboard->setKeyboardMode(static_cast<int32_t>(KeyboardMode::Poly));
        keyboard->updateKeyboard();
        EXPECT_EQ(stage(40, 0), EnvelopeStage::Off);
        EXPECT_EQ(stage(0, 0), EnvelopeStage::Off);
        EXPECT_FALSE(note(40).held);
    }
}

TEST_F(KeyboardTest, StartVoiceAndActivateVoiceIgnoreVoicesOutsideThePool) {
    // The pool holds voices 0 to 87, so -1 and 88 are the nearest indexes outside it.
    for (int v : {-1, 88, INT_MAX}) {
        keyboard->startVoice(60, v, true, 100);
        keyboard->activateVoice(v);
    }
    EXPECT_TRUE(activeVoices().empty());
}

TEST_F(KeyboardTest, AllNotesOffReleasesEveryPolyKey) {
    for (int key : {20, 60, 107}) keyboard->noteOn(key, 100);
    keyboard->allNotesOff();
    for (int v : {0, 40, 87}) {
        EXPECT_FALSE(note(v).held) << v;
        EXPECT_EQ(stage(v, 0), EnvelopeStage::Release) << v;
        EXPECT_EQ(stage(v, 1), EnvelopeStage::Release) << v;
    }
}

TEST_F(KeyboardTest, ActiveListIsInOrderOfActivation) {
    keyboard->noteOn(50, 100);  // voice 30
    keyboard->noteOn(30, 100);  // voice 10
    keyboard->noteOn(70, 100);  // voice 50
    keyboard->noteOn(30, 100);  // already active: stays where it is
    EXPECT_EQ(activeVoices(), (std::vector<int>{30, 10, 50}));

    pool->removeActive(&pool->voice(30), pool->voice(10));  // middle
    EXPECT_EQ(activeVoices(), (std::vector<int>{30, 50}));
    // Removing the last voice must also move the end of the list back to voice 30. Otherwise the
    // next activation would be linked behind the removed voice 50 and the walk would not reach it.
    pool->removeActive(&pool->voice(30), pool->voice(50));  // tail
    keyboard->noteOn(40, 100);                              // voice 20
    EXPECT_EQ(activeVoices(), (std::vector<int>{30, 20}));
    pool->removeActive(nullptr, pool->voice(30));  // head
    keyboard->noteOn(30, 100);
    EXPECT_EQ(activeVoices(), (std::vector<int>{20, 10}));
    pool->removeActive(nullptr, pool->voice(20));
    pool->removeActive(nullptr, pool->voice(10));
    EXPECT_TRUE(activeVoices().empty());
    // After the list has been emptied, both of its ends must be reset for a new voice to become
    // the head.
    keyboard->noteOn(107, 100);
    EXPECT_EQ(activeVoices(), std::vector<int>{87});
}

TEST_F(KeyboardTest, RemovingTheCurrentVoiceLetsTheWalkContinue) {
    for (int key : {20, 21, 22, 23}) keyboard->noteOn(key, 100);
    pool->voice(1).level = 0.0;
    pool->voice(3).level = 0.0;
    std::vector<int> visited;
    Voice* previous = nullptr;
    for (Voice* v = pool->activeHead(); v != nullptr;) {
        visited.push_back(v->index);
        if (v->level < 0.00001) {
            // After a removal, previous stays where it is, because the removed voice can no longer
            // be a predecessor. The walk continues with the returned successor. Voice 1 covers a
            // removal in the middle and voice 3 one at the end.
            v = pool->removeActive(previous, *v);
        } else {
            previous = v;
            v = v->nextActive;
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(activeVoices(), (std::vector<int>{0, 2}));
    keyboard->noteOn(23, 100);
    EXPECT_EQ(activeVoices(), (std::vector<int>{0, 2, 3}));
}

}  // namespace
}  // namespace vortan
