// Pitch, grain and formant behaviour of the Vortan oscillator.
#include "engine/VortanOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vortan {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 44100.0;
// Linear interpolation in the 8192-per-cycle table stays well inside this.
constexpr double kShapeTolerance = 1e-6;

// The tables are static, so one set serves all tests in the suite and outlives the local
// oscillators that are given its address. The tests only read it after the build.
class VortanOscillatorTest : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite. Both the wired oscillators
    // and expectedStep depend on the filled tables.
    static void SetUpTestSuite() { tables.buildTables(); }

    static VortanOscillator wired(bool withFormant, double sampleRate = kRate) {
        VortanOscillator osc;
        osc.wire(&tables, withFormant);
        osc.setSampleRate(sampleRate);
        return osc;
    }

    // Returns the fraction of a period that one sample covers, with cents counted from key 0. For
    // 6900 cents at 44100 Hz that is 440 / 44100, about 0.009977. Callers compare it with
    // EXPECT_EQ, so even a different order of the multiplication and division here could change
    // the last bit and fail them.
    static double expectedStep(int cents, double sampleRate = kRate) {
        return tables.ratioUp[cents] * VortanOscillator::kKeyZeroFrequency / sampleRate;
    }

    static EngineTables tables;
};
EngineTables VortanOscillatorTest::tables;

TEST_F(VortanOscillatorTest, PitchIsLimitedAndTruncatedToWholeCents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases bound the rounding allowance from both sides. 100 * (29 * 0.01) misses 29 by a
    // rounding error and must give 2900, while 60.0099 is 6000.99 cents and must still give 6000.
    // An allowance of a hundredth of a cent or more would therefore be too large.
    struct Case {
        const char* name;
        double pitch;
        double sampleRate;
        int cents;
    } cases[] = {
        {"A440", 69, kRate, 6900},
        // What the Pitch source at +100 % hands over for keys 29 and 58: a
        // hair below the whole semitone, which plain truncation turns into
        // one cent flat.
        {"key 29 through the Pitch source", 100 * (29 * 0.01), kRate, 2900},
        {"key 58 through the Pitch source", 100 * (58 * 0.01), kRate, 5800},
        {"fraction of a cent is dropped", 60.009, kRate, 6000},
        {"just below a cent", 60.0099, kRate, 6000},
        {"negative plays key 0", -5, kRate, 0},
        {"not a number plays key 0", nan, kRate, 0},
        {"top pitch", 100, kRate, 10000},
        {"above the top plays the top", 150, kRate, 10000},
        {"other sample rate", 69, 48000, 6900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VortanOscillator osc = wired(true, c.sampleRate);
        // With all three pitches equal, the intervals above the pitch are zero and the case turns
        // on the pitch alone. The step is read after this call because it is the call that takes
        // up the pitch.
        osc.stepVortan(c.pitch, c.pitch, c.pitch);
        EXPECT_EQ(osc.phaseStep(), expectedStep(c.cents, c.sampleRate));
    }
    // These checks tie the helper to known frequencies. Without them, a wrongly scaled table could
    // satisfy the exact comparisons above, since both sides use it. Multiplying by kRate turns the
    // step back into hertz.
    EXPECT_NEAR(expectedStep(6900) * kRate, 440.0, 1e-6);
    EXPECT_NEAR(expectedStep(0) * kRate, 8.175798916, 1e-12);
    EXPECT_NEAR(expectedStep(2900) * kRate, 8.175798916 * std::pow(2.0, 29 / 12.0), 1e-9);
}

// A pitch that moves keeps the steps of its whole cents while it stays
// within them, and takes those of the new cents the moment the pitch, or the
// spectrum or formant interval above it, crosses into another. After the walk
// a restart and one step at its last pitches must give exactly what a fresh
// oscillator gives there: the phases start from the three steps.
TEST_F(VortanOscillatorTest, MovingPitchesTakeTheStepsOfTheirWholeCents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Pitches {
        double pitch, spectrum, formant;
    };
    struct Case {
        const char* name;
        // Only the last entry is compared with the fresh oscillator. The earlier ones leave behind
        // steps that the last one must keep or replace.
        std::vector<Pitches> walk;
        int cents;  // of the last pitch
    } cases[] = {
        {"within a cent", {{60.001, 72.001, 84.001}, {60.0045, 72.0045, 84.0045}, {60.0089, 72.0089, 84.0089}}, 6000},
        {"up across a cent", {{60.008, 72, 84}, {60.0101, 72, 84}}, 6001},
        {"down across a cent", {{60.003, 72, 84}, {59.9995, 72, 84}}, 5999},
        {"back to the first cent", {{60.005, 72, 84}, {60.015, 72, 84}, {60.002, 72, 84}}, 6000},
        // 72.005 - 60.004 is 12.001 semitones, 72.005 - 60.006 is 11.999.
        {"pitch within its cent, spectrum interval across one", {{60.004, 72.005, 84}, {60.006, 72.005, 84}}, 6000},
        {"pitch within its cent, formant interval across one", {{60.004, 72, 84.005}, {60.006, 72, 84.005}}, 6000},
        {"spectrum alone moves across a cent", {{50, 70.004, 84}, {50, 70.0101, 84}}, 5000},
        {"formant alone moves within a cent", {{50, 70, 80.001}, {50, 70, 80.0099}}, 5000},
        {"from below zero to a pitch in cent 0", {{-3, 10, 20}, {0.004, 10, 20}}, 0},
        {"from a non-number to a pitch in cent 0", {{nan, nan, nan}, {0.005, 0.007, 0.009}}, 0},
        {"limits moving with the pitch", {{99.995, 104.999, 106}, {100.5, 104.5, 110}}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VortanOscillator walked = wired(true);
        for (const Pitches& p : c.walk) walked.stepVortan(p.pitch, p.spectrum, p.formant);
        const Pitches last = c.walk.back();
        // This shows the step of the pitch only. The spectrum and formant steps are checked
        // indirectly, through the grain and formant outputs below.
        EXPECT_EQ(walked.phaseStep(), expectedStep(c.cents));
        VortanOscillator fresh = wired(true);
        // Both are restarted because a new oscillator does not begin at phase 0. From a common
        // start, any difference in the outputs must come from the steps.
        walked.restart();
        fresh.restart();
        for (int n = 0; n < 3; ++n) {
            walked.stepVortan(last.pitch, last.spectrum, last.formant);
            fresh.stepVortan(last.pitch, last.spectrum, last.formant);
            EXPECT_EQ(walked.phase(), fresh.phase()) << "sample " << n;
            EXPECT_EQ(walked.grainOutput(), fresh.grainOutput()) << "sample " << n;
            EXPECT_EQ(walked.formantOutput(), fresh.formantOutput()) << "sample " << n;
        }
    }
}

// The steps depend on the rate: a new rate takes effect at the next step even
// though no pitch moved.
TEST_F(VortanOscillatorTest, ANewSampleRateTakesEffectWithoutAPitchChange) {
    VortanOscillator osc = wired(true);
    osc.stepVortan(69, 69, 69);
    ASSERT_EQ(osc.phaseStep(), expectedStep(6900));
    // The pitch stays at 69 throughout, so steps kept merely because the pitch is unchanged would
    // fail here. The last rate returns to the initial one, which must also be taken up anew.
    for (double rate : {48000.0, 96000.0, 44100.0}) {
        osc.setSampleRate(rate);
        osc.stepVortan(69, 69, 69);
        EXPECT_EQ(osc.phaseStep(), expectedStep(6900, rate)) << rate;
    }
}

TEST_F(VortanOscillatorTest, PeriodsPerSecondMatchThePitch) {
    struct Case {
        double pitch;
        double sampleRate;
        double frequency;
    } cases[] = {
        {69, kRate, 440.0},
        {57, kRate, 220.0},
        {69, 96000, 440.0},
        {-5, kRate, 8.175798916},
        {100, kRate, 2637.0205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        VortanOscillator osc = wired(false, c.sampleRate);
        // Starts the count at a period boundary, so that previous begins at 0.
        osc.restart();
        int periods = 0;
        double previous = osc.phase();
        // As many samples as the rate make one second, so the number of periods is the frequency
        // in hertz.
        for (int n = 0; n < static_cast<int>(c.sampleRate); ++n) {
            osc.stepVortan(c.pitch, c.pitch, 0);
            // The phase falls only when it wraps into a new period. This needs steps well below 1;
            // the largest here is 2637 / 44100, about 0.06.
            if (osc.phase() < previous) ++periods;
            previous = osc.phase();
        }
        // The unfinished period at the end is not counted, hence the tolerance of one: 8.18 Hz
        // gives 8 wraps.
        EXPECT_NEAR(periods, c.frequency, 1.0);
    }
}

// Reference shape against the fundamental phase: the grain is a raised cosine
// lasting 1/spectrumRatio of the period, the formant the grain times a sine at
// formantRatio times the fundamental, starting at phase 0 with each period.
TEST_F(VortanOscillatorTest, GrainAndFormantFollowTheirPitchesWithinEachPeriod) {
    struct Case {
        const char* name;
        double pitch, spectrum, formant;
        // Both are frequency ratios to the pitch, 2^(semitones / 12): 57 to 69 gives 2, and 57 to
        // 81 gives 4.
        double spectrumRatio, formantRatio;
    } cases[] = {
        {"grain fills the period: 440 Hz sine around 0.5", 69, 69, 69, 1, 1},
        {"grain of 1/440 s in each 220 Hz period", 57, 69, 57, 2, 1},
        {"grain of a quarter period", 57, 81, 57, 4, 1},
        {"formant an octave up: two sine cycles per grain", 57, 57, 69, 1, 2},
        {"formant muted after a short grain", 57, 69, 81, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VortanOscillator osc = wired(true);
        osc.restart();
        double lowest = 1, highest = 0;
        int silent = 0;
        // At 220 Hz this is 9.98 periods and at 440 Hz 19.95. Being close to whole periods keeps
        // the silent share within the 1 % allowed below.
        const int samples = 2000;
        for (int n = 0; n < samples; ++n) {
            osc.stepVortan(c.pitch, c.spectrum, c.formant);
            // Read after the step, because the outputs belong to the phase the step has just
            // reached.
            const double phase = osc.phase();
            // The cap holds a finished grain at its end, where the cosine is 1 and the grain 0.
            // With ratio 2, phase 0.25 gives 0.5, the peak, and phase 0.6 gives 1, silence.
            const double grainPhase = std::min(phase * c.spectrumRatio, 1.0);
            const double grain = (1 - std::cos(kTwoPi * grainPhase)) / 2;
            // The sine runs on the uncapped phase; it is the grain at 0 that mutes it for the rest
            // of the period.
            const double formant = grain * std::sin(kTwoPi * phase * c.formantRatio);
            ASSERT_NEAR(osc.grainOutput(), grain, kShapeTolerance) << "sample " << n;
            ASSERT_NEAR(osc.formantOutput(), formant, kShapeTolerance) << "sample " << n;
            lowest = std::min(lowest, osc.grainOutput());
            highest = std::max(highest, osc.grainOutput());
            if (grainPhase >= 1) ++silent;
        }
        EXPECT_NEAR(lowest, 0.0, 1e-3);
        // The quarter-period grain advances 880 / 44100, about 0.02, per sample, so some sample
        // lies within 0.01 of the peak and reaches at least 0.99902. Higher pitches or ratios
        // would need a wider tolerance.
        EXPECT_NEAR(highest, 1.0, 1e-3);
        // Ratio 2 leaves half of each period silent, 1000 of 2000 samples, and ratio 4 leaves
        // 1500. Ratio 1 leaves none, as the phase stays below 1.
        EXPECT_NEAR(silent, samples * (1 - 1 / c.spectrumRatio), samples * 0.01);
    }
}

TEST_F(VortanOscillatorTest, SpectrumAndFormantOutsideTheirRangesActAsTheLimit) {
    struct Case {
        const char* name;
        double pitch, spectrum, formant;
        // The in-range pitches that must sound the same. The lower limit for spectrum and formant
        // is the pitch after its own limiting: with pitch 120, formant 90 becomes 100, not 120.
        double samePitch, sameSpectrum, sameFormant;
    } cases[] = {
        {"spectrum below the pitch", 60, 50, 72, 60, 60, 72},
        {"spectrum above 105", 60, 130, 72, 60, 105, 72},
        {"formant below the pitch", 60, 66, 40, 60, 66, 60},
        {"formant above 105", 60, 66, 200, 60, 66, 105},
        {"negative pitch, spectrum and formant", -10, -20, -30, 0, 0, 0},
        {"pitch above 100", 120, 110, 90, 100, 105, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VortanOscillator outside = wired(true);
        VortanOscillator limit = wired(true);
        // At key 0 a period lasts about 5394 samples. A new oscillator starts halfway through, so
        // 3000 samples still reach the wrap into the next period.
        for (int n = 0; n < 3000; ++n) {
            outside.stepVortan(c.pitch, c.spectrum, c.formant);
            limit.stepVortan(c.samePitch, c.sameSpectrum, c.sameFormant);
            ASSERT_EQ(outside.grainOutput(), limit.grainOutput()) << "sample " << n;
            ASSERT_EQ(outside.formantOutput(), limit.formantOutput()) << "sample " << n;
        }
    }
}

TEST_F(VortanOscillatorTest, SecondOscillatorGivesNoFormant) {
    VortanOscillator second = wired(false);
    VortanOscillator first = wired(true);
    double firstFormantPeak = 0;
    for (int n = 0; n < 2000; ++n) {
        second.stepVortan(57, 64, 81);
        first.stepVortan(57, 64, 81);
        ASSERT_EQ(second.formantOutput(), 0.0);
        // Leaving out the formant must not alter the grain, down to the last bit.
        ASSERT_EQ(second.grainOutput(), first.grainOutput());
        firstFormantPeak = std::max(firstFormantPeak, std::abs(first.formantOutput()));
    }
    // Shows that these pitches do produce a formant, so the zeros above come from the wiring and
    // not from the choice of pitches.
    EXPECT_GT(firstFormantPeak, 0.5);
}

TEST_F(VortanOscillatorTest, RestartAndResetBeginANewGrain) {
    struct Case {
        const char* name;
        void (VortanOscillator::*operation)();
    } cases[] = {{"restart", &VortanOscillator::restart}, {"reset", &VortanOscillator::reset}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VortanOscillator osc = wired(true);
        // A newly built oscillator starts halfway through its first grain.
        osc.stepVortan(57, 57, 69);
        EXPECT_GT(osc.grainOutput(), 0.99);
        // Together with the step above, 322 steps cover about 1.61 periods. That leaves the phase
        // clearly away from 0, so the check after the operation cannot pass by chance.
        for (int n = 0; n < 321; ++n) osc.stepVortan(57, 57, 69);
        (osc.*c.operation)();
        EXPECT_EQ(osc.phase(), 0.0);
        osc.stepVortan(57, 57, 69);
        const double step = expectedStep(5700);
        EXPECT_EQ(osc.phase(), step);
        EXPECT_NEAR(osc.grainOutput(), (1 - std::cos(kTwoPi * step)) / 2, kShapeTolerance);
        // The formant lies 12 semitones above the pitch, so its sine runs at twice the
        // fundamental, hence 2 * step.
        EXPECT_NEAR(osc.formantOutput(), osc.grainOutput() * std::sin(kTwoPi * 2 * step),
                    kShapeTolerance);
    }
}

// The highest pitches at an unusable host rate must neither leave the sine
// table nor produce non-numbers.
TEST_F(VortanOscillatorTest, OutputsStayInRangeAtAnyHostSampleRate) {
    // Zero, negative and NaN rates give no meaningful step. At 1000 Hz key 100 would advance about
    // 2.64 periods per sample, more than a single subtraction of 1 could wrap.
    const double rates[] = {0, -44100, 1000, std::numeric_limits<double>::quiet_NaN(), 192000};
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        VortanOscillator osc = wired(true, rate);
        for (int n = 0; n < 5000; ++n) {
            osc.stepVortan(100, 105, 105);
            // A NaN fails every ordered comparison, so these range checks also catch non-numbers.
            ASSERT_GE(osc.grainOutput(), 0.0);
            ASSERT_LE(osc.grainOutput(), 1.0);
            ASSERT_GE(osc.formantOutput(), -1.0);
            ASSERT_LE(osc.formantOutput(), 1.0);
            ASSERT_GE(osc.phase(), 0.0);
            ASSERT_LT(osc.phase(), 1.0);
        }
    }
}

}  // namespace
}  // namespace vortan
