// Tests of the chorus: tap delays and pans (on a fresh line and on one written
// full), phase motion, depth limits and line clearing.
#include "engine/Chorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>

namespace vortan {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;
constexpr double kInitialPhases[3] = {0, kTwoPi / 3, 4 * kPi / 3};
constexpr double kTapPans[3] = {1.0, 0.67, 0.0};

// The line is 2 MiB: keep the chorus on the heap, where reads past the line
// would also be caught by the address sanitizer.
std::unique_ptr<Chorus> makeChorus() {
    auto chorus = std::make_unique<Chorus>();
    chorus->init();
    return chorus;
}

// Deterministic input in -1 .. 1.
double noise(int n) { return std::sin(n * 0.37) * std::cos(n * 0.011); }

TEST(ChorusTest, LawConstantsAreTheLogarithmsTheyStandFor) {
    EXPECT_EQ(Chorus::kDepthSpan, std::log(5000.0));
    EXPECT_EQ(Chorus::kSpeedSpan, std::log(1000.0));
}

TEST(ChorusTest, LineHoldsTheDeepestSettingAt192kHz) {
    const double deepest = Chorus::kDepthBase * std::exp(Chorus::kDepthSpan) * 192000;
    EXPECT_GE(Chorus::kMaxDepth, deepest);
    EXPECT_LE(2 * Chorus::kMaxDepth + Chorus::kCentreOffsetLimit, Chorus::kLineSize - 1);
}

TEST(ChorusTest, InitRestoresStartingStateAfterUse) {
    auto chorus = makeChorus();
    chorus->setDepth(3000);
    chorus->setPhaseStep(0.5);
    for (int n = 0; n < 5000; ++n) chorus->stepChorus(noise(n));

    chorus->init();
    EXPECT_EQ(chorus->depth(), 500);
    EXPECT_EQ(chorus->centre(), 750);
    EXPECT_EQ(chorus->phaseStep(), 0.00022);
    EXPECT_EQ(chorus->writeIndex(), 0);
    EXPECT_EQ(chorus->output().left, 0);
    EXPECT_EQ(chorus->output().right, 0);
    for (int tap = 0; tap < 3; ++tap) EXPECT_EQ(chorus->phase(tap), kInitialPhases[tap]) << "tap " << tap;
    for (int n = 0; n < 2000; ++n) {
        const ChorusOutput out = chorus->stepChorus(0);
        ASSERT_EQ(out.left, 0) << "sample " << n;
        ASSERT_EQ(out.right, 0) << "sample " << n;
    }
}

TEST(ChorusTest, PhasesAdvanceAndWrapAThirdOfACycleApart) {
    auto chorus = makeChorus();
    constexpr double kStep = 1.0;
    chorus->setPhaseStep(kStep);
    for (int n = 1; n <= 40; ++n) {
        chorus->stepChorus(0);
        for (int tap = 0; tap < 3; ++tap) {
            const double phase = chorus->phase(tap);
            EXPECT_GE(phase, 0) << "tap " << tap << " step " << n;
            EXPECT_LT(phase, kTwoPi) << "tap " << tap << " step " << n;
            EXPECT_NEAR(phase, std::fmod(kInitialPhases[tap] + n * kStep, kTwoPi), 1e-9)
                << "tap " << tap << " step " << n;
        }
    }
}

TEST(ChorusTest, SetDepthPlacesTheCentreAndKeepsDelaysInsideTheLine) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kMax = Chorus::kMaxDepth;
    struct Case {
        const char* what;
        double samples, depth, centre;
    } cases[] = {
        {"shallowest at 44.1 kHz", 4.41, 4.41, 6.615},
        {"initial", 500, 500, 750},
        {"half depth exactly at the limit", 880, 880, 1320},
        {"beyond the limit", 1000, 1000, 1440},
        {"deepest at 44.1 kHz", 22050, 22050, 22490},
        {"deepest at 192 kHz", 96000, 96000, 96440},
        {"far too deep", 1e9, kMax, kMax + 440},
        {"infinite", kInf, kMax, kMax + 440},
        {"below one sample of delay", 1, 2, 3},
        {"zero", 0, 2, 3},
        {"negative", -5, 2, 3},
        {"negative infinite", -kInf, 2, 3},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 2, 3},
    };
    auto chorus = makeChorus();
    for (const Case& c : cases) {
        chorus->setDepth(c.samples);
        EXPECT_NEAR(chorus->depth(), c.depth, 1e-12) << c.what;
        EXPECT_NEAR(chorus->centre(), c.centre, 1e-12) << c.what;
    }
}

// With the phase step at zero the taps stand still, so an impulse comes back
// once per tap, split between the two samples around the tap's delay, and
// panned by the tap's pan.
TEST(ChorusTest, ImpulseReturnsOncePerTapAtItsDelay) {
    struct Case {
        const char* what;
        double depth;
        double phaseAdvance;  // radians, added to all three phases before the impulse
        // The level the whole line holds before the impulse: 0 reads slots
        // never written since the clear, anything else a line written full.
        double floor = 0;
    } cases[] = {
        {"initial phases", 100, 0},
        {"shallowest at 44.1 kHz, first tap nearest", 4.41, 3 * kPi / 2},
        {"shallowest at 44.1 kHz, first tap farthest", 4.41, kPi / 2},
        {"deepest at 44.1 kHz, first tap farthest", 22050, kPi / 2},
        {"deepest at 192 kHz, first tap farthest",
         Chorus::kDepthBase * std::exp(Chorus::kDepthSpan) * 192000, kPi / 2},
        {"beyond the line is clamped", 1e7, kPi / 2},
        {"line written full, first tap nearest", 300, 3 * kPi / 2, 0.25},
        {"line written full, deepest at 192 kHz", Chorus::kDepthBase * std::exp(Chorus::kDepthSpan) * 192000,
         kPi / 2, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chorus = makeChorus();
        chorus->setDepth(c.depth);
        const double depth = chorus->depth();
        const double centre = depth + std::min(0.5 * depth, 440.0);

        // Every tap reading the floor, and the dry share of it, give two
        // thirds of it on each side.
        const ChorusOutput level = {c.floor * 2 / 3, c.floor * 2 / 3};
        std::map<int, ChorusOutput> expected;  // offset from the impulse -> output above the level
        expected[0] = {0.67 / 3, 0.33 / 3};  // the dry share is divided with the taps
        double longest = 0;
        for (int tap = 0; tap < 3; ++tap) {
            const double phase = std::fmod(kInitialPhases[tap] + c.phaseAdvance, kTwoPi);
            const double delay = std::sin(phase) * depth + centre;
            longest = std::max(longest, delay);
            const int whole = static_cast<int>(std::floor(delay));
            const double part = delay - whole;
            const double pan = kTapPans[tap];
            for (auto [offset, weight] : {std::pair{whole, 1 - part}, std::pair{whole + 1, part}}) {
                expected[offset].left += weight * (1 - pan) / 3;
                expected[offset].right += weight * pan / 3;
            }
        }
        ASSERT_LT(longest, Chorus::kLineSize);

        chorus->setPhaseStep(c.phaseAdvance);
        chorus->stepChorus(c.floor);
        chorus->setPhaseStep(0);
        if (c.floor != 0)
            for (int n = 0; n < Chorus::kLineSize; ++n) chorus->stepChorus(c.floor);
        const int length = static_cast<int>(longest) + 3;
        int mismatches = 0;
        for (int n = 0; n < length && mismatches < 5; ++n) {
            const ChorusOutput out = chorus->stepChorus(c.floor + (n == 0 ? 1.0 : 0.0));
            const auto it = expected.find(n);
            ChorusOutput want = it == expected.end() ? ChorusOutput{} : it->second;
            want = {want.left + level.left, want.right + level.right};
            if (std::abs(out.left - want.left) > 1e-9 || std::abs(out.right - want.right) > 1e-9) {
                ++mismatches;
                ADD_FAILURE() << "offset " << n << ": got " << out.left << ", " << out.right
                              << " want " << want.left << ", " << want.right;
            }
        }
    }
}

TEST(ChorusTest, ClearLineSilencesTheTapsAndKeepsPhasesAndWriteIndex) {
    auto chorus = makeChorus();
    chorus->setDepth(100);
    for (int n = 0; n < 1000; ++n) chorus->stepChorus(noise(n));
    const double phases[3] = {chorus->phase(0), chorus->phase(1), chorus->phase(2)};
    const int32_t writeIndex = chorus->writeIndex();

    chorus->clearLine();
    EXPECT_EQ(chorus->writeIndex(), writeIndex);
    for (int tap = 0; tap < 3; ++tap) EXPECT_EQ(chorus->phase(tap), phases[tap]);
    for (int n = 0; n < 1000; ++n) {
        const ChorusOutput out = chorus->stepChorus(0);
        ASSERT_EQ(out.left, 0) << "sample " << n;
        ASSERT_EQ(out.right, 0) << "sample " << n;
    }
}

// The taps read any slot a depth can reach, which is every slot of the line.
// After a clear each reads as silence, whatever was written before it and
// wherever the write index stood; the slots written after it read their
// new values.
TEST(ChorusTest, EverySlotReadsSilenceAfterAClearUntilWrittenAgain) {
    constexpr int kLine = Chorus::kLineSize;
    struct Case {
        const char* name;
        int before;  // samples written before the clear
        int after;   // samples written after it
    } cases[] = {
        {"nothing written", 0, 0},
        {"a few samples", 10, 0},
        {"the line written full", kLine, 0},
        {"wrapped around", kLine + 500, 0},
        {"up to the end of the line, then more", kLine - 1, 300},
        {"cleared twice, nothing between", 0, 0},
        {"written again past a whole line", 1234, kLine + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chorus = makeChorus();
        for (int n = 0; n < c.before; ++n) chorus->stepChorus(1.0 + n % 5);
        chorus->clearLine();
        chorus->clearLine();
        for (int n = 0; n < c.after; ++n) chorus->stepChorus(-2.0 - n % 3);
        const int32_t w = chorus->writeIndex();
        int wrong = 0;
        for (int i = 0; i < kLine; ++i) {
            const int age = (w - 1 - i) & (kLine - 1);  // 0: the newest slot
            const double want = age < c.after ? -2.0 - (c.after - 1 - age) % 3 : 0.0;
            const double got = chorus->slot(i);
            wrong += got != want || std::signbit(got) != std::signbit(want);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Depths and speeds that no knob reaches but a damaged program or a host can
// ask for: the taps keep reading the line, so the output stays bounded by
// the input, and the chorus recovers once sane values return.
TEST(ChorusTest, OutOfRangeSettingsKeepReadingInsideTheLine) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double depth, phaseStep;
    } cases[] = {
        {1e300, kTwoPi * 20 / 8000}, {kInf, 1e6},  {kNaN, kInf},
        {-1e300, kNaN},              {-kInf, -3.0}, {Chorus::kMaxDepth, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " step " << c.phaseStep);
        auto chorus = makeChorus();
        chorus->setDepth(c.depth);
        chorus->setPhaseStep(c.phaseStep);
        for (int n = 0; n < Chorus::kLineSize + 1000; ++n) {
            const ChorusOutput out = chorus->stepChorus(noise(n));
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << "sample " << n;
            ASSERT_LE(std::abs(out.left), 1.2) << "sample " << n;
            ASSERT_LE(std::abs(out.right), 1.2) << "sample " << n;
        }
        chorus->setDepth(100);
        chorus->setPhaseStep(0.001);
        for (int n = 0; n < 1000; ++n) {
            const ChorusOutput out = chorus->stepChorus(0.5);
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << "sample " << n;
        }
        for (int tap = 0; tap < 3; ++tap) EXPECT_TRUE(std::isfinite(chorus->phase(tap)));
    }
}

}  // namespace
}  // namespace vortan
