// Phazors stepped in lanes against the same phazors stepped one by one:
// every output, every state member and every slot of the lines must have the
// same bits, across slews, wraps, resets and the reads of unwritten slots.
#include "engine/lanes/PhazorLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/LaneSteps.h"
#include "engine/LaneTestSupport.h"
#include "engine/Phazor.h"

namespace vortan::lanes::testing {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kLine = Phazor::kLineSize;

struct Inputs {
    double input;
    double pitch;
    double feedbackControl;
};

// A lane's history before the lanes take over (loud samples written, then
// perhaps a reset that leaves them in memory), and what it plays then.
struct PhazorPlay {
    const char* name;
    double sampleRate;
    int history;
    bool resetAfterHistory;
    Inputs (*at)(int n);
};

double impulses(int n) { return n % 311 == 0 ? 1.0 : 0.0; }
// 0 up to 400 and back down, over 800 samples.
double triangle(int n) { return n % 800 < 400 ? n % 400 : 400 - n % 400; }

// clang-format off
const PhazorPlay kPlays[] = {
    {"held key 69", 44100, 0, false, [](int n) { return Inputs{impulses(n), 69, 0.5}; }},
    {"first steps jump to the delay", 44100, 0, false, [](int n) { return Inputs{impulses(n), 81, 0.3}; }},
    {"gliding, the delay slews", 44100, 500, false, [](int n) { return Inputs{impulses(n), 40 + 0.01 * n, 0.4}; }},
    {"vibrato within a cent", 44100, 0, false,
     [](int n) { return Inputs{impulses(n), 60.001 + 0.00002 * (n % 400), 0.5}; }},
    // A cent crossed every 14 samples or so.
    {"vibrato across cents", 44100, 0, false,
     [](int n) { return Inputs{impulses(n), 60 + 0.0007 * triangle(n), 0.5}; }},
    {"pitch jumping every sample", 44100, 0, false,
     [](int n) { return Inputs{impulses(n), n % 2 ? 30.0 : 90.0, 0.6}; }},
    {"negative pitch, longest delay", 44100, 1000, false,
     [](int n) { return Inputs{impulses(n), -5.0 - n % 3, 0.45}; }},
    {"non-number pitch now and then", 48000, 0, false,
     [](int n) { return Inputs{impulses(n), n % 5 == 0 ? kNan : 60.0, 0.5}; }},
    // At the lowest rate the delay is under a sample: the read takes the
    // slot about to be written.
    {"above 128, shortest delay", Phazor::kMinSampleRate, 0, false,
     [](int n) { return Inputs{impulses(n), 200, 0.5}; }},
    {"long delay across the line's end", 265000, kLine - 300, false,
     [](int n) { return Inputs{impulses(n), 0, 0.5}; }},
    {"feedback beyond the curve and non-numbers", 44100, 0, false,
     [](int n) { return Inputs{impulses(n), 50, n % 3 == 0 ? kNan : (n % 3 == 1 ? 5.0 : -7.0)}; }},
    {"feedback changing every sample", 44100, 0, false,
     [](int n) { return Inputs{impulses(n), 55, -1 + (n % 2001) * 0.001}; }},
    {"after a reset, old values in memory", 44100, 20000, true,
     [](int n) { return Inputs{n > 3000 ? impulses(n) : 0.0, 10, 0.5}; }},
    {"several laps, reset, longest delay", 44100, 3 * kLine + 500, true,
     [](int n) { return Inputs{n > 4000 ? impulses(n) : 0.0, -1, 0.5}; }},
    {"non-number and infinite input", 44100, 0, false,
     [](int n) { return Inputs{n == 100 ? kNan : (n == 2000 ? kInf : impulses(n)), 70, 0.2}; }},
};
// clang-format on
constexpr int kPlayCount = sizeof kPlays / sizeof kPlays[0];

template <typename Width>
class PhazorLanesTest : public ::testing::Test {
protected:
    static constexpr int L = Width::value;
    static void SetUpTestSuite() { tables.buildTables(); }

    // A phazor with its own line on the heap (where the address sanitizer
    // catches a read past it), after the play's history.
    std::unique_ptr<Phazor> made(const PhazorPlay& play) {
        lines_.push_back(std::make_unique<double[]>(kLine));
        auto phazor = std::make_unique<Phazor>();
        phazor->wire(&tables, lines_.back().get());
        phazor->setSampleRate(play.sampleRate);
        for (int n = 0; n < play.history; ++n) phazor->stepPhazor(1.0 + n % 7, 10, 0.5);
        if (play.resetAfterHistory) phazor->reset();
        return phazor;
    }

    // Lane k plays kPlays[(k + first) % kPlayCount]; halfway the run leaves
    // the lanes, every phazor is reset (as on a program switch) and the run
    // goes on in the lanes.
    void compare(int first, int samples) {
        std::vector<std::unique_ptr<Phazor>> scalar, laned;
        std::vector<double*> scalarLines, lanedLines;
        for (int k = 0; k < L; ++k) {
            const PhazorPlay& play = kPlays[(k + first) % kPlayCount];
            scalar.push_back(made(play));
            scalarLines.push_back(lines_.back().get());
            laned.push_back(made(play));
            lanedLines.push_back(lines_.back().get());
        }
        const LaneTables t = laneTables(tables);
        PhazorLanes<L> lanes;
        for (int k = 0; k < L; ++k) gatherPhazor<L>(lanes, k, *laned[k]);

        for (int n = 0; n < samples; ++n) {
            if (n == samples / 2) {
                for (int k = 0; k < L; ++k) {
                    scatterPhazor<L>(lanes, k, *laned[k]);
                    laned[k]->reset();
                    scalar[k]->reset();
                    gatherPhazor<L>(lanes, k, *laned[k]);
                }
            }
            double input[L], pitch[L], feedback[L];
            for (int k = 0; k < L; ++k) {
                const Inputs in = kPlays[(k + first) % kPlayCount].at(n);
                input[k] = in.input;
                pitch[k] = in.pitch;
                feedback[k] = in.feedbackControl;
                scalar[k]->stepPhazor(in.input, in.pitch, in.feedbackControl);
            }
            stepLanes(lanes, t, input, pitch, feedback);
            PhazorLanes<L> expected;
            for (int k = 0; k < L; ++k) {
                gatherPhazor<L>(expected, k, *scalar[k]);
                expected.line[k] = lanes.line[k];  // the lanes work on the other copy's line
                ASSERT_TRUE(sameBits(lanes.output[k], scalar[k]->output()))
                    << kPlays[(k + first) % kPlayCount].name << ", lane " << k << ", sample " << n;
            }
            ASSERT_TRUE(sameBits(lanes, expected)) << "state after sample " << n;
        }

        for (int k = 0; k < L; ++k) {
            SCOPED_TRACE(kPlays[(k + first) % kPlayCount].name);
            EXPECT_EQ(std::memcmp(scalarLines[k], lanedLines[k], kLine * sizeof(double)), 0) << "lane " << k;
            // Scattered back, the phazor steps on as the one that never left.
            scatterPhazor<L>(lanes, k, *laned[k]);
            for (int n = 0; n < 300; ++n) {
                const Inputs in = kPlays[(k + first) % kPlayCount].at(samples + n);
                laned[k]->stepPhazor(in.input, in.pitch, in.feedbackControl);
                scalar[k]->stepPhazor(in.input, in.pitch, in.feedbackControl);
                ASSERT_TRUE(sameBits(laned[k]->output(), scalar[k]->output())) << "lane " << k << ", " << n;
                ASSERT_TRUE(sameBits(laned[k]->delay(), scalar[k]->delay())) << "lane " << k << ", " << n;
            }
        }
    }

    static EngineTables tables;
    std::vector<std::unique_ptr<double[]>> lines_;
};
template <typename Width>
EngineTables PhazorLanesTest<Width>::tables;

TYPED_TEST_SUITE(PhazorLanesTest, Widths);

TYPED_TEST(PhazorLanesTest, StepsEveryLaneAsTheScalarPhazor) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    for (int first = 0; first < kPlayCount; ++first) {
        SCOPED_TRACE(::testing::Message() << "first play " << kPlays[first].name);
        this->compare(first, 8000);
        if (this->HasFatalFailure()) return;
        this->lines_.clear();
    }
}

// A lane nothing was gathered into has no line: it reads silence, writes
// nowhere and leaves its neighbours as they would be alone.
TYPED_TEST(PhazorLanesTest, ALaneWithoutALineStepsWithoutTouchingMemory) {
    VORTAN_SKIP_WIDTH_THE_CPU_LACKS(TestFixture::L);
    constexpr int L = TestFixture::L;
    auto scalar = this->made(kPlays[0]);
    auto laned = this->made(kPlays[0]);
    PhazorLanes<L> lanes;
    gatherPhazor<L>(lanes, 0, *laned);
    const LaneTables t = laneTables(this->tables);
    for (int n = 0; n < 2000; ++n) {
        const Inputs in = kPlays[0].at(n);
        double input[L], pitch[L], feedback[L];
        for (int k = 0; k < L; ++k) {
            input[k] = in.input;
            pitch[k] = in.pitch;
            feedback[k] = in.feedbackControl;
        }
        scalar->stepPhazor(in.input, in.pitch, in.feedbackControl);
        stepLanes(lanes, t, input, pitch, feedback);
        ASSERT_TRUE(sameBits(lanes.output[0], scalar->output())) << n;
        for (int k = 1; k < L; ++k) ASSERT_EQ(lanes.output[k], 0.0) << "lane " << k << ", " << n;
    }
}

}  // namespace
}  // namespace vortan::lanes::testing
