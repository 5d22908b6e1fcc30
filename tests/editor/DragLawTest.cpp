// The drag law: direction, vertical movement, the offset beyond an end, the
// coarse and fine speeds and the wrap of the tick counter.
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/DragLaw.h"

namespace vortan::test {
namespace {

// A drag from a press at (100, 50) on a value, stepped with its own clock.
struct Drag {
    explicit Drag(double value, uint32_t start = 1000) : now(start) { law.press({100, 50}, value, now); }
    // Moves to (x, y) after ms milliseconds with the button held; the value after it.
    double to(int x, int y = 50, uint32_t ms = 10, bool fine = false) {
        now += ms;
        law.step(1, {x, y}, now, fine);
        return law.newValue();
    }
    DragLaw law;
    uint32_t now;
};

TEST(DragLaw, RightRaisesLeftLowersVerticalDoesNothing) {
    Drag d(0.5);
    EXPECT_GT(d.to(110), 0.5);
    const double afterRight = d.law.newValue();
    EXPECT_EQ(d.law.step(1, {110, 90}, d.now + 10, false), DragLaw::Step::Nothing) << "only sideways movement counts";
    EXPECT_EQ(d.law.newValue(), afterRight);
    EXPECT_LT(d.to(90, 90), afterRight);
}

TEST(DragLaw, SpeedLawCoarseAndFine) {
    struct Case {
        const char* what;
        int dx;
        uint32_t ms;
        bool fine;
        double change;
    } cases[] = {
        // 10 px in 99 ms + 1: 0.1 px/ms.
        {"coarse, slow", 10, 99, false, 10 * (0.1 * 0.005 + 0.0005)},
        {"fine, slow", 10, 99, true, 10 * (0.1 * 0.0025 + 0.00001)},
        // 0.3 px/ms or more counts as 0.3.
        {"coarse, fast", 10, 0, false, 10 * 0.002},
        {"fine, fast", 10, 0, true, 10 * 0.00076},
        {"coarse, leftwards", -10, 99, false, -10 * (0.1 * 0.005 + 0.0005)},
    };
    for (const Case& c : cases) {
        Drag d(0.5);
        EXPECT_NEAR(d.to(100 + c.dx, 50, c.ms, c.fine) - 0.5, c.change, 1e-12) << c.what;
    }
    EXPECT_DOUBLE_EQ(DragLaw::gain(0, false), 0.0005);
    EXPECT_DOUBLE_EQ(DragLaw::gain(0, true), 0.00001);
}

TEST(DragLaw, SlowHundredPixelsMoveACoarseControlByAboutOneTwentieth) {
    Drag d(0.2);
    for (int x = 101; x <= 200; ++x) d.to(x, 50, 1000);
    EXPECT_NEAR(d.law.newValue() - 0.2, 0.05, 0.0005);
}

TEST(DragLaw, MovementBeyondAnEndMustBeTakenBackFirst) {
    Drag d(0.5);
    // 2000 pixels right, fast: the value stops at 1, the offset does not.
    for (int x = 110; x <= 2100; x += 10) d.to(x, 50, 0);
    EXPECT_EQ(d.law.newValue(), 1.0);
    EXPECT_GT(d.law.offset(), 3.0);
    // Back by half of it: still at 1.
    for (int x = 2090; x >= 1100; x -= 10) d.to(x, 50, 0);
    EXPECT_EQ(d.law.newValue(), 1.0);
    // All the way back past the start: it has left the end again.
    for (int x = 1090; x >= 0; x -= 10) d.to(x, 50, 0);
    EXPECT_LT(d.law.newValue(), 1.0);
}

TEST(DragLaw, TickCounterWrapIsTheTimeThatPassed) {
    // The same 10 ms across the wrap of the 32-bit counter as elsewhere.
    Drag across(0.5, 0xFFFFFFF0u);
    Drag plain(0.5, 5000);
    EXPECT_EQ(across.to(110, 50, 30), plain.to(110, 50, 30));
    EXPECT_GT(across.law.newValue(), 0.5);
}

TEST(DragLaw, PressStepAndRelease) {
    DragLaw law;
    EXPECT_EQ(law.state(), DragLaw::State::Released);
    EXPECT_TRUE(law.press({10, 10}, 0.3, 0));
    EXPECT_TRUE(law.active());
    EXPECT_EQ(law.state(), DragLaw::State::Pressed);
    EXPECT_FALSE(law.press({10, 10}, 0.3, 5)) << "the same press again";
    // Held without moving: Dragging, nothing changes.
    EXPECT_EQ(law.step(1, {10, 10}, 10, false), DragLaw::Step::Nothing);
    EXPECT_EQ(law.state(), DragLaw::State::Dragging);
    EXPECT_EQ(law.newValue(), 0.3);
    EXPECT_EQ(law.step(1, {10, 10}, 20, false), DragLaw::Step::Nothing);
    EXPECT_EQ(law.step(0, {10, 10}, 30, false), DragLaw::Step::Ended);
    EXPECT_FALSE(law.active());
    EXPECT_EQ(law.step(0, {10, 10}, 40, false), DragLaw::Step::Nothing) << "ended once";
}

}  // namespace
}  // namespace vortan::test
