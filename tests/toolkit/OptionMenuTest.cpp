// Option menus: numbering across submenus, choosing through the popup, greyed
// entries, check marks, focus hand-over and where the popup opens.
#include "editor/toolkit/COptionMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::inkBounds;
using testing::OffscreenFrameTest;

// With eight submenus this makes 256 programs. The top menu's own eight titles are numbered too,
// so a program's entry number is its program number plus 8.
constexpr int kProgramsPerBank = 32;
constexpr int kBankMenus = 8;

// A program menu: eight submenus of 32 entries.
std::unique_ptr<COptionMenu> programMenu(CControlListener* listener, const CRect& r,
                                         std::vector<COptionMenu*>* banks = nullptr) {
    auto top = std::make_unique<COptionMenu>(r, listener, 0x6000);
    for (int bank = 0; bank < kBankMenus; ++bank) {
        auto sub = std::make_unique<COptionMenu>(r, listener, 0x6000);
        for (int i = 0; i < kProgramsPerBank; ++i) sub->addEntry("program " + std::to_string(bank * 32 + i));
        // The top menu takes ownership of the submenu and hands back a plain pointer. The pointers
        // collected in banks therefore hold as long as the top menu lives, and serve to name a
        // submenu in entryNumber().
        COptionMenu* added = top->addEntry(std::move(sub), "Bank " + std::to_string(bank));
        if (banks != nullptr) banks->push_back(added);
    }
    return top;
}

TEST(OptionMenuNumberingTest, TopLevelEntriesComeFirstThenEachSubmenuInTurn) {
    std::vector<COptionMenu*> banks;
    // No listener and an empty rectangle are enough here, since numbering needs neither a frame
    // nor drawing.
    auto top = programMenu(nullptr, {}, &banks);
    EXPECT_EQ(top->entryNumber(top.get(), 7), 7);
    EXPECT_EQ(top->entryNumber(banks[0], 0), 8);
    EXPECT_EQ(top->entryNumber(banks[5], 4), 172) << "fifth entry of the sixth submenu: program 164";
    // The last entry of all: 8 titles, seven full submenus of 32 and index 31 give 263.
    EXPECT_EQ(top->entryNumber(banks[7], 31), 8 + 255);
    // Valid indices end at 31, so one past the end yields -1 rather than running on into the
    // number of the next submenu's first entry.
    EXPECT_EQ(top->entryNumber(banks[2], 32), -1);
    // A menu that is not in the tree has no number, even for an index that would be valid
    // elsewhere.
    COptionMenu stranger({}, nullptr, 0);
    EXPECT_EQ(top->entryNumber(&stranger, 0), -1);
}

TEST(OptionMenuNumberingTest, NestedSubmenusFollowTheirParentsOwnEntries) {
    // The order is depth first by menu: a menu's own entries, titles included, then each submenu
    // complete with what is nested in it. So "inner" takes 7 and 8 before "second" gets 9,
    // although "second" is the title nearer the top.
    COptionMenu top({}, nullptr, 0);
    top.addEntry("a");                                                            // 0
    COptionMenu* first = top.addEntry(std::make_unique<COptionMenu>(CRect{}, nullptr, 0), "first");  // 1
    top.addEntry("b");                                                            // 2
    COptionMenu* second = top.addEntry(std::make_unique<COptionMenu>(CRect{}, nullptr, 0), "second");  // 3
    first->addEntry("x");                                                         // 4
    first->addEntry("y");                                                         // 5
    COptionMenu* inner = first->addEntry(std::make_unique<COptionMenu>(CRect{}, nullptr, 0), "inner");  // 6
    inner->addEntry("p");                                                         // 7
    inner->addEntry("q");                                                         // 8
    second->addEntry("z");                                                        // 9
    EXPECT_EQ(top.entryNumber(first, 1), 5);
    EXPECT_EQ(top.entryNumber(first, 2), 6);
    EXPECT_EQ(top.entryNumber(inner, 1), 8);
    EXPECT_EQ(top.entryNumber(second, 0), 9);
}

TEST(OptionMenuEntriesTest, EntriesCanBeReplacedAndGreyedByTheirPrefix) {
    COptionMenu menu({}, nullptr, 0);
    menu.addEntry("Load from file");
    menu.addEntry("-GLoad from clipboard");
    EXPECT_EQ(menu.entryCount(), 2);
    EXPECT_TRUE(menu.isEntryEnabled(0));
    EXPECT_FALSE(menu.isEntryEnabled(1));
    // The raw text keeps the "-G" mark, while the display text drops it. Code that compares or
    // rewrites entries has to know which of the two it holds.
    EXPECT_EQ(menu.entryText(1), "-GLoad from clipboard");
    EXPECT_EQ(menu.entryDisplayText(1), "Load from clipboard");
    // Replacing the text without the prefix is what enables the entry again; there is no separate
    // switch involved here.
    EXPECT_TRUE(menu.setEntry(1, "Load from clipboard"));
    EXPECT_TRUE(menu.isEntryEnabled(1));
    // Index 2 equals the entry count. setEntry() refuses it and does not append.
    EXPECT_FALSE(menu.setEntry(2, "nothing there"));
    EXPECT_FALSE(menu.isEntryEnabled(-1));
    EXPECT_EQ(menu.current(), -1) << "no current entry until one is set";
    // The value is the index of the current entry as a float, so setting either one moves the
    // other: 1.0 selects entry 1, and selecting entry 0 gives 0.0.
    menu.setValue(1.0f);
    EXPECT_EQ(menu.current(), 1);
    menu.setCurrent(0);
    EXPECT_EQ(menu.value(), 0.0f);
}

// Notes focus changes and choices in the order they happen.
class LoggingMenu : public COptionMenu {
public:
    // The log is held by reference, so the menu writes into the same vector as the fixture's
    // listener and the order between the two is kept.
    LoggingMenu(const CRect& r, CControlListener* listener, std::vector<std::string>& log, int style = 0)
        : COptionMenu(r, listener, 0x2046, nullptr, nullptr, style), log_(log) {}
    void takeFocus(CDrawContext* context) override {
        // Logged before the base class runs, so whatever the base call sets off comes later in the
        // log.
        log_.push_back("takeFocus");
        COptionMenu::takeFocus(context);
    }
    void looseFocus(CDrawContext* context) override {
        log_.push_back("looseFocus");
        COptionMenu::looseFocus(context);
    }

private:
    std::vector<std::string>& log_;
};

// The menu's focus calls and the listener's reports go into one log, which lets a test compare the
// whole sequence and not just the outcome. The fixed points in the tests belong to kMenuRect: {50,
// 30} is on the bar, {290, 190} is off it.
class OptionMenuPopupTest : public OffscreenFrameTest {
protected:
    static constexpr CRect kMenuRect{20, 20, 120, 40};

    void SetUp() override {
        OffscreenFrameTest::SetUp();
        // The cast turns 2.0 into 2, so that the log reads "valueChanged 2" without decimals.
        listener.onChange = [this](CControl* c) { log.push_back("valueChanged " + std::to_string(int(c->value()))); };
    }
    LoggingMenu* addMenu(std::vector<std::string> entries, int style = 0) {
        auto menu = std::make_unique<LoggingMenu>(kMenuRect, &listener, log, style);
        for (const std::string& e : entries) menu->addEntry(e);
        // The frame owns the menu from here on, and the returned pointer is good while that frame
        // lives. A test that replaces the frame has to do so before calling this.
        LoggingMenu* raw = frame->addView(std::move(menu));
        frame->idle();
        return raw;
    }
    // Needs an open popup with the given level showing. The rectangle is asked for afresh on each
    // call, so the point fits the popup as it stands now.
    CPoint centreOf(int level, int index) const {
        const CRect r = frame->popup()->entryRect(level, index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<std::string> log;
};

TEST_F(OptionMenuPopupTest, AClickOpensThePopupAndAClickOnAnEntryChoosesIt) {
    LoggingMenu* menu = addMenu({"Sine", "Square", "Ramp"});
    layer.click(*frame, {50, 30});
    ASSERT_NE(frame->popup(), nullptr);
    EXPECT_TRUE(menu->isPopupOpen());
    EXPECT_EQ(frame->focusView(), menu);
    layer.click(*frame, centreOf(0, 2));
    EXPECT_EQ(frame->popup(), nullptr);
    EXPECT_EQ(menu->current(), 2);
    // The popup closes and the focus goes before the listener hears of the choice.
    EXPECT_EQ(log, (std::vector<std::string>{"takeFocus", "looseFocus", "valueChanged 2"}));
    EXPECT_EQ(frame->focusView(), nullptr);
}

TEST_F(OptionMenuPopupTest, TheOpeningReleaseDoesNotChooseButADragToAnEntryDoes) {
    addMenu({"Sine", "Square", "Ramp"});
    // Press and release at the same point on the bar: the press opens the popup, and this release
    // belongs to the opening and must not pick anything.
    layer.press(*frame, {50, 30});
    layer.release(*frame, {50, 30});
    ASSERT_NE(frame->popup(), nullptr) << "a plain click leaves the popup open";
    layer.pressKey(*frame, VirtualKey::Escape);
    ASSERT_EQ(frame->popup(), nullptr);

    // The first opening has logged its own focus calls, which would spoil the comparison below.
    log.clear();
    layer.press(*frame, {50, 30});
    // The popup is already open while the button is held, so the entry's place can be read before
    // the release. Here a single press and release both opens the menu and chooses.
    const CPoint target = centreOf(0, 1);
    layer.moveTo(*frame, target);
    layer.release(*frame, target);
    EXPECT_EQ(log, (std::vector<std::string>{"takeFocus", "looseFocus", "valueChanged 1"}));
}

TEST_F(OptionMenuPopupTest, ClickingOutsideOrEscapeClosesWithoutAChoice) {
    LoggingMenu* menu = addMenu({"Sine", "Square"});
    for (bool useEscape : {false, true}) {
        log.clear();
        layer.click(*frame, {50, 30});
        ASSERT_NE(frame->popup(), nullptr);
        if (useEscape) {
            layer.pressKey(*frame, VirtualKey::Escape);
        } else {
            layer.click(*frame, {290, 190});
        }
        EXPECT_EQ(frame->popup(), nullptr);
        // The focus comes and goes as with a choice; the difference is that no "valueChanged"
        // follows.
        EXPECT_EQ(log, (std::vector<std::string>{"takeFocus", "looseFocus"}));
        EXPECT_TRUE(listener.changes.empty());
        EXPECT_EQ(menu->current(), -1);
    }
}

TEST_F(OptionMenuPopupTest, GreyedEntriesCannotBeChosen) {
    LoggingMenu* menu = addMenu({"Store to Program", "-GLoad from clipboard", "Copy to clipboard"});
    layer.click(*frame, {50, 30});
    layer.click(*frame, centreOf(0, 1));
    EXPECT_NE(frame->popup(), nullptr) << "the popup stays open";
    EXPECT_TRUE(listener.changes.empty());
    // Keyboard selection passes over it as well.
    layer.pressKey(*frame, VirtualKey::Up);
    // If Up stands on entry 0, a Down that stopped at the next entry would reach the greyed 1. The
    // value 2 expected below shows that it went past.
    layer.pressKey(*frame, VirtualKey::Down);
    layer.pressKey(*frame, VirtualKey::Return);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].value, 2.0f);

    // The text is changed while the popup is closed, and the next opening has to show the entry
    // enabled. The click that was refused before now chooses it.
    menu->setEntry(1, "Load from clipboard");
    layer.click(*frame, {50, 30});
    layer.click(*frame, centreOf(0, 1));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[1].value, 1.0f);
}

TEST_F(OptionMenuPopupTest, ASubmenuChoiceIsReportedByTheTopMenuWithItsNumber) {
    // A larger frame gives the submenu room beside its title. It takes the place of the fixture's
    // frame, while the listener stays the same.
    frame = std::make_unique<CFrame>(CRect{0, 0, 945, 650}, nullptr, nullptr);
    COptionMenu* menu = frame->addView(programMenu(&listener, kMenuRect));
    frame->idle();
    layer.click(*frame, {50, 30});
    ASSERT_EQ(frame->popup()->levelCount(), 1);
    layer.moveTo(*frame, centreOf(0, 5));
    ASSERT_EQ(frame->popup()->levelCount(), 2) << "hovering a submenu entry opens it";
    ASSERT_GE(frame->popup()->levelRect(1).left, frame->popup()->entryRect(0, 5).right) << "beside its title";
    layer.moveTo(*frame, centreOf(0, 2));
    EXPECT_EQ(frame->popup()->hoveredEntry(0), 2) << "another submenu replaces it";
    // Back to title 5, because level 1 shows the submenu hovered last and the click below is meant
    // for entry 4 of that one.
    layer.moveTo(*frame, centreOf(0, 5));
    layer.click(*frame, centreOf(1, 4));
    ASSERT_EQ(listener.changes.size(), 1u);
    // The submenus were built with the same tag and listener, so the tag alone does not tell who
    // reported. The value does: 8 + 5 * 32 + 4 = 172, where a submenu counting for itself would
    // give 4.
    EXPECT_EQ(listener.changes[0].tag, 0x6000);
    EXPECT_EQ(static_cast<int>(listener.changes[0].value) - 8, 164);
    EXPECT_EQ(menu->current(), 172);
}

TEST_F(OptionMenuPopupTest, ClickingASubmenuTitleChoosesNothingEvenWhenTheSubmenuOpensOverIt) {
    // In this small frame the 32-entry submenus are wider than the room beside their title.
    frame->addView(programMenu(&listener, kMenuRect));
    frame->idle();
    layer.click(*frame, {50, 30});
    // Read before the click, while the title is still uncovered.
    const CPoint title = centreOf(0, 3);
    layer.click(*frame, title);
    ASSERT_NE(frame->popup(), nullptr);
    ASSERT_EQ(frame->popup()->levelCount(), 2);
    // Makes sure that the submenu really covers the clicked point. Without the overlap the release
    // could not have hit a submenu entry, and the test would show nothing.
    EXPECT_TRUE(frame->popup()->levelRect(1).pointInside(title));
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(OptionMenuPopupTest, CheckStyleMarksTheCurrentEntry) {
    for (int style : {0, COptionMenu::kCheckStyle}) {
        SCOPED_TRACE(style);
        // A new frame for each style, so that the menu of the first round does not lie under the
        // second.
        frame = std::make_unique<CFrame>(kFrameRect, nullptr, nullptr);
        LoggingMenu* menu = addMenu({"None", "100% Mod. Wheel", "100% MIDI Cont. 1"}, style);
        menu->setCurrent(1);
        layer.click(*frame, {50, 30});
        const PixelImage& screen = frame->screenImage();
        // A strip 16 pixels wide near the left edge of the entry, where the check mark is expected
        // and the text has not begun.
        const auto checkArea = [&](int index) {
            const CRect r = frame->popup()->entryRect(0, index);
            return CRect{r.left + 2, r.top, r.left + 18, r.bottom};
        };
        // Entry 0 is not the current one, so its strip supplies the plain panel colour.
        const uint32_t panel = screen.pixel(checkArea(0).left, checkArea(0).top + 1);
        EXPECT_TRUE(inkBounds(screen, checkArea(0), panel).isEmpty());
        // The strip of the current entry must be blank for style 0 and hold ink for the check
        // style; one comparison covers both rounds.
        EXPECT_EQ(inkBounds(screen, checkArea(1), panel).isEmpty(), style == 0);
        layer.pressKey(*frame, VirtualKey::Escape);
    }
}

TEST_F(OptionMenuPopupTest, ThePopupStaysInsideTheFrameInColumnsWhenItIsTooTall) {
    // 49 transpose entries on a bar near the bottom of a window of the editor's size.
    const CRect window{0, 0, 945, 650};
    frame = std::make_unique<CFrame>(window, nullptr, nullptr);
    // The bar ends at 640 in a window 650 high, which leaves 10 pixels below it, far too few for a
    // list of 49 entries.
    auto menu = std::make_unique<COptionMenu>(CRect{139, 611, 269, 640}, &listener, 0x200D);
    for (int i = -24; i <= 24; ++i) menu->addEntry(std::to_string(i));
    frame->addView(std::move(menu));
    frame->idle();
    layer.click(*frame, {200, 620});
    const PopupMenu* popup = frame->popup();
    ASSERT_NE(popup, nullptr);
    bool twoColumns = false;
    for (int i = 0; i < 49; ++i) {
        const CRect r = popup->entryRect(0, i);
        EXPECT_EQ(r.intersection(window), r) << i;
        // One entry whose left edge differs from that of entry 0 is proof of a further column.
        twoColumns = twoColumns || r.left != popup->entryRect(0, 0).left;
    }
    EXPECT_TRUE(twoColumns);
    EXPECT_EQ(popup->coveredArea().intersection(window), popup->coveredArea());
}

TEST_F(OptionMenuPopupTest, TheBarShowsTheCurrentEntryAndOffersModifierClicksToTheListener) {
    LoggingMenu* menu = addMenu({"Poly", "Mono"});
    menu->setFontColor({255, 255, 0, 255});
    // With no current entry the bar is blank, so its corner pixel gives the background for finding
    // the text later.
    const uint32_t empty = frame->screenImage().pixel(kMenuRect.left, kMenuRect.top);
    EXPECT_TRUE(inkBounds(frame->screenImage(), kMenuRect, empty).isEmpty()) << "no current entry, no text";
    menu->setCurrent(1);
    menu->setDirty();
    frame->idle();
    const CRect ink = inkBounds(frame->screenImage(), kMenuRect, empty);
    EXPECT_FALSE(ink.isEmpty());
    // The left and right margins may differ by 2 pixels: ink from 55 to 86 on a bar from 20 to 120
    // leaves 35 and 34, which passes as centred.
    EXPECT_LE(std::abs((ink.left - kMenuRect.left) - (kMenuRect.right - ink.right)), 2);

    listener.takeModifierClicks = true;
    // The listener claims this click, so the menu must not open. The plain right click below opens
    // it although the listener's setting is unchanged.
    layer.click(*frame, {50, 30}, kLeftButton | kAltKey);
    EXPECT_EQ(frame->popup(), nullptr);
    EXPECT_EQ(listener.modifierClicks, (std::vector<int>{kLeftButton | kAltKey}));
    layer.click(*frame, {50, 30}, kRightButton);
    EXPECT_NE(frame->popup(), nullptr) << "the right button opens it too";
}

}  // namespace
}  // namespace vortan
