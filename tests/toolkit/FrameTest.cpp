// The frame: which view a click goes to, redrawing of dirty views at idle,
// repaints, and the kick button's press and release.
#include "editor/toolkit/CFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "editor/toolkit/CKickButton.h"
#include "editor/toolkit/COptionMenu.h"
#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::OffscreenFrameTest;

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

// Fills its rectangle and notes what happens to it.
class ProbeView : public CView {
public:
    // The log is held by reference, so several probes write to one list and their order can be
    // compared. The list must outlive their use.
    ProbeView(const CRect& r, std::string name, std::vector<std::string>& log, CColor colour = kBlue)
        : CView(r), name_(std::move(name)), log_(log), colour_(colour) {}
    void draw(CDrawContext* context) override {
        log_.push_back("draw " + name_);
        context->setFillColor(colour_);
        context->fillRect(rect());
        // Marks another view in the middle of a drawing pass, to test that the pass picks it up.
        if (alsoDirty != nullptr) alsoDirty->setDirty();
    }
    void mouse(CDrawContext*, const CPoint&, int) override { log_.push_back("mouse " + name_); }
    // A probe can refuse a click that lies inside its rectangle; otherwise the normal hit test
    // decides.
    bool hitTest(const CPoint& where, int buttons) override { return acceptsClicks && CView::hitTest(where, buttons); }

    bool acceptsClicks = true;
    CView* alsoDirty = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
    CColor colour_;
};

class FrameTest : public OffscreenFrameTest {
protected:
    // The frame owns the view; the returned pointer is only for the test to change or inspect it.
    ProbeView* add(const CRect& r, const std::string& name, CColor colour = kBlue) {
        return frame->addView(std::make_unique<ProbeView>(r, name, log, colour));
    }
    std::vector<std::string> log;
};

// Views added later lie above earlier ones. A view that is disabled does not swallow the click:
// (70, 70) lies in three views and reaches the middle one.
TEST_F(FrameTest, AClickGoesToTheTopmostMouseEnabledViewThatAcceptsIt) {
    add({0, 0, 100, 100}, "bottom");
    add({50, 50, 150, 150}, "middle");
    add({60, 60, 80, 80}, "disabled")->setMouseEnabled(false);
    add({200, 0, 250, 50}, "refusing")->acceptsClicks = false;
    frame->idle();
    struct Case {
        CPoint where;
        const char* expected;  // empty: nobody
    };
    // (49, 99) is one pixel left of the middle view. (150, 150) is that view's bottom right
    // corner, which is exclusive, so nobody gets the click.
    const Case cases[] = {
        {{10, 10}, "mouse bottom"},  {{70, 70}, "mouse middle"}, {{120, 120}, "mouse middle"},
        {{49, 99}, "mouse bottom"},  {{210, 10}, ""},            {{150, 150}, ""},
    };
    for (const Case& c : cases) {
        log.clear();
        layer.click(*frame, c.where);
        // No click means an empty list, not a list that holds one empty string.
        const std::vector<std::string> expected =
            std::string(c.expected).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected};
        EXPECT_EQ(log, expected) << c.where.x << ", " << c.where.y;
    }
}

TEST_F(FrameTest, IdleDrawsTheDirtyViewsInAttachmentOrder) {
    ProbeView* a = add({0, 0, 10, 10}, "a");
    ProbeView* b = add({20, 0, 30, 10}, "b");
    ProbeView* c = add({40, 0, 50, 10}, "c");
    // New views are drawn at the first idle; the log is cleared so that only later drawing counts.
    frame->idle();
    log.clear();
    frame->idle();
    EXPECT_TRUE(log.empty()) << "nothing is dirty";

    // Marked in the reverse of their attachment order, so the log shows that attachment decides
    // and not the order of marking.
    c->setDirty();
    a->setDirty();
    frame->idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw c"}));
    EXPECT_FALSE(a->isDirty());
    EXPECT_FALSE(c->isDirty());

    // A view marked by an earlier one's drawing is drawn in the same pass.
    log.clear();
    // b was attached after a, so the pass has yet to reach it when a's drawing marks it.
    a->alsoDirty = b;
    a->setDirty();
    frame->idle();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));
}

TEST_F(FrameTest, TheScreenShowsBackgroundAndViewsAndRepaintsAreasOnRequest) {
    PixelImage picture(300, 200, packPixel(kGreen));
    auto* background = new CBitmap(picture);
    frame->setBackground(background);
    background->forget();  // the frame holds its own reference
    ProbeView* view = add({10, 10, 20, 20}, "view", kRed);
    frame->idle();
    EXPECT_EQ(frame->screenImage().pixel(5, 5), packPixel(kGreen));
    EXPECT_EQ(frame->screenImage().pixel(15, 15), packPixel(kRed));

    // Something drawn over the view leaves when its area is repainted.
    {
        // The scope ends this context before the frame is flushed and drawn again.
        std::unique_ptr<CDrawContext> context = frame->createDrawContext();
        context->setFillColor(kBlue);
        context->fillRect({0, 0, 40, 40});
    }
    frame->flush();
    // Makes sure the blue really reached the screen; without this the repaint checks below could
    // pass with nothing to remove.
    EXPECT_EQ(frame->screenImage().pixel(5, 5), packPixel(kBlue));
    log.clear();
    // The area is larger than the view, so both the background and the view have to come back. The
    // view is not dirty at this point, yet it is drawn, and only once.
    frame->invalidateRect({0, 0, 40, 40});
    frame->idle();
    EXPECT_EQ(frame->screenImage().pixel(5, 5), packPixel(kGreen));
    EXPECT_EQ(frame->screenImage().pixel(15, 15), packPixel(kRed));
    EXPECT_EQ(log, (std::vector<std::string>{"draw view"}));
    (void)view;
}

TEST_F(FrameTest, AnotherThreadMayMarkViewsDirtyAndSetMenuValuesWhileTheFrameDraws) {
    // As the audio thread does for MIDI controllers and host automation; run
    // under ThreadSanitizer this proves the shared state is safe.
    ProbeView* view = add({0, 0, 10, 10}, "view");
    auto* menu = frame->addView(std::make_unique<COptionMenu>(CRect{20, 0, 80, 20}, &listener, 0x2007));
    menu->addEntry("Sine");
    menu->addEntry("Square");
    // The test's own signals are atomic, so that they add no data race to the ones being looked
    // for.
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread audio([&] {
        for (int i = 0; !done.load(); ++i) {
            view->setDirty();
            // Alternates between the two entries, so a reader may see either index but never one
            // outside 0 and 1.
            menu->setValue(static_cast<float>(i % 2));
            menu->setDirty();
            rounds.fetch_add(1);
        }
    });
    // Draw while the other thread works, however the two are scheduled.
    for (int i = 0; i < 200 || rounds.load() < 100; ++i) frame->idle();
    done = true;
    // Once the thread has ended nothing can mark the view again, so one more idle must leave it
    // clean.
    audio.join();
    frame->idle();
    EXPECT_FALSE(view->isDirty());
    EXPECT_GE(menu->current(), 0);
    EXPECT_LE(menu->current(), 1);
}

TEST(OptionMenuValueTest, ValuesThatNameNoEntryLeaveNoCurrentEntry) {
    COptionMenu menu({}, nullptr, 0);
    menu.addEntry("only");
    // None of these values fits an int, and C++ leaves such a conversion undefined, so they have
    // to be caught before the value becomes an index.
    for (float v : {1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()}) {
        menu.setValue(v);
        EXPECT_EQ(menu.current(), -1) << v;
    }
    // Rounding would give 1, which is past the only entry.
    menu.setValue(0.7f);
    EXPECT_EQ(menu.current(), 0) << "truncated";
}

class KickButtonTest : public OffscreenFrameTest {
protected:
    static constexpr CRect kButtonRect{10, 10, 40, 30};

    void SetUp() override {
        // The base fixture has to run first, because the button needs its frame and listener.
        OffscreenFrameTest::SetUp();
        // Two 30 x 20 frames: released (red) above, pressed (green) below.
        PixelImage frames(30, 40, packPixel(kRed));
        frames.fill({0, 20, 30, 40}, packPixel(kGreen));
        auto* bitmap = new CBitmap(frames);
        // 20 is the height of one picture, so the pressed one starts at row 20 of the bitmap.
        button = frame->addView(std::make_unique<CKickButton>(kButtonRect, &listener, 0x1005, 20, bitmap));
        // Drops the reference from new; the button holds its own.
        bitmap->forget();
        frame->idle();
    }
    // The reported values in order, without their tags, so a test can compare a whole gesture at
    // once.
    std::vector<float> reported() const {
        std::vector<float> values;
        for (const auto& c : listener.changes) values.push_back(c.value);
        return values;
    }
    // Any point inside the button will do, as each picture has a single colour.
    uint32_t shown() const { return frame->screenImage().pixel(20, 20); }

    CKickButton* button = nullptr;
};

TEST_F(KickButtonTest, ReportsOneOnThePressAndZeroAtTheRelease) {
    EXPECT_EQ(shown(), packPixel(kRed));
    layer.press(*frame, {20, 20});
    EXPECT_EQ(reported(), (std::vector<float>{1.0f}));
    EXPECT_EQ(listener.changes[0].tag, 0x1005);
    EXPECT_EQ(shown(), packPixel(kGreen)) << "the pressed frame shows while held";
    layer.release(*frame, {20, 20});
    EXPECT_EQ(reported(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(shown(), packPixel(kRed));
}

// Only a crossing of the edge reports: the press gives 1, leaving gives 0, the second move outside
// nothing, coming back 1 and leaving again 0. The release outside adds nothing, because the button
// is already up.
TEST_F(KickButtonTest, FollowsThePointerInAndOutWhileHeld) {
    layer.press(*frame, {20, 20});
    layer.moveTo(*frame, {100, 100});
    layer.moveTo(*frame, {110, 100});
    layer.moveTo(*frame, {25, 15});
    layer.moveTo(*frame, {100, 100});
    layer.release(*frame, {100, 100});
    EXPECT_EQ(reported(), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(KickButtonTest, OnlyAPlainOrUntakenLeftPressActs) {
    layer.click(*frame, {20, 20}, kRightButton);
    EXPECT_TRUE(reported().empty());

    // The listener is offered a click with a modifier key first. If it takes the click, the button
    // reports nothing; if it declines, as further down, the click acts like a plain one.
    listener.takeModifierClicks = true;
    layer.click(*frame, {20, 20}, kLeftButton | kShiftKey);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(listener.modifierClicks, (std::vector<int>{kLeftButton | kShiftKey}));

    listener.takeModifierClicks = false;
    layer.click(*frame, {20, 20}, kLeftButton | kControlKey);
    EXPECT_EQ(reported(), (std::vector<float>{1.0f, 0.0f}));

    // The list keeps growing within a test, so the earlier press must go before silence can be
    // checked.
    listener.changes.clear();
    button->setMouseEnabled(false);
    layer.click(*frame, {20, 20});
    EXPECT_TRUE(reported().empty());
}

TEST_F(KickButtonTest, AQuestionAskedOnThePressStillReleasesTheButton) {
    // The question box takes the button's release; the button must not stay pressed.
    listener.onChange = [&](CControl* c) {
        // Asks only on the 1; the 0 that follows comes through here too and must not ask again.
        if (c->value() == 1.0f) platform().confirm("Lose current edit?", "Program Edited");
    };
    // Queued in advance, because the question is asked and answered before press() returns.
    layer.queueConfirmAnswer(true);
    layer.press(*frame, {20, 20});
    EXPECT_EQ(reported(), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(button->value(), 0.0f);
    EXPECT_EQ(shown(), packPixel(kRed));
    layer.release(*frame, {20, 20});
    // The release that arrives afterwards finds the button already up and must not report a second
    // 0.
    EXPECT_EQ(reported().size(), 2u);
}

}  // namespace
}  // namespace vortan
