// The long check of the stretch loop at every lane width against the
// sample-by-sample loop, bit for bit: every factory program's demo song to its
// end, and every program's phrase at every supported kind of rate.
#include <gtest/gtest.h>

#include <string>

#include "core/RenderLoopComparison.h"

namespace vortan::test {
namespace {

constexpr int kShards = 8;
constexpr int kProgramsPerShard = 128 / kShards;

class LaneWidthSweep : public ::testing::TestWithParam<int> {};

TEST_P(LaneWidthSweep, DemoSongsMatchThePerSampleLoop) {
    for (int program = GetParam() * kProgramsPerShard; program < (GetParam() + 1) * kProgramsPerShard; ++program)
        compareDemo(program, true);
}

TEST_P(LaneWidthSweep, PhrasesAtEveryRateMatchThePerSampleLoop) {
    for (int program = GetParam() * kProgramsPerShard; program < (GetParam() + 1) * kProgramsPerShard; ++program)
        for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) comparePhrase({program, rate, 333});
}

INSTANTIATE_TEST_SUITE_P(Shards, LaneWidthSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vortan::test
