// The program browser in the offscreen window: what the strip shows, the menu
// of all programs, choosing and renaming with the pointer and keyboard, and
// the question before an edit is dropped.
#include <string>
#include <string_view>

#include "editor/EditorFixture.h"
#include "editor/toolkit/CDrawContext.h"

namespace vortan::test {
namespace {

// Drives the editor through clicks, keys and plug-in calls, then compares the rendered window with
// a picture the test draws for itself. expectedStrip builds that picture, sameIn compares it pixel
// by pixel, and stripShows and leftPartShows apply both to the window's current picture. Each test
// opens the window itself and pairs the pixels with checks of the plug-in's working and stored
// programs, which differ once a program has been renamed. Changes made on the plug-in side reach
// the strip at the next idle, while a menu choice or a finished rename shows at once.
constexpr CColor kBlack{0, 0, 0, 255};

// The window as the strip should look: the bitmap at 395,539, the texts
// centred in the strip's two parts in the 11-pixel font.
PixelImage expectedStrip(int bitmapId, std::string_view left, std::string_view right) {
    // The image has the size of the whole window, so that one set of coordinates serves both
    // pictures and sameIn needs no offset. Pixels outside the strip stay 0 and must not be
    // compared.
    PixelImage image(kWindowWidth, kWindowHeight, 0);
    CDrawContext context(image);
    CBitmap* face = new CBitmap(bitmapId);
    face->draw(&context, kStripBounds);
    // Gives up the reference that new returned. The bitmap is counted, so it is released with
    // forget and not with delete.
    face->forget();
    context.setFont(FontId::Small);
    context.setFontColor(kBlack);
    context.drawString(left, kStripMenuRect);
    context.drawString(right, kStripNameRect);
    return image;
}

// The pixels of area that differ, and the first of them.
::testing::AssertionResult sameIn(const PixelImage& shown, const PixelImage& expected, const CRect& area) {
    // Right and bottom are exclusive: an area from 539 to 540 is one row. The scan goes row by
    // row, so the first difference is the topmost one, and the leftmost within that row. An empty
    // area counts as equal.
    int differing = 0;
    CPoint first{-1, -1};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (shown.pixel(x, y) == expected.pixel(x, y)) continue;
            // The old count is tested before it rises, so first is set once and keeps the earliest
            // point.
            if (differing++ == 0) first = {x, y};
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first.x << "," << first.y;
}

// Puts a name in the quotes that the strip and the menu entries show around it: formant bass
// becomes 'formant bass'.
std::string quoted(const char* name) {
    std::string text(1, '\'');
    text.append(name).push_back('\'');
    return text;
}

class ProgramBrowserTest : public EditorTest {
protected:
    ::testing::AssertionResult stripShows(int bitmapId, std::string_view left, std::string_view right) {
        return sameIn(picture(), expectedStrip(bitmapId, left, right), kStripBounds);
    }
    // Only the left part, where the name field cannot cover the strip.
    ::testing::AssertionResult leftPartShows(int bitmapId, std::string_view left) {
        // The empty right text does not matter here, as the comparison stops at the edge of the
        // menu part.
        return sameIn(picture(), expectedStrip(bitmapId, left, ""), kStripMenuRect);
    }
    // Looks the menu up afresh on each call, so that a test which closes and reopens the window
    // gets the menu of the present one. The window must have been opened first. Index 0 to 3 is
    // bank A, 4 to 7 is bank B.
    COptionMenu& bankMenu(int index) { return *browser().bankMenus[index]; }
};

TEST_F(ProgramBrowserTest, StripShowsBankNumberEditMarkAndName) {
    // The glowing rim is what tells the two bitmaps apart.
    ASSERT_FALSE(sameIn(expectedStrip(kBrowserActiveBitmapId, "", ""), expectedStrip(kBrowserNormalBitmapId, "", ""),
                        {395, 539, 636, 540}));
    // A bank has 128 programs and the shown number starts at 1: program 200 is 200 - 128 = 72 in
    // bank B, shown as 73. Programs 127 and 128 test both sides of the bank border. The second
    // trailing space is the place of the edit mark.
    struct Case {
        int32_t program;
        const char* left;
    } cases[] = {
        {0, "Bank: A   Program: 1  "},
        {127, "Bank: A   Program: 128  "},
        {128, "Bank: B   Program: 1  "},
        {200, "Bank: B   Program: 73  "},
    };
    // The program is set before each opening, so this tests what a new window draws and not what
    // an idle refreshes.
    for (const Case& c : cases) {
        plugin->setProgram(c.program);
        open();
        EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, c.left, quoted(plugin->working()[c.program].name))) << c.program;
        editor().close();
    }
    // The loop takes its names from the plug-in, so a wrong name there would match itself. One
    // name written out guards against that.
    plugin->setProgram(0);
    open();
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1  ", "'formant bass'"));
}

TEST_F(ProgramBrowserTest, AnEditShowsTheMarkAndAProgramChangeClearsIt) {
    open();
    plugin->parameter(Param::Env1Attack)->setFromEditor(0.35);  // what turning a knob does
    editor().idle();
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1 *", "'formant bass'"));
    // A host's program change shows at the next idle.
    plugin->setProgram(200);
    // Same picture as before the program change: setProgram alone must not redraw the strip.
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1 *", "'formant bass'"));
    editor().idle();
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: B   Program: 73  ", quoted(plugin->working()[200].name)));
    // A rename from the host shows the new name but no edit mark, unlike a rename typed into the
    // strip.
    plugin->setProgramName("from the host");
    editor().idle();
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: B   Program: 73  ", "'from the host'"));
}

TEST_F(ProgramBrowserTest, MenuHoldsEveryProgramInEightBanksOfThirtyTwo) {
    open();
    const char* titles[] = {
        "Bank A Programs 1 -> 32",  "Bank A Programs 33 -> 64", "Bank A Programs 65 -> 96", "Bank A Programs 97 -> 128",
        "Bank B Programs 1 -> 32",  "Bank B Programs 33 -> 64", "Bank B Programs 65 -> 96", "Bank B Programs 97 -> 128",
    };
    COptionMenu& menu = *browser().menu;
    ASSERT_EQ(menu.entryCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(menu.entryText(i), titles[i]);
        // Compared by address: the submenu that opens must be the very object the browser keeps in
        // bankMenus, or later changes to entry texts would miss the visible menu.
        ASSERT_EQ(menu.subMenu(i), &bankMenu(i));
        ASSERT_EQ(bankMenu(i).entryCount(), 32);
        EXPECT_EQ(bankMenu(i).tag(), kProgramMenuTag);
    }
    EXPECT_EQ(menu.tag(), kProgramMenuTag);
    // Entry e of submenu s is program s * 32 + e. Submenu 3, entry 31 is 127, and submenu 4, entry
    // 9 is 137. Numbers start again at 1 in bank B, so 137 shows as 10, padded to three
    // characters.
    EXPECT_EQ(bankMenu(0).entryText(0), "  1 'formant bass'");
    EXPECT_EQ(bankMenu(3).entryText(31), "128 " + quoted(plugin->stored()[127].name));
    EXPECT_EQ(bankMenu(4).entryText(9), " 10 " + quoted(plugin->stored()[137].name));
    // The toolkit numbers the submenus 0 to 7, then their entries from 8 on.
    EXPECT_EQ(menu.entryNumber(&bankMenu(5), 4), 8 + 164);
}

TEST_F(ProgramBrowserTest, ChoosingTheFifthEntryOfTheSixthSubmenuSelectsProgram164) {
    open();
    openProgramMenu();
    ASSERT_NE(frame().popup(), nullptr);
    EXPECT_TRUE(browser().active);
    EXPECT_TRUE(stripShows(kBrowserActiveBitmapId, "Bank: A   Program: 1  ", "'formant bass'"))
        << "the strip glows while the menu is open";

    // Both indices count from 0: 5 * 32 + 4 = 164, which the strip shows as 164 - 128 + 1 = 37 in
    // bank B.
    chooseFromMenu(5, 4);
    EXPECT_EQ(frame().popup(), nullptr);
    EXPECT_EQ(plugin->currentProgramIndex(), 164);
    EXPECT_FALSE(browser().active);
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: B   Program: 37  ", quoted(plugin->working()[164].name)))
        << "shown at once, without waiting for an idle";
    EXPECT_TRUE(layer.questions().empty()) << "nothing was edited";
}

TEST_F(ProgramBrowserTest, ClosingTheMenuWithoutAChoiceChangesNothing) {
    open();
    openProgramMenu();
    // Escape closes the popup without reporting an entry, so the program stays and the glow has to
    // go.
    layer.pressKey(frame(), VirtualKey::Escape);
    EXPECT_EQ(frame().popup(), nullptr);
    EXPECT_EQ(plugin->currentProgramIndex(), 0);
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1  ", "'formant bass'"));
}

TEST_F(ProgramBrowserTest, RenamingChangesTheWorkingNameAndItsMenuEntryAtOnce) {
    plugin->selectProgramFromEditor(130);
    // Copied before the rename, so the later checks compare with the old text and not with memory
    // that may have changed.
    const std::string storedName = plugin->stored()[130].name;
    open();
    click(centre(kStripNameRect));
    EXPECT_TRUE(browser().active);
    EXPECT_TRUE(leftPartShows(kBrowserActiveBitmapId, "Bank: B   Program: 3  ")) << "the strip glows while editing";
    layer.typeText(frame(), "Renamed");
    layer.pressKey(frame(), VirtualKey::Return);

    // A rename touches the working copy and marks the program as edited. The stored name stays,
    // and the check after reopening relies on that.
    EXPECT_STREQ(plugin->working()[130].name, "Renamed");
    EXPECT_EQ(plugin->stored()[130].name, storedName) << "until it is stored";
    EXPECT_EQ(bankMenu(4).entryText(2), "  3 'Renamed'") << "the first bank B submenu, third entry";
    EXPECT_TRUE(plugin->isProgramEdited());
    EXPECT_FALSE(browser().active);
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: B   Program: 3 *", "'Renamed'"));

    // The menu is built from the stored names whenever the window opens.
    editor().close();
    open();
    // After reopening, menu and strip disagree on purpose: the entry has the stored name again,
    // while the strip still shows the working name and its mark.
    EXPECT_EQ(bankMenu(4).entryText(2), "  3 " + quoted(storedName.c_str()));
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: B   Program: 3 *", "'Renamed'"));
}

TEST_F(ProgramBrowserTest, NameFieldEditsKeepAtMostAProgramNamesLength) {
    plugin->selectProgramFromEditor(130);
    open();
    // 36 characters are typed and the 24 from a to x remain. The menu entry must be cut at the
    // same place as the program's name.
    rename("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(plugin->working()[130].name, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(bankMenu(4).entryText(2), "  3 'abcdefghijklmnopqrstuvwx'");

    // Escape puts the name back, and an edit left unchanged reports nothing.
    plugin->setProgram(131);
    // The program change also cleared the edited state left by the rename above. Without it the
    // check that nothing is edited would fail for the wrong reason.
    const std::string name = plugin->working()[131].name;
    click(centre(kStripNameRect));
    layer.typeText(frame(), "thrown away");
    layer.pressKey(frame(), VirtualKey::Escape);
    click(centre(kStripNameRect));
    layer.pressKey(frame(), VirtualKey::Return);
    EXPECT_EQ(plugin->working()[131].name, name);
    EXPECT_FALSE(plugin->isProgramEdited());

    // A click elsewhere ends the edit and keeps it.
    click(centre(kStripNameRect));
    layer.typeText(frame(), "kept");
    // The point 10,10 lies far outside the strip, so the field loses the edit to a click and not
    // to a key. The text is kept, as with Return.
    click({10, 10});
    EXPECT_STREQ(plugin->working()[131].name, "kept");
}

TEST_F(ProgramBrowserTest, ClosingTheWindowDuringAnEditDropsIt) {
    open();
    click(centre(kStripNameRect));
    layer.typeText(frame(), "never committed");
    // Closing must not commit the open field: neither the name nor the edited state may change,
    // although text was already typed.
    editor().close();
    EXPECT_STREQ(plugin->working()[0].name, "formant bass");
    EXPECT_FALSE(plugin->isProgramEdited());
    open();
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1  ", "'formant bass'"));
}

TEST_F(ProgramBrowserTest, ChoosingAProgramAsksBeforeAnEditIsLost) {
    open();
    // Read before the edit, as the value that OK has to bring back.
    const double stored = plugin->parameter(Param::Env1Attack)->value;
    plugin->parameter(Param::Env1Attack)->setFromEditor(0.35);
    editor().idle();

    openProgramMenu();
    chooseFromMenu(0, 3);  // Cancel, as no answer is queued
    ASSERT_EQ(layer.questions().size(), 1u);
    EXPECT_EQ(layer.questions()[0].text, "Lose current edit?");
    EXPECT_EQ(layer.questions()[0].caption, "Program Edited");
    EXPECT_EQ(frame().messageBox(), nullptr) << "the box is gone once answered";
    EXPECT_EQ(plugin->currentProgramIndex(), 0);
    EXPECT_TRUE(plugin->isProgramEdited());
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1 *", "'formant bass'"));

    // The current program again, with OK: back to its stored state.
    layer.queueConfirmAnswer(true);
    openProgramMenu();
    chooseFromMenu(0, 0);
    EXPECT_EQ(layer.questions().size(), 2u);
    EXPECT_EQ(plugin->currentProgramIndex(), 0);
    EXPECT_FALSE(plugin->isProgramEdited());
    EXPECT_DOUBLE_EQ(plugin->parameter(Param::Env1Attack)->value, stored);
    EXPECT_TRUE(stripShows(kBrowserNormalBitmapId, "Bank: A   Program: 1  ", "'formant bass'"));

    // OK cleared the edited state, so a new edit is needed to raise the third question. The count
    // rises by exactly one with each choice, which shows that no choice asks twice.
    plugin->parameter(Param::Env1Attack)->setFromEditor(0.35);
    layer.queueConfirmAnswer(true);
    openProgramMenu();
    chooseFromMenu(0, 3);
    EXPECT_EQ(layer.questions().size(), 3u);
    EXPECT_EQ(plugin->currentProgramIndex(), 3);
    EXPECT_FALSE(plugin->isProgramEdited());
}

}  // namespace
}  // namespace vortan::test
