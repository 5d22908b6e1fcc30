// LFO behaviour: waveforms over a period, fade-in, output smoother, the modes
// on a note start, and safety against out-of-range waveforms, modes and phases.
#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/EngineTables.h"
#include "engine/Random.h"

namespace vortan {
namespace {

// The fixed seed makes the drawn values the same on each run.
constexpr uint32_t kSeed = 12345;
constexpr int kPeriod = 64;  // a phase step of 1/64 adds up exactly
constexpr double kStep = 1.0 / kPeriod;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const EngineTables& sharedTables() {
    static const EngineTables tables = [] {
        EngineTables t;
        t.buildTables();
        return t;
    }();
    return tables;
}

// The setters take plain integers, which is what lets other tests pass values that no enumerator
// has.
int32_t number(LfoWaveform w) { return static_cast<int32_t>(w); }
int32_t number(LfoMode m) { return static_cast<int32_t>(m); }

// One LFO at full depth from its first sample; twin replays the draws the LFO
// makes from random, so drawn values can be predicted.
class LfoTest : public ::testing::Test {
protected:
    // Equal seeds keep both generators in step only as long as twin makes the same draws in the
    // same order and with the same ranges as the LFO does.
    void SetUp() override {
        random.seed(kSeed);
        twin.seed(kSeed);
        prepare(lfo, nullptr);
    }

    // Tests also call this between cases to start again from phase 0. A fade step of 1 opens the
    // fade on the first sample, so value() shows the bare waveform.
    void prepare(Lfo& l, const Lfo* master) {
        l.wire(&sharedTables(), &random, master);
        l.init();
        l.setFadeStep(1.0);
        l.setPhaseStep(kStep);
    }

    static void steps(Lfo& l, int count) {
        for (int i = 0; i < count; ++i) l.stepLfo();
    }

    Random random;
    Random twin;
    Lfo lfo;
};

TEST_F(LfoTest, InitialStateIsSilentRampWithANonMasterMode) {
    Lfo fresh;
    fresh.wire(&sharedTables(), &random, nullptr);
    EXPECT_EQ(fresh.waveform(), number(LfoWaveform::Ramp));
    EXPECT_NE(fresh.mode(), number(LfoMode::Master));
    // A clock that starts at 1 is already due, which fits the Wander test, where the first targets
    // are drawn on the very first sample.
    EXPECT_EQ(fresh.wanderClock(), 1.0);
    // No fade step yet: the fade gain stays 0 and so does the output.
    fresh.setPhaseStep(kStep);
    steps(fresh, 100);
    EXPECT_EQ(fresh.value(), 0.0);
    EXPECT_EQ(fresh.output(), 0.0);
    // The phase advances even while the fade keeps the output silent.
    EXPECT_GT(fresh.phase(), 0.0);
}

TEST_F(LfoTest, WaveformsOverTwoPeriods) {
    struct Case {
        LfoWaveform waveform;
        // Ramp and Sine use the phase before the step, Square the phase after it. Square therefore
        // turns to +1 at k = 31, where the advanced phase is 32/64. At k = 63 it is still +1, so
        // the sign is taken before the wrap to 0.
        std::function<double(int)> expected;  // value at sample k of a period
        double tolerance;
    } cases[] = {
        // From -1 up to just below +1, the phase taken before it advances.
        {LfoWaveform::Ramp, [](int k) { return 2.0 * k / kPeriod - 1.0; }, 0.0},
        // The sign comes from the advanced phase: -1 while it is below one half.
        {LfoWaveform::Square, [](int k) { return k + 1 < kPeriod / 2 ? -1.0 : 1.0; }, 0.0},
        {LfoWaveform::Sine, [](int k) { return std::sin(kTwoPi * k / kPeriod); }, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(number(c.waveform));
        prepare(lfo, nullptr);
        lfo.setWaveform(number(c.waveform));
        // The second period shows that the wrap loses nothing: with an exact step, Ramp and Square
        // must repeat with zero tolerance.
        for (int n = 0; n < 2 * kPeriod; ++n) {
            lfo.stepLfo();
            ASSERT_NEAR(lfo.value(), c.expected(n % kPeriod), c.tolerance) << "sample " << n;
            ASSERT_GE(lfo.phase(), 0.0);
            ASSERT_LT(lfo.phase(), 1.0);
        }
    }
}

TEST_F(LfoTest, SampleAndHoldDrawsOnEachWrapAndHoldsUntilTheNext) {
    constexpr int kHoldPeriod = 4;
    lfo.setPhaseStep(1.0 / kHoldPeriod);
    lfo.setWaveform(number(LfoWaveform::SampHold));
    // With a step of 1/4 the phase wraps on the fourth sample. These three samples come before it,
    // and the loop below starts on the sample that makes the first draw.
    for (int k = 1; k < kHoldPeriod; ++k) {
        lfo.stepLfo();
        EXPECT_EQ(lfo.value(), 0.0) << "no draw before the first wrap";
    }
    for (int period = 0; period < 5; ++period) {
        const double drawn = twin.uniform(-1.0, 1.0);
        for (int k = 0; k < kHoldPeriod; ++k) {
            lfo.stepLfo();
            ASSERT_EQ(lfo.value(), drawn) << "period " << period << " sample " << k;
        }
    }
}

TEST_F(LfoTest, SampleAndHoldStepsGrowWithTheFade) {
    lfo.setPhaseStep(1.0);  // draws on every sample
    // The fade takes about ten samples, so twenty cover the silent part, the rise and full depth.
    lfo.setFadeStep(0.1);
    lfo.setWaveform(number(LfoWaveform::SampHold));
    for (int n = 0; n < 20; ++n) {
        lfo.stepLfo();
        ASSERT_EQ(lfo.value(), twin.uniform(-1.0, 1.0) * lfo.fadeGain()) << "sample " << n;
    }
}

TEST_F(LfoTest, WanderDrawsItsFirstTargetsOnTheFirstSampleAndFollowsThem) {
    lfo.setWaveform(number(LfoWaveform::Wander));
    lfo.stepLfo();
    // The speed target is drawn before the depth target. Swapping the two would give both other
    // values, since each draw uses up one number of the sequence.
    const double speedTarget = twin.uniform(0.71, 1.44);
    const double depthTarget = twin.uniform(0.2, 1.0);
    EXPECT_EQ(lfo.wanderSpeedTarget(), speedTarget);
    EXPECT_EQ(lfo.wanderDepthTarget(), depthTarget);
    // Speed and depth start from 0 and take their first small step.
    EXPECT_DOUBLE_EQ(lfo.wanderSpeed(), speedTarget * 0.00004);
    EXPECT_DOUBLE_EQ(lfo.wanderDepth(), depthTarget * 0.00004);
    // The sine is read at phase 0, before the phase moves, so the first value is 0 whatever the
    // depth is.
    EXPECT_EQ(lfo.value(), 0.0);
    // The wander speed scales the phase step, so the phase barely moves at first.
    EXPECT_DOUBLE_EQ(lfo.phase(), kStep * lfo.wanderSpeed());

    // The targets hold for about 50000 samples.
    steps(lfo, 49900);
    EXPECT_EQ(lfo.wanderSpeedTarget(), speedTarget);
    EXPECT_EQ(lfo.wanderDepthTarget(), depthTarget);
    // After two time constants of 25000 samples: 1 - e^-2 of the way.
    EXPECT_NEAR(lfo.wanderDepth(), depthTarget * (1.0 - std::exp(-2.0)), 1e-3);
    EXPECT_LE(std::fabs(lfo.value()), lfo.wanderDepth());
    steps(lfo, 200);
    EXPECT_EQ(lfo.wanderSpeedTarget(), twin.uniform(0.71, 1.44));
    EXPECT_EQ(lfo.wanderDepthTarget(), twin.uniform(0.2, 1.0));
}

TEST_F(LfoTest, FadeIsSilentForTheFirst30PercentThenRisesLinearly) {
    constexpr int kFadeSamples = 1000;
    lfo.setFadeStep(1.0 / kFadeSamples);
    lfo.setPhaseStep(0.0);  // Ramp at phase 0: a constant -1
    for (int n = 1; n <= kFadeSamples; ++n) {
        lfo.stepLfo();
        if (n <= 3 * kFadeSamples / 10) {
            ASSERT_EQ(lfo.value(), 0.0) << "sample " << n;
        }
        // The gain here is (0.65 - 0.3) / 0.7 = 0.5, and the waveform is a constant -1.
        if (n == 650) {
            EXPECT_NEAR(lfo.value(), -0.5, 1e-6);
        }
    }
    // A thousand rounded steps of 1/1000 may add up to slightly less than 1. One more sample
    // reaches the clamp, so the comparison with -1 can be exact.
    steps(lfo, 1);
    EXPECT_EQ(lfo.value(), -1.0);
}

TEST_F(LfoTest, FadeGainUsesSinglePrecisionShares) {
    const double silent = static_cast<double>(0.3f);
    const double rise = static_cast<double>(0.7f);
    struct Case {
        double fadeStep;
        double gain;  // after one sample
    } cases[] = {{0.29, 0.0}, {0.3, 0.0}, {0.65, (0.65 - silent) / rise}, {1.0, 1.0}, {3.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeStep);
        prepare(lfo, nullptr);
        lfo.setFadeStep(c.fadeStep);
        lfo.stepLfo();
        EXPECT_EQ(lfo.fadeGain(), c.gain);
    }
}

TEST_F(LfoTest, OutputSmootherUsesSinglePrecisionConstants) {
    lfo.setPhaseStep(0.0);  // constant -1
    lfo.stepLfo();
    // The smoother starts from 0 and covers a share of 0.002f per sample. The float constant
    // matters here, because the comparison is exact.
    EXPECT_EQ(lfo.output(), -1.0 * static_cast<double>(0.002f));
    // Time constant of 500 samples.
    steps(lfo, 499);
    EXPECT_NEAR(lfo.output(), -(1.0 - std::exp(-1.0)), 1e-3);
}

TEST_F(LfoTest, StartRestartsTheFadeAndTheOutputGlidesTowardsZero) {
    lfo.setFadeStep(0.01);
    lfo.setPhaseStep(0.0);
    steps(lfo, 2000);
    ASSERT_EQ(lfo.value(), -1.0);
    const double before = lfo.output();
    lfo.startLfo(false, 0.0);
    EXPECT_EQ(lfo.fadePosition(), 0.0);
    lfo.stepLfo();
    EXPECT_EQ(lfo.value(), 0.0);
    // The restart sets the fade back but leaves the smoothed output alone. The value drops to 0 at
    // once, while the output only decays by 0.998f per sample, so a new note causes no jump.
    EXPECT_EQ(lfo.output(), before * static_cast<double>(0.998f));
}

TEST_F(LfoTest, StartSetsThePhaseByMode) {
    constexpr double kStartPhase = 0.5;
    // The three possible phases, 0, 0.375 and 0.5, all differ, so a mode that takes the wrong one
    // is caught.
    constexpr double kOldestPhase = 0.375;
    struct Case {
        int32_t mode;
        bool isOldestHeld;
        bool random;     // phase is a fresh draw
        double phase;    // otherwise the phase after the start
    } cases[] = {
        {number(LfoMode::SyncToNote), false, false, 0.0},
        {number(LfoMode::SyncToFirst), true, false, 0.0},
        {number(LfoMode::SyncToFirst), false, false, kOldestPhase},
        {number(LfoMode::Master), false, false, kStartPhase},
        {number(LfoMode::Random), false, true, 0.0},
        // Unknown modes start like "Sync. To Note".
        {4, false, false, 0.0},
        {-1, false, false, 0.0},
        {1 << 30, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prepare(lfo, nullptr);
        steps(lfo, kPeriod / 2);
        // 32 steps of 1/64 add up to exactly 0.5. They run with Ramp, which draws nothing, so twin
        // stays in step for the Random case.
        ASSERT_EQ(lfo.phase(), kStartPhase);
        lfo.setMode(c.mode);
        lfo.startLfo(c.isOldestHeld, kOldestPhase);
        EXPECT_EQ(lfo.fadePosition(), 0.0);
        if (c.random) {
            // The raw number is divided by its maximum, so the phase can be exactly 1. That is why
            // the upper bound below is inclusive, unlike the one for a running phase.
            const double expected = static_cast<double>(twin.next()) / Random::kMax;
            EXPECT_EQ(lfo.phase(), expected);
            EXPECT_GE(lfo.phase(), 0.0);
            EXPECT_LE(lfo.phase(), 1.0);
        } else {
            EXPECT_EQ(lfo.phase(), c.phase);
        }
    }
}

TEST_F(LfoTest, SyncToFirstMovesInStepWithTheOldestVoice) {
    Lfo oldest;
    prepare(oldest, nullptr);
    oldest.setWaveform(number(LfoWaveform::Sine));
    // The phase taken over is 21/64, away from 0 and from the quarter points. The three periods
    // that follow include wraps, which both LFOs must make on the same sample.
    steps(oldest, 21);
    lfo.setWaveform(number(LfoWaveform::Sine));
    lfo.setMode(number(LfoMode::SyncToFirst));
    lfo.startLfo(false, oldest.phase());
    for (int n = 0; n < 3 * kPeriod; ++n) {
        oldest.stepLfo();
        lfo.stepLfo();
        ASSERT_EQ(lfo.phase(), oldest.phase()) << "sample " << n;
        ASSERT_EQ(lfo.value(), oldest.value()) << "sample " << n;
    }
}

TEST_F(LfoTest, MasterModeFollowsTheMastersValueWithItsOwnFade) {
    Lfo master;
    prepare(master, nullptr);  // Ramp
    prepare(lfo, &master);
    lfo.setWaveform(number(LfoWaveform::Square));
    lfo.setMode(number(LfoMode::Master));
    lfo.setFadeStep(0.1);
    const double ownPhase = lfo.phase();
    for (int n = 0; n < 2 * kPeriod; ++n) {
        // The master steps first, so the follower reads the value of the same sample. In the other
        // order it would lag one sample behind.
        master.stepLfo();
        lfo.stepLfo();
        ASSERT_EQ(lfo.value(), master.value() * lfo.fadeGain()) << "sample " << n;
    }
    EXPECT_EQ(lfo.fadeGain(), 1.0);
    // While it follows, the LFO uses neither its own Square waveform nor its own phase.
    EXPECT_EQ(lfo.phase(), ownPhase);
}

TEST_F(LfoTest, MasterModeWithoutAMasterRunsItsOwnWaveform) {
    // The master pointer is null here, so the LFO has to fall back to its own Ramp instead of
    // reading through it.
    lfo.setMode(number(LfoMode::Master));
    for (int n = 0; n < kPeriod; ++n) {
        lfo.stepLfo();
        ASSERT_EQ(lfo.value(), 2.0 * n / kPeriod - 1.0);
    }
}

TEST_F(LfoTest, UnknownWaveformKeepsThePreviousValue) {
    for (int32_t waveform : {5, -1, 1 << 30}) {
        SCOPED_TRACE(waveform);
        prepare(lfo, nullptr);
        // The tenth Ramp value is 2 * 9 / 64 - 1 = -0.71875. It is not 0, so a value that is held
        // cannot be confused with one that was reset.
        steps(lfo, 10);
        const double previous = lfo.value();
        const double phase = lfo.phase();
        lfo.setWaveform(waveform);
        steps(lfo, 100);
        EXPECT_EQ(lfo.value(), previous);
        EXPECT_EQ(lfo.phase(), phase);
    }
}

TEST_F(LfoTest, SineReadsStayInsideTheTableForAnyPhase) {
    struct Case {
        double phase;  // handed over through "Sync. To First"
        double value;  // first sine value
    } cases[] = {{-0.25, -1.0}, {7.25, 1.0}, {1e9 + 0.75, -1.0}, {kNaN, 0.0}, {kInfinity, 0.0}, {-kInfinity, 0.0}};
    for (LfoWaveform waveform : {LfoWaveform::Sine, LfoWaveform::Wander}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.phase);
            prepare(lfo, nullptr);
            lfo.setWaveform(number(waveform));
            lfo.setMode(number(LfoMode::SyncToFirst));
            lfo.startLfo(false, c.phase);
            lfo.stepLfo();
            // After one sample the Wander depth is at least 0.2 * 0.00004 = 0.000008. That is
            // small but well above the tolerance of 1e-9, so a wrong sign or a missing value still
            // fails.
            const double depth = waveform == LfoWaveform::Wander ? lfo.wanderDepth() : 1.0;
            EXPECT_NEAR(lfo.value(), c.value * depth, 1e-9);
        }
    }
    // A step far beyond one period per sample (an extreme rate).
    prepare(lfo, nullptr);
    lfo.setWaveform(number(LfoWaveform::Sine));
    // Taking off 1 per sample would not be enough here: the phase would still grow by 0.7 each
    // time and leave the table.
    lfo.setPhaseStep(1.7);
    for (int n = 0; n < 1000; ++n) {
        lfo.stepLfo();
        ASSERT_LE(std::fabs(lfo.value()), 1.0) << "sample " << n;
    }
}

// The steps a copy of lfo takes, at most steps, before its first draw: the
// copy steps with a generator of its own, watched for a change.
int stepsBeforeFirstDraw(const Lfo& lfo, const Lfo* master, int steps) {
    Random generator;
    Lfo copy = lfo;
    copy.wire(&sharedTables(), &generator, master);
    for (int n = 0; n < steps; ++n) {
        const Random before = generator;
        copy.stepLfo();
        if (std::memcmp(&before, &generator, sizeof generator) != 0) return n;
    }
    return steps;
}

// drawFreeSteps() must name exactly the steps before the first draw, for
// every state along the way: right after a draw, just before the next, and
// where the rounding of the repeated additions decides whether a sum reaches
// the wrap.
TEST_F(LfoTest, DrawFreeStepsEndJustBeforeTheFirstDraw) {
    constexpr double kBelowOne = 1.0 - 0x1p-53;  // the largest double below 1
    struct Case {
        const char* name;
        LfoWaveform waveform;
        LfoMode mode;
        double phaseStep;
        double startPhase;  // handed over through "Sync. To First"
        int warmUp;         // steps before the checked ones
    } cases[] = {
        {"sample and hold, steps adding up exactly", LfoWaveform::SampHold, LfoMode::SyncToNote, kStep, 0, 0},
        {"sample and hold, steps of 0.1 that round", LfoWaveform::SampHold, LfoMode::SyncToFirst, 0.1, 0.3, 0},
        {"sample and hold, a slow rate", LfoWaveform::SampHold, LfoMode::SyncToFirst, 0.00123, 0.95, 0},
        {"sample and hold, a step rounded away below 1", LfoWaveform::SampHold, LfoMode::SyncToFirst, 1e-17,
         kBelowOne, 0},
        {"sample and hold, a step rounded up to 1", LfoWaveform::SampHold, LfoMode::SyncToFirst, 0x1p-54, kBelowOne,
         0},
        {"sample and hold past the wrap every sample", LfoWaveform::SampHold, LfoMode::SyncToNote, 1.7, 0, 0},
        {"sample and hold backwards from beyond 1", LfoWaveform::SampHold, LfoMode::SyncToFirst, -0.002, 5.25, 0},
        {"sample and hold backwards below 0", LfoWaveform::SampHold, LfoMode::SyncToFirst, -0.002, -0.4, 0},
        {"sample and hold from a non-number phase", LfoWaveform::SampHold, LfoMode::SyncToFirst, 0.01, kNaN, 0},
        {"sample and hold at an infinite rate", LfoWaveform::SampHold, LfoMode::SyncToNote, kInfinity, 0, 0},
        {"sample and hold at a non-number rate", LfoWaveform::SampHold, LfoMode::SyncToNote, kNaN, 0, 0},
        {"sample and hold following its master", LfoWaveform::SampHold, LfoMode::Master, 0.3, 0, 0},
        {"wander from its first sample", LfoWaveform::Wander, LfoMode::SyncToNote, kStep, 0, 0},
        {"wander near its clock's wrap", LfoWaveform::Wander, LfoMode::SyncToNote, kStep, 0, 49900},
        {"wander following its master", LfoWaveform::Wander, LfoMode::Master, kStep, 0, 0},
        {"sine", LfoWaveform::Sine, LfoMode::SyncToNote, 0.3, 0, 0},
    };
    Lfo master;
    prepare(master, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(lfo, &master);
        lfo.setPhaseStep(c.phaseStep);
        lfo.setWaveform(number(c.waveform));
        lfo.setMode(number(c.mode));
        lfo.startLfo(false, c.startPhase);
        steps(lfo, c.warmUp);
        for (int n = 0; n < 300; ++n) {
            for (int frames : {0, 1, 2, 17, 64})
                ASSERT_EQ(lfo.drawFreeSteps(frames), stepsBeforeFirstDraw(lfo, &master, frames))
                    << frames << " frames after " << n << " samples";
            lfo.stepLfo();
        }
    }
}

}  // namespace
}  // namespace vortan
