// Oscillators stepped in lanes against the same oscillators stepped one by
// one: every output and every state member must have the same bits.
#include "engine/lanes/OscillatorLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/LaneSteps.h"
#include "engine/LaneTestSupport.h"
#include "engine/VortanOscillator.h"

namespace vortan::lanes::testing {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Pitches {
    double pitch;
    double spectrumPitch;
    double formantPitch;
};

// 0 up to 400 and back down, over 800 samples.
double triangle(int n) { return n % 800 < 400 ? n % 400 : 400 - n % 400; }

// What a lane plays, sample by sample (pitches x100 as the voice passes them).
struct LanePlay {
    const char* name;
    double sampleRate;
    bool restart;  // a voice start first, or the state of a newly built voice
    Pitches (*at)(int n);
};

// clang-format off
const LanePlay kPlays[] = {
    {"held note", 44100, true, [](int) { return Pitches{60, 72, 84}; }},
    {"pitch moves every sample", 44100, true,
     [](int n) { return Pitches{40 + 0.013 * n, 50 + 0.021 * n, 60 - 0.007 * n}; }},
    // A whole period or more every few samples at the lowest rate.
    {"highest pitch, lowest rate", 8000, true, [](int) { return Pitches{100, 105, 105}; }},
    {"above the limits", 96000, false, [](int n) { return Pitches{130.0 + n % 3, 400, 1e9}; }},
    {"spectrum and formant below the pitch", 44100, true, [](int) { return Pitches{70, 20, -10}; }},
    {"below zero", 192000, true, [](int n) { return Pitches{-12, -5.0 - n % 2, 0}; }},
    {"non-numbers", 44100, false,
     [](int n) { return Pitches{n % 50 < 25 ? kNan : 64.0, n % 3 == 0 ? kNan : 80.0, n % 7 == 0 ? kNan : 90.0}; }},
    {"infinities", 48000, true, [](int n) { return Pitches{n % 2 ? kInf : -kInf, kInf, -kInf}; }},
    // The grain lasts almost the whole period; its end falls on the wrap.
    {"spectrum a cent above the pitch", 44100, true, [](int) { return Pitches{45, 45.01, 45.02}; }},
    {"fractions of a cent", 44100, true, [](int n) { return Pitches{100 * (0.29 + (n / 64) * 0.01), 62.009, 70.5}; }},
    // A vibrato of less than a cent, the three pitches moving together.
    {"vibrato within a cent", 44100, true, [](int n) {
         const double v = 0.00002 * (n % 400);
         return Pitches{60.001 + v, 72.002 + v, 84.003 + v};
     }},
    // A pitch crossing a cent every 14 samples or so, the spectrum held (so
    // its interval crosses too) and the formant moving twice as far.
    {"vibrato across cents", 44100, true, [](int n) {
         const double v = 0.0007 * triangle(n);
         return Pitches{48 + v, 67.5, 60 + 2 * v};
     }},
    {"new pitch every block", 44100, true,
     [](int n) { return Pitches{30.0 + (n / 64) % 40, 50.0 + (n / 64) % 50, 60.0 + (n / 32) % 30}; }},
};
// clang-format on
constexpr int kPlayCount = sizeof kPlays / sizeof kPlays[0];

template <typename Width>
class OscillatorLanesTest : public ::testing::Test {
protected:
    static constexpr int L = Width::value;
    static void SetUpTestSuite() { tables.buildTables(); }

    // Lane k plays kPlays[(k + first) % kPlayCount]: over all firsts every
    // play runs in every lane, beside different neighbours.
    void compare(int first, bool withFormant, int samples) {
        std::vector<VortanOscillator> scalar(L);
        for (int k = 0; k < L; ++k) {
            const LanePlay& play = kPlays[(k + first) % kPlayCount];
            scalar[k].wire(&tables, withFormant);
            scalar[k].setSampleRate(play.sampleRate);
            if (play.restart) scalar[k].restart();
        }
        OscillatorLanes<L> lanes;
        for (int k = 0; k < L; ++k) gatherOscillator<L>(lanes, k, scalar[k]);
        const LaneTables t = laneTables(tables);

        for (int n = 0; n < samples; ++n) {
            double pitch[L], spectrum[L], formant[L];
            for (int k = 0; k < L; ++k) {
                const Pitches p = kPlays[(k + first) % kPlayCount].at(n);
                pitch[k] = p.pitch;
                spectrum[k] = p.spectrumPitch;
                formant[k] = p.formantPitch;
                scalar[k].stepVortan(p.pitch, p.spectrumPitch, withFormant ? p.formantPitch : 0);
                if (!withFormant) formant[k] = 0;
            }
            stepLanes(lanes, t, pitch, spectrum, formant, withFormant);
            OscillatorLanes<L> expected;
            for (int k = 0; k < L; ++k) {
                gatherOscillator<L>(expected, k, scalar[k]);
                ASSERT_TRUE(sameBits(lanes.grainOutput[k], scalar[k].grainOutput()))
                    << kPlays[(k + first) % kPlayCount].name << ", lane " << k << ", sample " << n;
                ASSERT_TRUE(sameBits(lanes.formantOutput[k], scalar[k].formantOutput()))
                    << kPlays[(k + first) % kPlayCount].name << ", lane " << k << ", sample " << n;
            }
            ASSERT_TRUE(sameBits(lanes, expected)) << "state after sample " << n;
        }

        // The state goes back into the oscillators whole: scattered into
        // fresh ones, they step on exactly as those that never left.
        for (int k = 0; k < L; ++k) {
            VortanOscillator back;
            back.wire(&tables, withFormant);
            scatterOscillator<L>(lanes, k, back);
            for (int n = 0; n < 300; ++n) {
                const Pitches p = kPlays[(k + first) % kPlayCount].at(samples + n);
                back.stepVortan(p.pitch, p.spectrumPitch, p.formantPitch);
                scalar[k].stepVortan(p.pitch, p.spectrumPitch, p.formantPitch);
                ASSERT_TRUE(sameBits(back.grainOutput(), scalar[k].grainOutput())) << "lane " << k << ", " << n;
                ASSERT_TRUE(sameBits(back.formantOutput(), scalar[k].formantOutput())) << "lane " << k << ", " << n;
                ASSERT_TRUE(sameBits(back.phase(), scalar[k].phase())) << "lane " << k << ", " << n;
            }
        }
    }

    static EngineTables tables;
};
template <typename Width>
EngineTables OscillatorLanesTest<Width>::tables;

TYPED_TEST_SUITE(OscillatorLanesTest, Widths);

TYPED_TEST(OscillatorLanesTest, StepsEveryLaneAsTheScalarOscillator) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    for (bool withFormant : {true, false}) {
        for (int first = 0; first < kPlayCount; ++first) {
            SCOPED_TRACE(::testing::Message()
                         << (withFormant ? "with" : "without") << " formant, first play " << kPlays[first].name);
            this->compare(first, withFormant, 3000);
            if (this->HasFatalFailure()) return;
        }
    }
}

// Lanes of a partly filled group hold no oscillator and may be given any
// pitches; they must stay within the tables and give finite outputs.
TYPED_TEST(OscillatorLanesTest, ALaneWithoutAnOscillatorReadsOnlyWithinTheTables) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    constexpr int L = TestFixture::L;
    const double pitches[] = {kNan, kInf, -kInf, 1e300, -1e300, 0, 100};
    const LaneTables t = laneTables(this->tables);
    OscillatorLanes<L> lanes;
    for (int n = 0; n < 2000; ++n) {
        double pitch[L], spectrum[L], formant[L];
        for (int k = 0; k < L; ++k) {
            pitch[k] = pitches[(n + k) % 7];
            spectrum[k] = pitches[(n / 3 + k) % 7];
            formant[k] = pitches[(n / 5 + 2 * k) % 7];
        }
        stepLanes(lanes, t, pitch, spectrum, formant, true);
        for (int k = 0; k < L; ++k) {
            ASSERT_TRUE(lanes.grainOutput[k] >= 0 && lanes.grainOutput[k] <= 1) << "lane " << k << ", " << n;
            ASSERT_TRUE(std::isfinite(lanes.formantOutput[k])) << "lane " << k << ", " << n;
        }
    }
}

}  // namespace
}  // namespace vortan::lanes::testing
