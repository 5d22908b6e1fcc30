// Tests of the twenty mangler tables and of the spectral mangler's convolution,
// type choice, ring clearing, stretch-wise and held stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/SpectralMangler.h"
#include "engine/data/ManglerTables.h"

namespace vortan {
namespace {

// Checks the mangler tables for known values, range, level and spread, then drives
// SpectralMangler, which convolves a stereo signal with the chosen table. The expected output
// comes from the table itself, from the plain convolution in ReferenceFilter, or from a second
// mangler stepped sample by sample. Nearly all signal comparisons are exact, either by value or by
// bits, so the order in which products are summed is part of what is tested. Types count from 1
// while table rows count from 0, so tableOf may only be given 1 to kManglerTypeCount; row 0
// belongs to Type 1.
const double* tableOf(int type) { return kManglerTables[type - 1]; }

// ---------------------------------------------------------------- tables

TEST(ManglerTables, KnownRowsHoldExactly) {
    struct Case {
        int type;
        // Only the first three coefficients of each listed type are compared, and with ==, so the
        // table has to hold exactly these decimals.
        double entries[3];
    } cases[] = {
        {1, {-0.149625, 0.019076, -0.092009}},
        {2, {-0.149588, 0.117489, 0.071546}},
        {10, {-0.149350, 0.004720, -0.120043}},
        {20, {-0.149057, 0.088768, 0.015468}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Type " << c.type);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(tableOf(c.type)[k], c.entries[k]) << "entry " << k;
    }
}

// The two bounds are the first entries of Type 1 and Type 20 from the known rows above, so both
// ends of the range are actually reached.
TEST(ManglerTables, FirstEntryOfEveryTypeIsCloseToTheSameValue) {
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        SCOPED_TRACE(testing::Message() << "Type " << type);
        EXPECT_GE(tableOf(type)[0], -0.149625);
        EXPECT_LE(tableOf(type)[0], -0.149057);
    }
}

TEST(ManglerTables, CoefficientsStayWithinRangeAndReachTheLargestMagnitudeOnce) {
    constexpr double kLargest = 0.149973;
    int reached = 0;
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        for (int k = 0; k < kManglerTapCount; ++k) {
            const double c = tableOf(type)[k];
            ASSERT_TRUE(std::isfinite(c)) << "Type " << type << " entry " << k;
            EXPECT_LE(std::fabs(c), kLargest) << "Type " << type << " entry " << k;
            // Exact equality picks out the single entry that attains the limit; fabs lets it have
            // either sign.
            if (std::fabs(c) == kLargest) ++reached;
        }
    }
    EXPECT_EQ(reached, 1);
}

TEST(ManglerTables, EveryTypeChangesTheLevelWithinBounds) {
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        SCOPED_TRACE(testing::Message() << "Type " << type);
        double sum = 0;
        double sumSquares = 0;
        // The plain sum is the gain for a constant input, the sum of squares the power gain for
        // white noise. Coefficients uniform over -0.15..+0.15 have a mean square of 0.15 * 0.15 /
        // 3 = 0.0075, so 256 taps give about 1.92, which lies inside the bounds below.
        for (int k = 0; k < kManglerTapCount; ++k) {
            sum += tableOf(type)[k];
            sumSquares += tableOf(type)[k] * tableOf(type)[k];
        }
        EXPECT_GE(sumSquares, 1.73);
        EXPECT_LE(sumSquares, 2.10);
        EXPECT_GE(sum, -2.21);
        EXPECT_LE(sum, 2.19);
    }
}

TEST(ManglerTables, CoefficientsAreSpreadEvenlyAndTablesDiffer) {
    // Ten equal bins over -0.15..+0.15; 512 expected in each, about 21 of
    // spread, so 100 either way fails only a fill that is not uniform.
    constexpr int kBins = 10;
    // Multiplied before dividing, so the integer division loses nothing: 20 * 256 / 10 = 512.
    constexpr int kExpected = kManglerTypeCount * kManglerTapCount / kBins;
    constexpr int kTolerance = 100;
    int counts[kBins] = {};
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        for (int k = 0; k < kManglerTapCount; ++k) {
            // Shifts the range to start at 0 and scales it to bins: 0.019076 gives 0.169076 / 0.3
            // * 10 = 5.6, so bin 5.
            const int bin = static_cast<int>((tableOf(type)[k] + 0.15) / 0.3 * kBins);
            // The clamp keeps the index inside counts for a value at or beyond the ends; exactly
            // +0.15 could otherwise land in bin 10.
            ++counts[bin < 0 ? 0 : bin >= kBins ? kBins - 1 : bin];
        }
    }
    for (int b = 0; b < kBins; ++b) {
        EXPECT_GE(counts[b], kExpected - kTolerance) << "bin " << b;
        EXPECT_LE(counts[b], kExpected + kTolerance) << "bin " << b;
    }

    // A fill that restarted its generator for every type would repeat itself.
    for (int a = 1; a <= kManglerTypeCount; ++a) {
        // Starting at a + 1 visits each pair of types once and never compares a table with itself.
        for (int b = a + 1; b <= kManglerTypeCount; ++b) {
            int same = 0;
            // Counts entries that are equal at the same position. The first three are left out,
            // the first of them being nearly the same in every type anyway.
            for (int k = 3; k < kManglerTapCount; ++k) same += tableOf(a)[k] == tableOf(b)[k];
            EXPECT_LT(same, 10) << "Type " << a << " and Type " << b;
        }
    }
}

// ---------------------------------------------------------------- mangler

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Plain convolution over the whole history of samples that reached the filter.
struct ReferenceFilter {
    // Inputs in order of arrival, never trimmed, so there is no ring whose wrapping could go
    // wrong. Both channels always have the same length.
    std::vector<double> left;
    std::vector<double> right;

    // Takes the input in l and r and replaces it with the filtered output. The caller skips this
    // call while no type is active, which keeps those samples out of the history just as the
    // mangler does.
    void step(const double* c, double& l, double& r) {
        left.push_back(l);
        right.push_back(r);
        // Held as a signed int because newest - k goes below 0 until a full table's worth of
        // samples has arrived.
        const int newest = static_cast<int>(left.size()) - 1;
        double sumLeft = 0.0;
        double sumRight = 0.0;
        for (int k = 0; k < kManglerTapCount; ++k) {
            const int n = newest - k;
            // Coefficient 0 meets the newest sample, and samples from before the start count as
            // silence. Summing from k = 0 upwards matters: another order could round differently
            // and break the exact comparison.
            sumLeft += c[k] * (n >= 0 ? left[n] : 0.0);
            sumRight += c[k] * (n >= 0 ? right[n] : 0.0);
        }
        l = sumLeft;
        r = sumRight;
    }
};

TEST(SpectralMangler, NoTypeSelectedPassesTheSignalBitForBit) {
    // Includes values that arithmetic or == would hide: -0.0 equals 0.0, a NaN never equals
    // itself, and 1e-310 is subnormal and would vanish if flushed to zero. Hence the comparison by
    // bits.
    const double inputs[] = {0.0,
                             -0.0,
                             1.0,
                             -0.73,
                             1e-310,
                             12345.678,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // Never selected, "None", and values a damaged program or a host could
    // send; each follows a valid choice, which it must undo.
    struct Case {
        bool select;
        int type;
    } cases[] = {{false, 0}, {true, 0}, {true, -1}, {true, 21}, {true, 1000}, {true, INT_MIN}, {true, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << c.select << " type " << c.type);
        SpectralMangler mangler;
        mangler.clearRings();
        if (c.select) {
            mangler.selectMangler(7);
            mangler.selectMangler(c.type);
        }
        for (double in : inputs) {
            double left = in;
            // The opposite sign makes the channels differ in every case, so swapped channels would
            // show.
            double right = -in;
            mangler.stepMangler(left, right);
            EXPECT_TRUE(sameBits(left, in)) << in;
            EXPECT_TRUE(sameBits(right, -in)) << in;
        }
    }
}

TEST(SpectralMangler, ImpulseGivesTheTableNewestFirstOnItsChannelOnly) {
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        for (bool onLeft : {true, false}) {
            SCOPED_TRACE(testing::Message() << "Type " << type << (onLeft ? " left" : " right"));
            SpectralMangler mangler;
            mangler.selectMangler(type);
            // Runs one sample past the table: at n = kManglerTapCount the impulse has left the
            // filter's reach and the output must be back at 0. The rings are not cleared first, so
            // a newly constructed mangler must already start silent.
            for (int n = 0; n <= kManglerTapCount; ++n) {
                const double impulse = n == 0 ? 1.0 : 0.0;
                double left = onLeft ? impulse : 0.0;
                double right = onLeft ? 0.0 : impulse;
                mangler.stepMangler(left, right);
                const double expected = n < kManglerTapCount ? tableOf(type)[n] : 0.0;
                ASSERT_EQ(onLeft ? left : right, expected) << "sample " << n;
                // The other channel sees only zeros, so anything but zero here would be leakage
                // between the channels.
                ASSERT_EQ(onLeft ? right : left, 0.0) << "sample " << n;
            }
        }
    }
}

TEST(SpectralMangler, ConstantInputSettlesToTheSumOfTheTable) {
    for (int type = 1; type <= kManglerTypeCount; ++type) {
        SCOPED_TRACE(testing::Message() << "Type " << type);
        double sum = 0.0;
        // Adds the products in the order of the reference filter, so the rounded sum can be
        // compared exactly with the mangler's output.
        for (int k = 0; k < kManglerTapCount; ++k) sum += tableOf(type)[k] * 1.0;
        SpectralMangler mangler;
        mangler.selectMangler(type);
        for (int n = 0; n < 3 * kManglerTapCount; ++n) {
            double left = 1.0;
            double right = 1.0;
            mangler.stepMangler(left, right);
            // The last tap first sees a 1.0 at sample kManglerTapCount - 1; before that the output
            // covers only part of the table. The remaining two lengths of the ring show that the
            // value holds across wraps.
            if (n >= kManglerTapCount - 1) {
                ASSERT_EQ(left, sum) << "sample " << n;
                ASSERT_EQ(right, sum) << "sample " << n;
            }
        }
    }
}

// Over many wraps of the ring, with type changes (which keep the history) and
// a stretch of "None" (which passes samples without recording them).
TEST(SpectralMangler, MatchesPlainConvolutionAcrossTypeChanges) {
    // All stretches run on one mangler, so each starts with the history the earlier ones left.
    // Types 0 and 21 both act as "None".
    struct Stretch {
        int type;
        int samples;
    } stretches[] = {{1, 301}, {20, 77}, {0, 123}, {10, 517}, {21, 5}, {3, 1}, {2, 260}};
    std::mt19937 generator(20240601u);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    SpectralMangler mangler;
    ReferenceFilter reference;
    int n = 0;
    for (const Stretch& s : stretches) {
        mangler.selectMangler(s.type);
        // When inactive, the expected output stays equal to the input and the reference records
        // nothing, so the next active type must continue from the last filtered sample.
        const bool active = s.type >= 1 && s.type <= kManglerTypeCount;
        for (int i = 0; i < s.samples; ++i, ++n) {
            double left = sample(generator);
            double right = sample(generator);
            double expectedLeft = left;
            double expectedRight = right;
            if (active) reference.step(tableOf(s.type), expectedLeft, expectedRight);
            mangler.stepMangler(left, right);
            ASSERT_EQ(left, expectedLeft) << "sample " << n << " type " << s.type;
            ASSERT_EQ(right, expectedRight) << "sample " << n << " type " << s.type;
        }
    }
}

TEST(SpectralMangler, ClearingForgetsTheHistoryAndKeepsTheType) {
    std::mt19937 generator(7u);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    // Cleared while filtering, and cleared while "None" after earlier
    // filtering; the history ends in silence shorter than the ring, as long
    // as it (in zeros of either sign) or longer.
    struct Case {
        const char* name;
        bool clearWhileNone;
        // Number of samples of value `zero` played after the 389 noisy ones. With a tail of
        // kManglerTapCount - 1, exactly one noisy sample is still within reach when the rings are
        // cleared.
        int silentTail;
        double zero;
    } cases[] = {
        {"cleared while filtering", false, 0, 0.0},
        {"cleared while none", true, 0, 0.0},
        {"after a silence one sample short of the ring", false, kManglerTapCount - 1, 0.0},
        {"after a silence of negative zeros as long as the ring", false, kManglerTapCount, -0.0},
        {"after a long silence", false, 3 * kManglerTapCount, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool clearWhileNone = c.clearWhileNone;
        SpectralMangler mangler;
        mangler.selectMangler(2);
        for (int n = 0; n < 389 + c.silentTail; ++n) {
            double left = n < 389 ? sample(generator) : c.zero;
            double right = n < 389 ? sample(generator) : c.zero;
            mangler.stepMangler(left, right);
        }
        // Clearing has to work while no type is selected too. The type is chosen again afterwards,
        // since clearing must leave "None" in place; the other cases do not reselect and so show
        // that Type 2 survives.
        if (clearWhileNone) mangler.selectMangler(0);
        mangler.clearRings();
        if (clearWhileNone) mangler.selectMangler(2);
        for (int n = 0; n < kManglerTapCount; ++n) {
            double left = n == 0 ? 1.0 : 0.0;
            double right = 0.0;
            mangler.stepMangler(left, right);
            // An impulse into empty rings gives the bare table; any sample left over from before
            // the clear would add to it.
            ASSERT_EQ(left, tableOf(2)[n]) << "sample " << n;
            ASSERT_EQ(right, 0.0) << "sample " << n;
        }
    }
}

// A stretch must give every sample the bits the per-sample step gives it and
// leave the same history behind, across the silent run (which the step skips
// once the whole ring is silent), zeros of either sign, values that are not
// finite, type changes, "None" and clearing.
TEST(SpectralMangler, StretchesGiveTheBitsOfThePerSampleStep) {
    // ZeroAgainstTable: zeros signed so that every product of its last sample's
    // sums is -0.0, which only a sum started from +0.0 turns into +0.0.
    enum class Signal { Noise, Zero, NegativeZero, ImpulseThenZero, NotFinite, OneSided, ZeroAgainstTable };
    // The segments share both manglers, so their order matters: each one starts from the history
    // and silent run left by the one before.
    struct Segment {
        int type;      // selected before the segment; -1 clears the rings instead
        Signal signal;
        int samples;
    } segments[] = {
        {5, Signal::Noise, 300},          {5, Signal::ImpulseThenZero, 400},  // run completes inside a stretch
        {5, Signal::Zero, 200},           {5, Signal::Noise, 70},             // sound after a long silence
        {5, Signal::NegativeZero, 290},   {5, Signal::Noise, 9},
        {0, Signal::Noise, 100},          {12, Signal::Noise, 130},           // "None" keeps the history
        {12, Signal::NotFinite, 40},      {12, Signal::Noise, 300},           // NaN and infinity pass through
        {20, Signal::OneSided, 150},      {-1, Signal::Noise, 77},
        {-1, Signal::Zero, 130},          {1, Signal::Noise, 513},
        {7, Signal::ZeroAgainstTable, kManglerTapCount},
    };
    // Stretch lengths cycled through: below, at and above a group of sums,
    // and the longest.
    const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 3, 40};
    std::mt19937 generator(20270104u);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    SpectralMangler perSample;
    SpectralMangler stretched;
    perSample.clearRings();
    stretched.clearRings();
    int n = 0;
    int lengthIndex = 0;
    for (const Segment& segment : segments) {
        if (segment.type < 0) {
            perSample.clearRings();
            stretched.clearRings();
        } else {
            perSample.selectMangler(segment.type);
            stretched.selectMangler(segment.type);
        }
        std::vector<double> left(segment.samples);
        std::vector<double> right(segment.samples);
        for (int i = 0; i < segment.samples; ++i) {
            switch (segment.signal) {
                case Signal::Noise: left[i] = noise(generator); right[i] = noise(generator); break;
                case Signal::Zero: left[i] = right[i] = 0.0; break;
                // Left is all negative zeros while right alternates the sign, so silence must be
                // recognised whatever the sign of the zeros.
                case Signal::NegativeZero: left[i] = -0.0; right[i] = i % 2 == 0 ? -0.0 : 0.0; break;
                case Signal::ImpulseThenZero: left[i] = i == 0 ? 1.0 : 0.0; right[i] = i == 0 ? -0.5 : -0.0; break;
                case Signal::NotFinite:
                    // The NaN stays within reach for 256 samples. Entered at sample 3 of this
                    // segment of 40, it is gone at sample 219 of the 300 noisy ones that follow,
                    // so the return to finite output is compared as well.
                    left[i] = i == 3 ? std::numeric_limits<double>::quiet_NaN() : noise(generator);
                    right[i] = i == 20 ? -std::numeric_limits<double>::infinity() : noise(generator);
                    break;
                case Signal::OneSided: left[i] = 0.0; right[i] = noise(generator); break;
                case Signal::ZeroAgainstTable:
                    // Sample i meets coefficient samples - 1 - i at the segment's last step, and
                    // its zero gets the opposite sign, which makes each product -0.0. The segment
                    // must be exactly kManglerTapCount long: a longer one would index past the
                    // table, a shorter one would leave older samples in the sum.
                    left[i] = right[i] = -std::copysign(0.0, tableOf(segment.type)[segment.samples - 1 - i]);
                    break;
            }
        }
        // Copied before any filtering, because both ways of stepping overwrite their buffers in
        // place.
        std::vector<double> expectedLeft = left;
        std::vector<double> expectedRight = right;
        for (int i = 0; i < segment.samples; ++i) perSample.stepMangler(expectedLeft[i], expectedRight[i]);
        for (int i = 0; i < segment.samples;) {
            // The last stretch is cut to what remains. In the first segment of 300, one full cycle
            // of lengths covers 245 samples and the next six 42 more, so the 16 that follows
            // becomes 13. The index is not reset between segments, so they begin at different
            // places in the cycle.
            const int length = std::min(lengths[lengthIndex++ % std::size(lengths)], segment.samples - i);
            stretched.stepManglerStretch(&left[i], &right[i], length);
            i += length;
        }
        for (int i = 0; i < segment.samples; ++i, ++n) {
            ASSERT_TRUE(sameBits(left[i], expectedLeft[i])) << "sample " << n << ": " << left[i] << " vs " << expectedLeft[i];
            ASSERT_TRUE(sameBits(right[i], expectedRight[i])) << "sample " << n << ": " << right[i] << " vs " << expectedRight[i];
        }
    }
}

// Samples held back one at a time are filtered as the per-sample step filters
// them, in order, whatever comes between holding and taking them: a type
// change, a clear, a direct step or a stretch.
TEST(SpectralMangler, HeldSamplesKeepTheirPlaceBeforeAnyChange) {
    enum class Op { Hold, Select, Clear, Step, Stretch, Take };
    struct Action {
        Op op;
        // Ignored by Clear, Step and Take; Step always handles one sample.
        int value = 0;  // samples for Hold and Stretch, the type for Select
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
    } cases[] = {
        {"held, then taken", {{Op::Hold, 10}, {Op::Take}}},
        {"a type change while held", {{Op::Hold, 5}, {Op::Select, 9}, {Op::Hold, 5}, {Op::Take}}},
        {"to none and back while held", {{Op::Hold, 3}, {Op::Select, 0}, {Op::Hold, 4}, {Op::Select, 2}, {Op::Take}}},
        {"a clear while held", {{Op::Hold, 7}, {Op::Clear}, {Op::Hold, 3}, {Op::Take}}},
        {"a direct step while held", {{Op::Hold, 4}, {Op::Step}, {Op::Hold, 4}, {Op::Take}}},
        {"a stretch while held", {{Op::Hold, 6}, {Op::Stretch, 8}, {Op::Hold, 2}, {Op::Take}}},
        {"the most held at once", {{Op::Hold, SpectralMangler::kMaxStretch}, {Op::Take}, {Op::Hold, 1}, {Op::Take}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 generator(99u);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        SpectralMangler reference;
        SpectralMangler held;
        for (SpectralMangler* m : {&reference, &held}) {
            m->selectMangler(4);
            // More samples than the ring holds, so it has wrapped, and values as large as 299 make
            // any mistake in the carried-over history easy to see.
            for (int n = 0; n < 300; ++n) {
                double l = n, r = -n;  // a history to carry over
                m->stepMangler(l, r);
            }
        }
        std::vector<double> wantLeft, wantRight, gotLeft, gotRight;
        // Outputs of held samples land at their place once taken.
        std::vector<size_t> heldPlaces;
        // Draws one input pair and filters it through the reference at once, under the type and
        // history in force now. The raw pair is handed back for the tested mangler, and a 0 is
        // stored in its results to be overwritten once the real output is known.
        const auto sample = [&](double& l, double& r) {
            l = noise(generator);
            r = noise(generator);
            double wl = l, wr = r;
            reference.stepMangler(wl, wr);
            wantLeft.push_back(wl);
            wantRight.push_back(wr);
            gotLeft.push_back(0);
            gotRight.push_back(0);
        };
        for (const Action& a : c.actions) {
            double l, r;
            switch (a.op) {
                case Op::Hold:
                    for (int n = 0; n < a.value; ++n) {
                        sample(l, r);
                        held.holdSample(l, r);
                        // The output is not available yet, so the position of its placeholder is
                        // remembered until Take.
                        heldPlaces.push_back(gotLeft.size() - 1);
                    }
                    break;
                // Samples already held must still be filtered with the old type. After holding 5,
                // selecting 9 and holding 5 more, the first five need Type 4 and the rest Type 9.
                case Op::Select: reference.selectMangler(a.value); held.selectMangler(a.value); break;
                // Held samples must be filtered with the history from before the clear, and those
                // that come after must start from silence.
                case Op::Clear: reference.clearRings(); held.clearRings(); break;
                case Op::Step:
                    sample(l, r);
                    // The output comes back at once and belongs to the newest place, while the
                    // samples held earlier must enter the history first and keep waiting for Take.
                    held.stepMangler(l, r);
                    gotLeft.back() = l;
                    gotRight.back() = r;
                    break;
                case Op::Stretch: {
                    std::vector<double> sl(a.value), sr(a.value);
                    for (int n = 0; n < a.value; ++n) sample(sl[n], sr[n]);
                    held.stepManglerStretch(sl.data(), sr.data(), a.value);
                    for (int n = 0; n < a.value; ++n) {
                        // The stretch occupies the last a.value places: with 6 held and 8
                        // stretched there are 14 results, and the stretch fills 6 to 13.
                        gotLeft[gotLeft.size() - a.value + n] = sl[n];
                        gotRight[gotRight.size() - a.value + n] = sr[n];
                    }
                    break;
                }
                case Op::Take: {
                    // Samples that a type change, clear or direct step forced through the filter
                    // still count as held until taken: 4 held, one step and 4 more held gives 8.
                    ASSERT_EQ(held.heldCount(), static_cast<int>(heldPlaces.size()));
                    std::vector<double> tl(heldPlaces.size()), tr(heldPlaces.size());
                    held.takeHeld(tl.data(), tr.data());
                    for (size_t n = 0; n < heldPlaces.size(); ++n) {
                        gotLeft[heldPlaces[n]] = tl[n];
                        gotRight[heldPlaces[n]] = tr[n];
                    }
                    // The next Take hands out only samples held since this one, so the remembered
                    // places start afresh.
                    heldPlaces.clear();
                    EXPECT_EQ(held.heldCount(), 0);
                    break;
                }
            }
        }
        // Compared only after all actions, because held outputs arrive late. Each case therefore
        // has to end with Take, or its placeholders would still be 0.
        for (size_t n = 0; n < wantLeft.size(); ++n) {
            ASSERT_TRUE(sameBits(gotLeft[n], wantLeft[n])) << "sample " << n;
            ASSERT_TRUE(sameBits(gotRight[n], wantRight[n])) << "sample " << n;
        }
    }
}

}  // namespace
}  // namespace vortan
