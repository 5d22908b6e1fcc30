// Stage behaviour of the voice envelopes: attack, the 20 ms hold of Envelope 1,
// decay towards sustain, release, restart and the off stage.
#include "engine/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vortan {
namespace {

constexpr double kRate = 44100.0;
// The fraction of the remaining distance covered per sample. 441 samples are 10 ms at 44.1 kHz.
constexpr double kCoefficient = 1.0 / 441.0;  // a 10 ms time constant at 44.1 kHz
constexpr double kSustain = 0.5;

class EnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        configure(env1, Envelope::kEnvelope1);
        configure(env2, Envelope::kEnvelope2);
    }

    // Brings an envelope to a known state, also in the middle of a test, so that cases in a loop
    // do not inherit a stage or level. An attack step of 1 reaches full level in one sample.
    static void configure(Envelope& env, int32_t number) {
        env.init(number, kRate);
        env.setAttackStep(1.0);
        env.setDecayCoefficient(kCoefficient);
        env.setSustainLevel(kSustain);
        env.setReleaseCoefficient(kCoefficient);
    }

    static void steps(Envelope& env, int count) {
        for (int i = 0; i < count; ++i) env.stepEnvelope();
    }

    Envelope env1;
    Envelope env2;
};

TEST_F(EnvelopeTest, StartsSilentInReleaseAndStaysSilentUntilStarted) {
    // Never initialised, to show that construction alone already gives a silent envelope.
    Envelope fresh;
    EXPECT_EQ(fresh.stage(), EnvelopeStage::Release);
    EXPECT_EQ(fresh.level(), 0.0);
    EXPECT_EQ(env1.stage(), EnvelopeStage::Release);
    EXPECT_TRUE(env1.holdEnabled());
    EXPECT_FALSE(env2.holdEnabled());
    EXPECT_EQ(env2.number(), Envelope::kEnvelope2);
    steps(env1, 100);
    EXPECT_EQ(env1.level(), 0.0);
    EXPECT_EQ(env1.stage(), EnvelopeStage::Release);
}

TEST_F(EnvelopeTest, InstantAttackReachesFullLevelOnFirstSample) {
    env1.startAttack();
    env2.startAttack();
    env1.stepEnvelope();
    env2.stepEnvelope();
    EXPECT_EQ(env1.level(), 1.0);
    EXPECT_EQ(env2.level(), 1.0);
    // The same step takes the two envelopes to different stages: only Envelope 1 has a hold, so
    // Envelope 2 goes straight to decay.
    EXPECT_EQ(env1.stage(), EnvelopeStage::Hold);
    EXPECT_EQ(env2.stage(), EnvelopeStage::Decay);
}

TEST_F(EnvelopeTest, AttackRisesByItsStepAndClampsAtOne) {
    constexpr int kAttackSamples = 64;  // a step of 1/64 adds up exactly
    env2.setAttackStep(1.0 / kAttackSamples);
    env2.startAttack();
    steps(env2, kAttackSamples - 1);
    // Sixty-three steps of 1/64 are exact in binary, so plain equality holds and the stage must
    // still be attack one sample before the top.
    EXPECT_EQ(env2.level(), (kAttackSamples - 1.0) / kAttackSamples);
    EXPECT_EQ(env2.stage(), EnvelopeStage::Attack);
    env2.stepEnvelope();
    EXPECT_EQ(env2.level(), 1.0);
    EXPECT_EQ(env2.stage(), EnvelopeStage::Decay);

    env2.setAttackStep(0.3);  // overshoots 1 on the fourth sample
    env2.release();
    // 10000 samples are more than 22 time constants, which leaves practically nothing. The attack
    // then passes 0.3, 0.6 and 0.9, and the fourth step would give 1.2.
    steps(env2, 10000);
    env2.startAttack();
    while (env2.stage() == EnvelopeStage::Attack) env2.stepEnvelope();
    EXPECT_EQ(env2.level(), 1.0);
}

TEST_F(EnvelopeTest, Envelope1HoldsFullLevelFor20msAtTheCurrentSampleRate) {
    struct Case {
        double sampleRate;
        int holdSamples;
    } cases[] = {{22050.0, 441}, {44100.0, 882}, {48000.0, 960}, {96000.0, 1920}, {192000.0, 3840}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        configure(env1, Envelope::kEnvelope1);
        // Set after configure, which initialises at 44.1 kHz, so the hold length must follow the
        // later rate: 0.02 s at 48 kHz is 960 samples.
        env1.setSampleRate(c.sampleRate);
        env1.startAttack();
        env1.stepEnvelope();
        ASSERT_EQ(env1.stage(), EnvelopeStage::Hold);
        int atFull = 0;
        // Counts the steps after the one that reached full level. The loop ends with the first
        // decay step, whose level is below 1; the bound of ten hold lengths stops it if the hold
        // never ends.
        for (env1.stepEnvelope(); env1.level() == 1.0 && atFull < 10 * c.holdSamples; env1.stepEnvelope()) ++atFull;
        // Accumulated rounding of the hold position may add one sample.
        EXPECT_GE(atFull, c.holdSamples);
        EXPECT_LE(atFull, c.holdSamples + 1);
        EXPECT_EQ(env1.stage(), EnvelopeStage::Decay);
    }
}

TEST_F(EnvelopeTest, UnusableSampleRateKeepsTheLastHoldLength) {
    for (double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        configure(env1, Envelope::kEnvelope1);
        env1.setSampleRate(bad);
        env1.startAttack();
        // The first step reaches full level, the second moves the hold position once. That one
        // increment shows the length in use: 1/882 for 20 ms at 44.1 kHz, as set before the bad
        // rate.
        steps(env1, 2);
        EXPECT_EQ(env1.holdPosition(), 1.0 / (Envelope::kHoldSeconds * kRate));
    }
}

TEST_F(EnvelopeTest, Envelope2DecaysOnTheSampleAfterFullLevel) {
    env2.startAttack();
    steps(env2, 2);
    EXPECT_LT(env2.level(), 1.0);
    // One decay step takes 1/441 of the distance of 0.5 from the level, giving about 0.99887.
    EXPECT_EQ(env2.level(), 1.0 - (1.0 - kSustain) * kCoefficient);
}

TEST_F(EnvelopeTest, DecayApproachesTheSustainLevelWhileHeld) {
    for (double sustain : {0.0, 0.25, 0.5, 1.0}) {
        SCOPED_TRACE(sustain);
        configure(env2, Envelope::kEnvelope2);
        env2.setSustainLevel(sustain);
        env2.startAttack();
        env2.stepEnvelope();
        double previous = env2.level();
        for (int i = 0; i < 10 * 441; ++i) {
            env2.stepEnvelope();
            // Not strict, because with a sustain level of 1 there is no distance to cover and the
            // level stays put.
            ASSERT_LE(env2.level(), previous);
            ASSERT_GE(env2.level(), sustain);
            previous = env2.level();
        }
        // Reaching the sustain level is no change of stage; decay lasts as long as the note is
        // held.
        EXPECT_EQ(env2.stage(), EnvelopeStage::Decay);
        // Ten time constants leave e^-10 of the distance.
        EXPECT_NEAR(env2.level(), sustain + (1.0 - sustain) * std::exp(-10.0), 1e-5);
    }
}

TEST_F(EnvelopeTest, ReleaseFallsExponentiallyFromTheCurrentLevel) {
    env2.startAttack();
    // One attack sample and 999 of decay leave about 0.55, so the release starts from neither full
    // nor sustain level.
    steps(env2, 1000);
    const double from = env2.level();
    env2.release();
    steps(env2, 5 * 441);
    EXPECT_EQ(env2.stage(), EnvelopeStage::Release);
    EXPECT_NEAR(env2.level(), from * std::exp(-5.0), 1e-4);
    EXPECT_GT(env2.level(), 0.0);
}

TEST_F(EnvelopeTest, OffDropsTheLevelOnTheNextStep) {
    env1.startAttack();
    // Long enough to pass the attack and the hold of 882 samples and to be well into the decay, at
    // about 0.54.
    steps(env1, 2000);
    const double before = env1.level();
    ASSERT_GT(before, 0.0);
    env1.turnOff();
    EXPECT_EQ(env1.stage(), EnvelopeStage::Off);
    // Turning off changes the stage at once but leaves the level to the next step.
    EXPECT_EQ(env1.level(), before);
    env1.stepEnvelope();
    EXPECT_EQ(env1.level(), 0.0);
    steps(env1, 10);
    EXPECT_EQ(env1.level(), 0.0);
    EXPECT_EQ(env1.stage(), EnvelopeStage::Off);
}

// Off only takes effect when the envelope steps: a release or a new attack
// given before that step goes on from the level the envelope had.
TEST_F(EnvelopeTest, ReleaseOrRestartBeforeTheNextStepGoesOnFromTheLevel) {
    constexpr double kReleaseCoefficient = 0.01;
    env1.setReleaseCoefficient(kReleaseCoefficient);
    env1.startAttack();
    steps(env1, 2000);
    const double level1 = env1.level();
    ASSERT_GT(level1, 0.0);
    env1.turnOff();
    env1.release();
    env1.stepEnvelope();
    // A single release step from the old level. Had the off stage taken effect in between, the
    // result would be 0.
    EXPECT_EQ(env1.level(), level1 - level1 * kReleaseCoefficient);

    env2.setAttackStep(0.25);
    env2.startAttack();
    env2.stepEnvelope();
    const double level2 = env2.level();
    // Fatal, because the final check builds on this level: 0.25 plus one more step must give 0.5,
    // not 0.25.
    ASSERT_EQ(level2, 0.25);
    env2.turnOff();
    env2.startAttack();
    env2.stepEnvelope();
    EXPECT_EQ(env2.level(), level2 + 0.25);
}

TEST_F(EnvelopeTest, RestartDuringReleaseRisesFromTheCurrentLevel) {
    constexpr double kStep = 1.0 / 64;
    env2.setAttackStep(kStep);
    env2.startAttack();
    // The attack takes 64 samples and decay the other 136, down to about 0.87. The 300 release
    // samples then leave about 0.44, clearly above zero and below full.
    steps(env2, 200);
    env2.release();
    steps(env2, 300);
    const double current = env2.level();
    ASSERT_GT(current, 0.1);
    env2.startAttack();
    env2.stepEnvelope();
    // The attack adds its step to the level it finds and does not start again from 0, which would
    // make the output jump.
    EXPECT_EQ(env2.level(), current + kStep);
}

TEST_F(EnvelopeTest, LevelThatIsNotANumberNeverLeavesAttack) {
    // Adding this step makes the level not a number. Every ordered comparison with such a value is
    // false, so the level never counts as having reached 1.
    env1.setAttackStep(std::numeric_limits<double>::quiet_NaN());
    env1.startAttack();
    steps(env1, 10000);
    EXPECT_TRUE(std::isnan(env1.level()));
    EXPECT_EQ(env1.stage(), EnvelopeStage::Attack);
    // Only an outside change moves it on.
    env1.turnOff();
    // The off stage sets the level to 0 outright. Scaling it down would not help, as a multiple of
    // not-a-number remains one.
    env1.stepEnvelope();
    EXPECT_EQ(env1.level(), 0.0);
}

}  // namespace
}  // namespace vortan
