// LFOs stepped in lanes against the same LFOs stepped one by one: every
// output and every state member must have the same bits, whatever mix of
// waveforms and modes the lanes hold; those that draw random numbers leave
// the lanes for the samples in which they draw.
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
    {"sample and hold wrapping often", kSampHold, kNote, 0.013, 0.01, 0, kSine, 0},
    {"sample and hold from a handed-over phase", kSampHold, kFirst, 0.0021, 0.004, 0.97, kSine, 0},
    {"sample and hold past the wrap every sample", kSampHold, kNote, 1.7, 0.01, 0, kSine, 0},
    {"sample and hold backwards below 0", kSampHold, kFirst, -0.002, 0.01, -0.4, kSine, 0},
    {"sample and hold from a non-number phase", kSampHold, kFirst, 0.01, 0.01, kNan, kSine, 0},
    {"wander from its first sample", kWander, kNote, 0.003, 0.002, 0, kSine, 0},
    {"wander near its clock's wrap", kWander, kNote, 0.01, 0.01, 0, kWander, 49000},
    {"wander from a phase beyond 1", kWander, kFirst, 0.003, 0.01, 5.25, kWander, 200},
    {"wander from a non-number phase", kWander, kFirst, 0.003, 0.01, kNan, kWander, 200},
    {"wander at an infinite rate", kWander, kNote, kInf, 0.01, 0, kWander, 200},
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

    // Lane k plays plays[k]. The lanes run as the engine runs them: in
    // stretches that end before the first sample in which one of them would
    // draw a random number; that sample is stepped one by one on the lanes'
    // own LFOs, whose generator replays the draws of the LFOs stepped alone.
    // After every sample each lane, scattered into its LFO, must hold the
    // bits of that LFO stepped alone.
    void compare(const std::vector<LfoPlay>& plays, int samples) {
        std::vector<Lfo> alone;
        for (const LfoPlay& play : plays) alone.push_back(started(play));
        Random replay = random;
        std::vector<Lfo> own = alone;
        for (Lfo& lfo : own) lfo.wire(&tables, &replay, &master);
        const LaneTables t = laneTables(tables);
        const auto check = [&](int k, int n, const Lfo& lfo) {
            return sameState(lfo, alone[k]) ? ::testing::AssertionSuccess()
                                            : ::testing::AssertionFailure()
                                                  << plays[k].name << ", lane " << k << ", sample " << n;
        };

        for (int n = 0; n < samples;) {
            int stretch = samples - n;
            for (const Lfo& lfo : own) stretch = lfo.drawFreeSteps(stretch);
            LfoLanes<L> lanes;
            if (stretch > 0)
                for (int k = 0; k < L; ++k) gatherLfo<L>(lanes, k, own[k]);
            for (int s = 0; s < stretch; ++s, ++n) {
                double masterValue[L];
                for (int k = 0; k < L; ++k) {
                    masterValue[k] = masterAt(k, n);
                    alone[k].stepLfo(masterValue[k]);
                }
                stepLanes(lanes, t, masterValue);
                for (int k = 0; k < L; ++k) {
                    Lfo lfo = own[k];
                    scatterLfo<L>(lanes, k, lfo);
                    ASSERT_TRUE(check(k, n, lfo)) << " in a stretch";
                }
            }
            for (int k = 0; k < L && stretch > 0; ++k) scatterLfo<L>(lanes, k, own[k]);
            if (n == samples) break;
            for (int k = 0; k < L; ++k) {
                alone[k].stepLfo(masterAt(k, n));
                own[k].stepLfo(masterAt(k, n));
                ASSERT_TRUE(check(k, n, own[k])) << " one by one";
            }
            ++n;
        }
    }

    // Lane k plays kPlays[(k + first) % kPlayCount].
    void compare(int first, int samples) {
        std::vector<LfoPlay> plays;
        for (int k = 0; k < L; ++k) plays.push_back(kPlays[(k + first) % kPlayCount]);
        compare(plays, samples);
    }

    static bool sameState(const Lfo& a, const Lfo& b) {
        return sameBits(a.output(), b.output()) && sameBits(a.value(), b.value()) &&
               sameBits(a.phase(), b.phase()) && sameBits(a.fadePosition(), b.fadePosition()) &&
               sameBits(a.fadeGain(), b.fadeGain()) && sameBits(a.heldValue(), b.heldValue()) &&
               sameBits(a.wanderClock(), b.wanderClock()) &&
               sameBits(a.wanderSpeedTarget(), b.wanderSpeedTarget()) &&
               sameBits(a.wanderDepthTarget(), b.wanderDepthTarget()) &&
               sameBits(a.wanderSpeed(), b.wanderSpeed()) && sameBits(a.wanderDepth(), b.wanderDepth());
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
        std::vector<LfoPlay> plays;
        for (int k = 0; k < L; ++k) {
            LfoPlay lane = play;
            lane.phaseStep = play.phaseStep * (1 + 0.1 * k);
            plays.push_back(lane);
        }
        this->compare(plays, 2500);
        if (this->HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vortan::lanes::testing
