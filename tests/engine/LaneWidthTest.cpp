// The width of the voice groups: what the engine starts with, what it takes
// and what it refuses.
#include <gtest/gtest.h>

#include <memory>

#include "engine/SynthEngine.h"

namespace vortan::test {
namespace {

TEST(LaneWidth, StartsWithTheWidestTheCpuRuns) {
    auto engine = std::make_unique<SynthEngine>();
    int widest = 0;
    for (int lanes : {2, 4, 8})
        if (SynthEngine::laneWidthSupported(lanes)) widest = lanes;
    EXPECT_EQ(engine->laneWidth(), widest);
}

TEST(LaneWidth, TakesEverySupportedWidthAndRefusesOthers) {
    auto engine = std::make_unique<SynthEngine>();
    // One voice after the other and the baseline width run everywhere.
    EXPECT_TRUE(SynthEngine::laneWidthSupported(0));
    EXPECT_TRUE(SynthEngine::laneWidthSupported(2));
    for (int lanes : {0, 2, 4, 8}) {
        SCOPED_TRACE(lanes);
        EXPECT_EQ(engine->setLaneWidth(lanes), SynthEngine::laneWidthSupported(lanes));
        if (SynthEngine::laneWidthSupported(lanes)) {
            EXPECT_EQ(engine->laneWidth(), lanes);
        }
    }
    ASSERT_TRUE(engine->setLaneWidth(2));
    for (int lanes : {-1, 1, 3, 16}) {
        SCOPED_TRACE(lanes);
        EXPECT_FALSE(engine->setLaneWidth(lanes));
        EXPECT_EQ(engine->laneWidth(), 2);
    }
}

}  // namespace
}  // namespace vortan::test
