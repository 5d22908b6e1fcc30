// LFOs stepped in lanes against the same LFOs stepped one by one: every
// output and every state member must have the same bits, whatever mix of
// waveforms and modes the lanes hold.
#include "engine/lanes/LfoLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/LaneSteps.h"
#include "engine/LaneTestSupport.h"
#include "engine/Lfo.h"
#include "engine/Random.h"

namespace vortan::lanes::testing {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kSine = static_cast<int32_t>(LfoWaveform::Sine);
constexpr int32_t kSquare = static_cast<int32_t>(LfoWaveform::Square);
constexpr int32_t kRamp = static_cast<int32_t>(LfoWaveform::Ramp);
constexpr int32_t kSampHold = static_cast<int32_t>(LfoWaveform::SampHold);
constexpr int32_t kWander = static_cast<int32_t>(LfoWaveform::Wander);
constexpr int32_t kMaster = static_cast<int32_t>(LfoMode::Master);
constexpr int32_t kFirst = static_cast<int32_t>(LfoMode::SyncToFirst);
constexpr int32_t kNote = static_cast<int32_t>(LfoMode::SyncToNote);
constexpr int32_t kRandom = static_cast<int32_t>(LfoMode::Random);

// An LFO's settings and how its note starts. The LFO first runs warmUp
// samples on warmUpWaveform (so an unknown waveform has a value to hold),
// then takes its waveform and mode and starts the note; SyncToFirst takes
// startPhase as the phase handed over by the oldest voice.
struct LfoPlay {
    const char* name;
    int32_t waveform;
    int32_t mode;
    double phaseStep;
    double fadeStep;
    double startPhase;
    int32_t warmUpWaveform;
    int warmUp;
};

// clang-format off
const LfoPlay kPlays[] = {
    {"sine fading in", kSine, kNote, 0.001, 0.0005, 0, kSine, 0},
    {"square wrapping often", kSquare, kNote, 0.013, 0.01, 0, kSine, 0},
    {"ramp from a handed-over phase", kRamp, kFirst, 0.02, 0.002, 0.7, kSine, 0},
    {"sine from a phase beyond 1", kSine, kFirst, 0.003, 0.01, 5.25, kSine, 0},
    {"sine running backwards below 0", kSine, kFirst, -0.002, 0.01, -0.4, kSine, 0},
    {"sine from a non-number phase", kSine, kFirst, 0.01, 0.01, kNan, kSine, 0},
    {"sine stepping past the wrap", kSine, kNote, 1.7, 0.01, 0, kSine, 0},
    {"square half a cycle a sample", kSquare, kFirst, 0.6, 1, 0.2, kSine, 0},
    {"ramp without fade or rate", kRamp, kNote, 0, 0, 0, kSine, 0},
    {"master followed, sine", kSine, kMaster, 0.01, 0.003, 0, kSine, 0},
    {"master followed, sample and hold", kSampHold, kMaster, 0.01, 0.003, 0, kSine, 0},
    {"master followed, wander", kWander, kMaster, 0.01, 0.003, 0, kRamp, 100},
    {"unknown waveform holds", 7, kNote, 0.01, 0.05, 0, kSine, 300},
    {"negative waveform holds", -3, kFirst, 0.01, 0.05, 0.5, kRamp, 200},
    {"unknown mode runs its own square", kSquare, 9, 0.007, 0.02, 0, kSine, 0},
    {"random start phase", kRamp, kRandom, 0.004, 0.02, 0, kSine, 0},
    {"fade at once", kSine, kNote, 0.002, 10, 0, kSine, 0},
    {"non-number fade", kRamp, kNote, 0.002, kNan, 0, kSine, 0},
    {"infinite rate, sine", kSine, kNote, kInf, 0.01, 0, kSine, 0},
    {"infinite rate, square", kSquare, kNote, kInf, 0.01, 0, kSine, 0},
    {"non-number rate, ramp", kRamp, kNote, kNan, 0.01, 0, kSine, 0},
};
// clang-format on
constexpr int kPlayCount = sizeof kPlays / sizeof kPlays[0];

// The master's value per lane and sample, a non-number now and then.
double masterAt(int lane, int n) { return n % 997 == 5 ? kNan : 0.8 * std::sin(0.01 * n + lane); }

template <typename Width>
class LfoLanesTest : public ::testing::Test {
protected:
    static constexpr int L = Width::value;
    static void SetUpTestSuite() { tables.buildTables(); }

    Lfo started(const LfoPlay& play) {
        Lfo lfo;
        lfo.wire(&tables, &random, &master);
        lfo.setPhaseStep(0.01);
        lfo.setFadeStep(0.01);
        lfo.setWaveform(play.warmUpWaveform);
        for (int n = 0; n < play.warmUp; ++n) lfo.stepLfo(0.5);
        lfo.setPhaseStep(play.phaseStep);
        lfo.setFadeStep(play.fadeStep);
        lfo.setWaveform(play.waveform);
        lfo.setMode(play.mode);
        lfo.startLfo(false, play.startPhase);
        return lfo;
    }

    // Lane k plays kPlays[(k + first) % kPlayCount].
    void compare(int first, int samples) {
        std::vector<Lfo> scalar;
        for (int k = 0; k < L; ++k) scalar.push_back(started(kPlays[(k + first) % kPlayCount]));
        const std::vector<Lfo> before = scalar;
        LfoLanes<L> lanes;
        for (int k = 0; k < L; ++k) gatherLfo<L>(lanes, k, scalar[k]);
        const LaneTables t = laneTables(tables);

        for (int n = 0; n < samples; ++n) {
            double masterValue[L];
            for (int k = 0; k < L; ++k) {
                masterValue[k] = masterAt(k, n);
                scalar[k].stepLfo(masterValue[k]);
            }
            stepLanes(lanes, t, masterValue);
            LfoLanes<L> expected;
            for (int k = 0; k < L; ++k) {
                gatherLfo<L>(expected, k, scalar[k]);
                ASSERT_TRUE(sameBits(lanes.output[k], scalar[k].output()))
                    << kPlays[(k + first) % kPlayCount].name << ", lane " << k << ", sample " << n;
                ASSERT_TRUE(sameBits(lanes.value[k], scalar[k].value()))
                    << kPlays[(k + first) % kPlayCount].name << ", lane " << k << ", sample " << n;
            }
            ASSERT_TRUE(sameBits(lanes, expected)) << "state after sample " << n;
        }

        // Scattered into the LFOs as they were before the run, the state
        // steps on exactly as that of the LFOs that never left.
        for (int k = 0; k < L; ++k) {
            Lfo back = before[k];
            scatterLfo<L>(lanes, k, back);
            for (int n = 0; n < 200; ++n) {
                back.stepLfo(masterAt(k, samples + n));
                scalar[k].stepLfo(masterAt(k, samples + n));
                ASSERT_TRUE(sameBits(back.output(), scalar[k].output())) << "lane " << k << ", " << n;
                ASSERT_TRUE(sameBits(back.phase(), scalar[k].phase())) << "lane " << k << ", " << n;
                ASSERT_TRUE(sameBits(back.fadeGain(), scalar[k].fadeGain())) << "lane " << k << ", " << n;
            }
        }
    }

    static EngineTables tables;
    Random random;
    Lfo master;
};
template <typename Width>
EngineTables LfoLanesTest<Width>::tables;

TYPED_TEST_SUITE(LfoLanesTest, Widths);

TYPED_TEST(LfoLanesTest, StepsEveryLaneAsTheScalarLfo) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    for (int first = 0; first < kPlayCount; ++first) {
        SCOPED_TRACE(::testing::Message() << "first play " << kPlays[first].name);
        this->compare(first, 2500);
        if (this->HasFatalFailure()) return;
    }
}

// All lanes on one waveform and mode, the group a whole chord usually is.
TYPED_TEST(LfoLanesTest, StepsLanesOfOneWaveformAsTheScalarLfo) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    constexpr int L = TestFixture::L;
    for (const LfoPlay& play : kPlays) {
        SCOPED_TRACE(play.name);
        std::vector<Lfo> scalar;
        LfoLanes<L> lanes;
        for (int k = 0; k < L; ++k) {
            LfoPlay lane = play;
            lane.phaseStep = play.phaseStep * (1 + 0.1 * k);
            scalar.push_back(this->started(lane));
            gatherLfo<L>(lanes, k, scalar[k]);
        }
        const LaneTables t = laneTables(this->tables);
        for (int n = 0; n < 2500; ++n) {
            double masterValue[L];
            for (int k = 0; k < L; ++k) {
                masterValue[k] = masterAt(k, n);
                scalar[k].stepLfo(masterValue[k]);
            }
            stepLanes(lanes, t, masterValue);
            LfoLanes<L> expected;
            for (int k = 0; k < L; ++k) gatherLfo<L>(expected, k, scalar[k]);
            ASSERT_TRUE(sameBits(lanes, expected)) << "state after sample " << n;
        }
    }
}

}  // namespace
}  // namespace vortan::lanes::testing
