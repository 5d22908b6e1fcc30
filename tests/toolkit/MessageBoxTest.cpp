// The question box: scripted answers on the offscreen layer, and the box
// itself answering by its buttons and keys while it holds all input.
#include "editor/toolkit/MessageBoxOverlay.h"

#include <gtest/gtest.h>

#include "editor/toolkit/COptionMenu.h"
#include "editor/toolkit/CKickButton.h"
#include "editor/toolkit/Fonts.h"
#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::inkBounds;
using testing::OffscreenFrameTest;

// Integer division drops a half pixel: left 10 and right 21 give x 15. An empty rectangle still
// gives a point, so callers pass the rectangle of a button that the box really has.
CPoint centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The tests reach the box in two ways. confirm() and inform() on the platform are answered by the
// offscreen layer, which records the question and leaves no box open. openMessageBox() on the
// frame leaves a box standing, which the test then clicks or keys itself.
class MessageBoxTest : public OffscreenFrameTest {};

TEST_F(MessageBoxTest, ConfirmGivesTheQueuedAnswersAndCancelWhenNoneIsLeft) {
    layer.queueConfirmAnswer(true);
    layer.queueConfirmAnswer(false);
    EXPECT_TRUE(platform().confirm("Lose current edit?", "Program Edited"));
    EXPECT_FALSE(platform().confirm("Lose current edit?", "Program Edited"));
    // The queued answers were used up in the order they were queued, so this third call finds none
    // and counts as Cancel. It is still recorded, hence three questions below.
    EXPECT_FALSE(platform().confirm("Lose current edit?", "Program Edited"));
    ASSERT_EQ(layer.questions().size(), 3u);
    EXPECT_EQ(layer.questions()[0].text, "Lose current edit?");
    EXPECT_EQ(layer.questions()[0].caption, "Program Edited");
}

TEST_F(MessageBoxTest, TheBoxAnswersByItsButtonsAndKeys) {
    struct Case {
        const char* name;
        std::function<void(CFrame&, const MessageBoxOverlay&)> act;
        // Empty means the box is still waiting, which differs from false, the answer of Cancel and
        // Escape.
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {"OK", [&](CFrame& f, const MessageBoxOverlay& b) { layer.click(f, centre(b.okRect())); }, true},
        {"Cancel", [&](CFrame& f, const MessageBoxOverlay& b) { layer.click(f, centre(b.cancelRect())); }, false},
        {"Return", [&](CFrame& f, const MessageBoxOverlay&) { layer.pressKey(f, VirtualKey::Return); }, true},
        {"Escape", [&](CFrame& f, const MessageBoxOverlay&) { layer.pressKey(f, VirtualKey::Escape); }, false},
        {"pressed on OK, let go elsewhere",
         [&](CFrame& f, const MessageBoxOverlay& b) {
             // Press and release are sent apart so that the release can land 2 pixels inside the
             // corner of the box, off the button. The press on OK must not count as an answer by
             // itself.
             layer.press(f, centre(b.okRect()));
             layer.release(f, {b.rect().left + 2, b.rect().top + 2});
         },
         std::nullopt},
        {"a click beside the buttons", [&](CFrame& f, const MessageBoxOverlay& b) { layer.click(f, {b.rect().left + 3, b.rect().bottom - 3}); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->openMessageBox("Lose current edit?", "Program Edited", MessageBoxButtons::OkCancel);
        ASSERT_NE(frame->messageBox(), nullptr);
        c.act(*frame, *frame->messageBox());
        // Read before the box is closed. The close then keeps an unanswered box from standing in
        // the way of the next case.
        EXPECT_EQ(frame->messageBoxAnswer(), c.answer);
        frame->closeMessageBox();
    }
}

TEST_F(MessageBoxTest, TheBoxIsDrawnOverTheViewsAndTakesTheirClicks) {
    auto* button = frame->addView(std::make_unique<CKickButton>(CRect{0, 0, 300, 200}, &listener, 1, 200, nullptr));
    frame->idle();
    // Kept as a copy, because the frame's picture changes once the box is drawn.
    const PixelImage before = frame->screenImage();
    frame->openMessageBox("Lose current edit?", "Program Edited", MessageBoxButtons::OkCancel);
    const CRect box = frame->messageBox()->rect();
    EXPECT_EQ(box.intersection(kFrameRect), box);
    EXPECT_FALSE(inkBounds(frame->screenImage(), box, before.pixel(box.left + 1, box.top + 1)).isEmpty());
    // The point lies on the button, which fills 0,0 to 300,200. The same click is repeated after
    // the close, which shows that the box, and not the position, kept the button quiet.
    layer.click(*frame, {5, 5});
    EXPECT_TRUE(listener.changes.empty()) << "the view under the box gets nothing";
    frame->closeMessageBox();
    EXPECT_EQ(frame->screenImage().pixels(), before.pixels()) << "the views show again";
    layer.click(*frame, {5, 5});
    EXPECT_EQ(listener.changes.size(), 2u);
    (void)button;
}

TEST_F(MessageBoxTest, ABoxWithOkOnlyHasNoCancelButton) {
    frame->openMessageBox("No file chooser is available.", "File Selector", MessageBoxButtons::Ok);
    EXPECT_TRUE(frame->messageBox()->cancelRect().isEmpty());
    layer.click(*frame, centre(frame->messageBox()->okRect()));
    // An optional without a value is not equal to true, so a box that is still waiting fails here
    // too.
    EXPECT_EQ(frame->messageBoxAnswer(), true);
}

TEST_F(MessageBoxTest, ALongNoticeIsBrokenIntoLinesInsideTheBox) {
    const std::string notice =
        "The program is not on disk: the user bank \"/home/someone/.local/share/tarvexvstb.dat\" is write-protected. "
        "It stays stored until the plug-in is closed; the file is as it was.";
    frame->openMessageBox("Lose current edit?", "Program Edited", MessageBoxButtons::OkCancel);
    // The height of a one-line box is the yardstick for the long notice further down.
    const CRect oneLine = frame->messageBox()->rect();
    frame->closeMessageBox();
    frame->idle();
    const PixelImage before = frame->screenImage();

    platform().inform(notice, "Store to Program");
    ASSERT_EQ(layer.questions().size(), 1u);
    EXPECT_EQ(layer.questions()[0].text, notice);
    EXPECT_EQ(frame->messageBox(), nullptr) << "the notice is answered and closed";

    // inform() leaves no box to look at, so the same text is opened directly to examine its
    // layout.
    frame->openMessageBox(notice, "Store to Program", MessageBoxButtons::Ok);
    const MessageBoxOverlay& box = *frame->messageBox();
    EXPECT_EQ(box.rect().intersection(kFrameRect), box.rect());
    ASSERT_GE(box.lines().size(), 4u);
    std::string joined;
    for (const std::string& line : box.lines()) {
        EXPECT_LE(textWidth(FontId::Normal, kNormalFace, line), box.rect().width() - 60) << line;
        joined += line;
    }
    // A break may swallow the space it falls on, so spaces are taken out of both sides: "The" and
    // "program" on two lines join to "Theprogram", as does the stripped notice.
    std::string unbroken = notice;
    std::erase(unbroken, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, unbroken) << "no character is lost where a line is broken";
    EXPECT_GT(box.rect().height(), oneLine.height() + 10) << "three lines or more";
    EXPECT_GT(box.okRect().top, box.rect().top + oneLine.height() / 2);
    EXPECT_LT(box.okRect().bottom, box.rect().bottom);
    // Ink in the upper and the lower part of the text column: more than one line.
    const CRect text{box.rect().left + 60, box.rect().top + 22, box.rect().right - 10, box.okRect().top - 4};
    // The panel colour is sampled in the top right corner of the text column, so the first line of
    // text must end short of that pixel.
    const auto panel = frame->screenImage().pixel(text.right - 1, text.top + 1);
    const CRect upper{text.left, text.top, text.right, text.top + text.height() / 3};
    const CRect lower{text.left, text.bottom - text.height() / 3, text.right, text.bottom};
    EXPECT_FALSE(inkBounds(frame->screenImage(), upper, panel).isEmpty());
    EXPECT_FALSE(inkBounds(frame->screenImage(), lower, panel).isEmpty());
    frame->closeMessageBox();
    EXPECT_EQ(frame->screenImage().pixels(), before.pixels());
}

TEST_F(MessageBoxTest, AQuestionAskedForAMenuChoiceIsNotCoveredByThePopup) {
    auto* menu = frame->addView(std::make_unique<COptionMenu>(CRect{20, 20, 120, 40}, &listener, 0x6000));
    menu->addEntry("A 1");
    menu->addEntry("A 2");
    frame->idle();
    bool popupGone = false;
    // The question is asked from inside the menu's own report, the moment at which a popup still
    // open would lie over the box.
    listener.onChange = [&](CControl*) {
        popupGone = frame->popup() == nullptr;
        layer.queueConfirmAnswer(true);
        platform().confirm("Lose current edit?", "Program Edited");
    };
    layer.click(*frame, {50, 30});
    // Taken before the click, because choosing the entry closes the popup that knows the
    // rectangle.
    const CRect entry = frame->popup()->entryRect(0, 1);
    layer.click(*frame, centre(entry));
    // This starts as false and is set in the callback, so it also fails if the choice was not
    // reported at all.
    EXPECT_TRUE(popupGone);
    EXPECT_EQ(layer.questions().size(), 1u);
    EXPECT_EQ(frame->messageBox(), nullptr);
}

}  // namespace
}  // namespace vortan
