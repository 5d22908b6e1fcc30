// Delay, slew limiting, feedback and reset of the Phazor comb.
#include "engine/Phazor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vortan {
namespace {

constexpr double kRate = 44100.0;

class PhazorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tables.buildTables(); }

    // The line sits on the heap, where reads past it are caught by the
    // address sanitizer.
    std::unique_ptr<Phazor> wired(double sampleRate = kRate) {
        lines_.push_back(std::make_unique<double[]>(Phazor::kLineSize));
        auto phazor = std::make_unique<Phazor>();
        phazor->wire(&tables, lines_.back().get());
        phazor->setSampleRate(sampleRate);
        return phazor;
    }

    static double periodDelay(int cents, double sampleRate = kRate) {
        return tables.ratioDown[cents] * sampleRate * Phazor::kKeyZeroPeriod;
    }

    static EngineTables tables;
    std::vector<std::unique_ptr<double[]>> lines_;
};
EngineTables PhazorTest::tables;

TEST_F(PhazorTest, FirstStepTakesTheDelayOfThePitch) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double pitch;
        double sampleRate;
        double delay;
    } cases[] = {
        {"A440", 69, kRate, periodDelay(6900)},
        {"key 29 through the Pitch source", 100 * (29 * 0.01), kRate, periodDelay(2900)},
        {"key 58 through the Pitch source", 100 * (58 * 0.01), kRate, periodDelay(5800)},
        {"fraction of a cent is dropped", 69.009, kRate, periodDelay(6900)},
        {"key 0", 0, kRate, periodDelay(0)},
        // 12800 cents lies one past the table; its last entry stands in.
        {"pitch 128", 128, kRate, periodDelay(12799)},
        {"above 128 acts as 128", 300, kRate, periodDelay(12799)},
        {"just below 0", -0.001, kRate, Phazor::kMaxDelay},
        {"below 0", -64, kRate, Phazor::kMaxDelay},
        {"below -128", -1000, kRate, Phazor::kMaxDelay},
        {"not a number", nan, kRate, Phazor::kMaxDelay},
        {"other sample rate", 69, 48000, periodDelay(6900, 48000)},
        {"period beyond the line", 0, 288000, Phazor::kMaxDelay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto phazor = wired(c.sampleRate);
        phazor->stepPhazor(0, c.pitch, 0);
        EXPECT_EQ(phazor->delay(), c.delay);
        EXPECT_EQ(phazor->slewLimit(), Phazor::kSlewLimit);
    }
    EXPECT_NEAR(periodDelay(6900), 100.227, 1e-3);
    EXPECT_NEAR(periodDelay(12799), 3.32, 0.01);
}

// A moving pitch keeps the delay target of its whole cent while it stays
// within it and takes the new cent's the moment it crosses; pitches below 0
// in between leave the target alone. After the walk a reset lets the next
// step jump to the target of its pitch.
TEST_F(PhazorTest, MovingPitchesTakeTheDelayOfTheirWholeCent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> walk;
        int cents;  // of the last pitch
    } cases[] = {
        {"within a cent", {69.001, 69.0045, 69.0089}, 6900},
        {"up across a cent", {69.008, 69.0101}, 6901},
        {"down across a cent", {69.003, 68.9995}, 6899},
        {"back to the first cent", {69.005, 69.015, 69.002}, 6900},
        {"through a negative pitch", {69.004, -3, 69.006}, 6900},
        {"through a non-number", {69.004, nan, 69.0101}, 6901},
        {"above 128 and back", {127.995, 300, 127.991}, 12799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto walked = wired();
        for (double pitch : c.walk) walked->stepPhazor(0, pitch, 0);
        walked->reset();
        walked->stepPhazor(0, c.walk.back(), 0);
        EXPECT_EQ(walked->delay(), periodDelay(c.cents));
    }
}

// The delay target depends on the rate: a new rate takes effect at the next
// step even though the pitch stays.
TEST_F(PhazorTest, ANewSampleRateTakesEffectWithoutAPitchChange) {
    auto phazor = wired();
    phazor->stepPhazor(0, 69, 0);
    for (double rate : {48000.0, 96000.0, 44100.0}) {
        phazor->setSampleRate(rate);
        phazor->reset();
        phazor->stepPhazor(0, 69, 0);
        EXPECT_EQ(phazor->delay(), periodDelay(6900, rate)) << rate;
    }
}

TEST_F(PhazorTest, DelayMovesOneSamplePerSample) {
    auto phazor = wired();
    phazor->stepPhazor(0, 69, 0);
    const double start = periodDelay(6900);
    const double target = periodDelay(8100);
    ASSERT_NEAR(target, 50.11, 0.01);
    for (int n = 1; n <= 50; ++n) {
        phazor->stepPhazor(0, 81, 0);
        ASSERT_DOUBLE_EQ(phazor->delay(), start - n) << "step " << n;
    }
    phazor->stepPhazor(0, 81, 0);
    EXPECT_EQ(phazor->delay(), target);

    // Upwards likewise; a period beyond the line is taken at once.
    phazor->stepPhazor(0, 69, 0);
    EXPECT_DOUBLE_EQ(phazor->delay(), target + 1);
    phazor->stepPhazor(0, -1, 0);
    EXPECT_EQ(phazor->delay(), Phazor::kMaxDelay);
    phazor->stepPhazor(0, 0, 0);
    EXPECT_EQ(phazor->delay(), Phazor::kMaxDelay - 1);
}

TEST_F(PhazorTest, FeedbackControlReadsTheCurveWithinItsEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double control;
        int entry;
    } cases[] = {
        {0, 500},      {0.5, 750},    {-0.5, 250},  {-1, 0},      {0.999, 999},
        {1, 999},      {5, 999},      {-1.001, 0},  {-5, 0},      {1e300, 999},
        {-1e300, 0},   {nan, 0},      {0.0011, 500}, {-0.0011, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto phazor = wired();
        phazor->stepPhazor(0, 69, c.control);
        EXPECT_EQ(phazor->feedback(), tables.feedbackCurve[c.entry]);
    }
}

TEST_F(PhazorTest, WithoutFeedbackTheInputComesBackOnePeriodLater) {
    // Delay 100.227 at write index 0: the read straddles the line's end and
    // its start, and the impulse reappears split over samples 100 and 101.
    auto phazor = wired();
    const double delay = periodDelay(6900);
    const double fraction = delay - std::floor(delay);
    for (int n = 0; n < 400; ++n) {
        phazor->stepPhazor(n == 0 ? 1.0 : 0.0, 69, 0);
        const double expected = n == 100 ? 1 - fraction : n == 101 ? fraction : 0.0;
        ASSERT_NEAR(phazor->output(), expected, 1e-12) << "sample " << n;
    }
}

TEST_F(PhazorTest, LongestDelayWrapsAroundTheLine) {
    auto phazor = wired();
    for (int n = 0; n < 40000; ++n) {
        phazor->stepPhazor(n == 0 || n == 5000 ? 1.0 : 0.0, -1, 0);
        const bool echo = n == 32765 || n == 5000 + 32765;
        ASSERT_EQ(phazor->output(), echo ? 1.0 : 0.0) << "sample " << n;
    }
}

TEST_F(PhazorTest, FeedbackRepeatsTheEchoWithItsGain) {
    struct Case {
        double control;
        double gain;
    } cases[] = {{0.5, 0.9}, {-0.5, -0.9}, {1, tables.feedbackCurve[999]}};
    const int echoes = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto phazor = wired();
        // Each pass through the interpolated read keeps the sum of the
        // signal, so the echoes sum to 1 + g + ... + g^(echoes - 1).
        const int samples = static_cast<int>((echoes + 0.5) * periodDelay(6900));
        double sum = 0;
        for (int n = 0; n < samples; ++n) {
            phazor->stepPhazor(n == 0 ? 1.0 : 0.0, 69, c.control);
            sum += phazor->output();
        }
        EXPECT_NEAR(phazor->feedback(), c.gain, 1e-6);
        EXPECT_NEAR(sum, (1 - std::pow(phazor->feedback(), echoes)) / (1 - phazor->feedback()), 1e-9);
    }
}

TEST_F(PhazorTest, ResetClearsTheLineAndRestoresTheJump) {
    auto phazor = wired();
    for (int n = 0; n < 500; ++n) phazor->stepPhazor(n < 50 ? 1.0 : 0.0, 69, 0.5);
    phazor->reset();
    EXPECT_EQ(phazor->slewLimit(), Phazor::kInitialSlewLimit);
    phazor->stepPhazor(0, 81, 0.5);
    EXPECT_EQ(phazor->delay(), periodDelay(8100));
    for (int n = 0; n < 40000; ++n) {
        phazor->stepPhazor(0, 81, 0.5);
        ASSERT_EQ(phazor->output(), 0.0) << "sample " << n;
    }
}

// After a reset the line reads as silence; every slot can be read by some
// delay, so every slot must read as zero, whatever was written before.
// Runs of writes before each reset: short ones, one that ends exactly at the
// end of the line, one that wraps past it, one that fills the line, several
// laps, and resets with nothing written in between.
struct WriteRuns {
    const char* name;
    std::vector<int> runs;  // samples written before each reset
};
const WriteRuns kWriteRuns[] = {
    {"nothing written", {0}},
    {"one sample", {1}},
    {"part of the line", {5000}},
    {"up to the end of the line", {1000, Phazor::kLineSize - 1000}},
    {"across the end of the line", {Phazor::kLineSize - 300, 700}},
    {"the line written full", {Phazor::kLineSize}},
    {"one sample short of full", {Phazor::kLineSize - 1}},
    {"several laps", {3 * Phazor::kLineSize + 123}},
    {"two resets with nothing between", {4321, 0, 0}},
    {"after a wrap, part again", {Phazor::kLineSize + 17, 9000}},
};

// Feedback near 1 at a long delay keeps every written slot non-zero.
void playLoud(Phazor& phazor, int samples, int& n) {
    for (int k = 0; k < samples; ++k, ++n) phazor.stepPhazor(1.0 + (n % 7), 10, 0.5);
}

TEST_F(PhazorTest, ResetLeavesEverySlotZeroWhateverWasWritten) {
    for (const WriteRuns& c : kWriteRuns) {
        SCOPED_TRACE(c.name);
        auto phazor = wired();
        int n = 0;
        for (int run : c.runs) {
            playLoud(*phazor, run, n);
            phazor->reset();
            EXPECT_EQ(phazor->written(), 0);
            int nonZero = 0;
            for (int i = 0; i < Phazor::kLineSize; ++i)
                nonZero += std::signbit(phazor->lineAt(i)) || phazor->lineAt(i) != 0;
            ASSERT_EQ(nonZero, 0) << "after " << n << " samples";
        }
        // And the phazor plays from silence as after a full clear.
        for (int k = 0; k < 2000; ++k) {
            phazor->stepPhazor(0, 81, 0.5);
            ASSERT_EQ(phazor->output(), 0.0) << "sample " << k;
        }
    }
}

// A reset leaves the old values in memory. Played side by side with a phazor
// whose line really was cleared after the same history, every step after the
// reset must give the same bits: first a lap of silence, in which the reads
// reach every slot that still holds an old value (the exact delays take one
// slot per read, the fractional ones two, the shortest reads the slot about
// to be written), then a signal whose echoes mix new slots with unwritten ones.
TEST_F(PhazorTest, AfterAResetEveryReadIsThatOfAClearedLine) {
    struct Reads {
        const char* name;
        double sampleRate;
        double pitch;
    } reads[] = {
        {"longest delay", kRate, -1},
        {"long fractional delay", 265000, 0},
        {"shortest delay", Phazor::kMinSampleRate, 128},
        {"a period of key 69", kRate, 69},
    };
    const WriteRuns* runs[] = {&kWriteRuns[2], &kWriteRuns[4], &kWriteRuns[5], &kWriteRuns[7], &kWriteRuns[8]};
    for (const Reads& r : reads) {
        for (const WriteRuns* c : runs) {
            SCOPED_TRACE(std::string(r.name) + ", " + c->name);
            auto kept = wired(r.sampleRate);
            auto cleared = wired(r.sampleRate);
            double* clearedLine = lines_.back().get();
            int n = 0;
            int m = 0;
            for (int run : c->runs) {
                playLoud(*kept, run, n);
                playLoud(*cleared, run, m);
                kept->reset();
                cleared->reset();
            }
            std::fill_n(clearedLine, Phazor::kLineSize, 0.0);

            const int steps = Phazor::kLineSize + 3000;
            for (int k = 0; k < steps; ++k) {
                const bool silent = k < Phazor::kLineSize;
                const double input = silent ? 0.0 : (k % 97 == 0 ? 1.0 : 0.0);
                // Past the silent lap the pitch moves, so the slew carries the
                // read across slots of either kind.
                const double pitch = silent ? r.pitch : r.pitch + (k % 500) * 0.05;
                kept->stepPhazor(input, pitch, 0.5);
                cleared->stepPhazor(input, pitch, 0.5);
                if (silent) {
                    ASSERT_FALSE(std::signbit(kept->output()) || kept->output() != 0) << "step " << k;
                }
                ASSERT_EQ(kept->output(), cleared->output()) << "step " << k;
                ASSERT_EQ(std::signbit(kept->output()), std::signbit(cleared->output())) << "step " << k;
            }
            EXPECT_EQ(kept->delay(), cleared->delay());
        }
    }
}

// The line and delay outlive a note: a pitch change glides from where the
// previous note left the delay, and the old content rings on.
TEST_F(PhazorTest, WithoutResetTheDelayGlidesAndTheLineRingsOn) {
    auto phazor = wired();
    for (int n = 0; n < 500; ++n) phazor->stepPhazor(n == 0 ? 1.0 : 0.0, 69, 0.5);
    phazor->stepPhazor(0, 81, 0.5);
    EXPECT_DOUBLE_EQ(phazor->delay(), periodDelay(6900) - 1);
    double energy = 0;
    for (int n = 0; n < 200; ++n) {
        phazor->stepPhazor(0, 81, 0.5);
        energy += std::abs(phazor->output());
    }
    EXPECT_GT(energy, 0.1);
}

TEST_F(PhazorTest, UnusableHostSampleRatesKeepTheReadInTheLine) {
    const double rates[] = {0, -44100, std::numeric_limits<double>::quiet_NaN()};
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        auto phazor = wired(rate);
        for (int n = 0; n < 2000; ++n) {
            phazor->stepPhazor(n == 0 ? 1.0 : 0.0, 128, 0.9);
            ASSERT_GE(phazor->delay(), 0.0);
            ASSERT_LE(phazor->delay(), Phazor::kMaxDelay);
            ASSERT_TRUE(std::isfinite(phazor->output()));
        }
        EXPECT_EQ(phazor->delay(), periodDelay(12799, Phazor::kMinSampleRate));
    }
}

}  // namespace
}  // namespace vortan
