// The panel's dropdowns, buttons, MIDI controller buttons and help pages in
// an open window, driven with scripted input, with the audio side rendering
// where the player or the MIDI intake takes part.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/vst/VstAbi.h"
#include "editor/EditorFixture.h"
#include "editor/PanelButtons.h"
#include "editor/PanelDropdowns.h"
#include "editor/PanelLayout.h"

namespace vortan::test {
namespace {

// Works the open window as a user, a host and the audio thread would, and checks the plugin's
// state and the drawn pixels after each action. Clicks go to the centre of an element found by its
// tag or section name. A change from the host or the audio side reaches the views when the editor
// idles, and a click that concerns the player needs rendered blocks before its effect can be seen.
// Tests therefore keep the order action, render, idle, check, and leave out the steps they do not
// need.
constexpr int32_t kLfo1Waveform = 20;
constexpr int32_t kTranspose = 136;
constexpr int32_t kLfo1WaveformTag = 0x2007;
constexpr int32_t kTransposeTag = 0x200D;
constexpr int32_t kLoadTag = 0x2045;
constexpr int32_t kSaveTag = 0x2046;
constexpr int32_t kDemoTag = 0x1005;
constexpr int32_t kDemoAutoTag = 0x1006;
constexpr int32_t kUpTag = 0x1001;
constexpr int32_t kDownTag = 0x1002;
// Entry numbers count within their own menu: this one belongs to the load bar, the next two to the
// save bar.
constexpr int kLoadFromClipboard = 1;
constexpr int kStoreToProgram = 0;
constexpr int kCopyToClipboard = 2;
constexpr int kControlChange = 0xB0;
constexpr int kLastProgram = 255;

class Panel : public EditorTest {
protected:
    // The window is open when a test body starts. Tests that need it closed close it themselves.
    void SetUp() override {
        EditorTest::SetUp();
        open();
    }

    template <typename Element>
    Element& find(Element* list, int32_t tag) {
        // Walks the linked list up to the first element with the tag. A missing tag fails the test
        // but does not stop it, so the head is returned to give the caller something to refer to;
        // the list must not be empty.
        for (Element* e = list; e != nullptr; e = e->next)
            if (e->tag == tag) return *e;
        ADD_FAILURE() << "no element " << std::hex << tag;
        return *list;
    }
    PanelDropdown& dropdown(int32_t tag) {
        return static_cast<PanelDropdown&>(find(plugin->editorState().dropdownList, tag));
    }
    // The menu exists only while the window is open and is null after a close, so bar and barRect
    // must not be used on a closed editor.
    COptionMenuDropdown& bar(int32_t tag) { return *static_cast<COptionMenuDropdown*>(dropdown(tag).menu); }
    CRect barRect(int32_t tag) { return bar(tag).rect(); }
    PanelButton& button(int32_t tag) { return static_cast<PanelButton&>(find(plugin->editorState().buttonList, tag)); }
    // Slots count from 1: slot 1 has tag 0x5047 and slot 4 has 0x504A.
    PanelMidiContEntry& learnButton(int32_t slot) {
        return static_cast<PanelMidiContEntry&>(find(plugin->editorState().midiContList, 0x5046 + slot));
    }
    PanelHelpEntry& helpEntry(const char* section) {
        HelpEntry* h = plugin->editorState().helpList;
        // List entries carry no section name here; the row and the list entry are advanced
        // together. This relies on the help list having the same order as kHelpEntries.
        for (const HelpRow& item : kHelpEntries) {
            if (std::string_view(item.section) == section) return static_cast<PanelHelpEntry&>(*h);
            h = h->next;
        }
        ADD_FAILURE() << "no help entry " << section;
        return static_cast<PanelHelpEntry&>(*h);
    }
    void clickTitle(const char* section) { click(centre(helpEntry(section).titleRect())); }
    void chooseEntry(int entry) {
        // A failed assertion leaves only this helper, and the test itself goes on.
        ASSERT_NE(frame().popup(), nullptr) << "no menu open";
        click(centre(frame().popup()->entryRect(0, entry)));
    }
    // The first block after construction or a program switch is a reset
    // block; the ones after it play.
    void render(int frames = 64) {
        renderBlock(frames);
        renderBlock(frames);
    }
    void renderBlock(int frames) {
        std::vector<float> l(frames), r(frames);
        float* outputs[2] = {l.data(), r.data()};
        plugin->processReplacing(nullptr, outputs, frames);
    }
    void sendController(int number, int value) {
        vst::VstMidiEvent e = vst::midiEvent(0, kControlChange, number, value);
        const void* events[] = {&e};
        // The events are handed over first and the blocks rendered after them, so the audio side
        // has dealt with the controller when this returns.
        plugin->processEvents({1, events});
        render();
    }
    // Reads row by row, without the right and bottom edges. bitmapPixels uses the same order, so
    // the two results can be compared directly.
    std::vector<uint32_t> area(const CRect& r) {
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(picture().pixel(x, y));
        return pixels;
    }
    // A negative row count takes the whole bitmap. A smaller count takes the top rows, which picks
    // the first frame of a bitmap with stacked frames.
    std::vector<uint32_t> bitmapPixels(int id, int rows = -1) {
        CBitmap* b = new CBitmap(id);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < (rows < 0 ? b->height() : rows); ++y)
            for (int x = 0; x < b->width(); ++x) pixels.push_back(b->image().pixel(x, y));
        // Gives up the reference from new; the pixels were copied before.
        b->forget();
        return pixels;
    }
    void selectProgram(int32_t program) {
        plugin->setProgram(program);
        // Lets the views catch up with the new program before the test clicks or reads them.
        editor().idle();
    }
};

TEST_F(Panel, EveryViewLiesInsideTheWindow) {
    for (int i = 0; i < frame().viewCount(); ++i) {
        const CRect r = frame().view(i)->rect();
        EXPECT_EQ(r.intersection(frame().rect()), r) << "view " << i;
    }
    EXPECT_EQ(helpEntry("Effects").pageRect().bottom, 621);
}

// ---- Dropdowns ------------------------------------------------------------------

TEST_F(Panel, TheTransposeBarShowsSignedSemitones) {
    struct Case {
        int choice;
        const char* text;
    } cases[] = {{0, "Transpose = -24"}, {23, "Transpose = -1"}, {24, "Transpose = 0"}, {25, "Transpose = +1"},
                 {48, "Transpose = +24"}};
    for (const Case& c : cases) {
        // 49 choices lie on the steps 0 to 48, and the shown number is the choice minus 24: choice
        // 23 gives -1. Only values above 0 get a plus sign.
        plugin->setParameter(kTranspose, static_cast<float>(c.choice) / 48.0f);
        editor().idle();
        EXPECT_EQ(plugin->parameter(kTranspose)->choice.load(), c.choice);
        EXPECT_EQ(bar(kTransposeTag).composedText(), c.text);
    }
}

TEST_F(Panel, AHostChangeShowsAtOnceWhenOpenAndOnOpeningWhenClosed) {
    plugin->setParameter(kLfo1Waveform, 2.0f / 4.0f);
    editor().idle();
    EXPECT_EQ(bar(kLfo1WaveformTag).composedText(), "Shape = Ramp");
    // Kept to show later that the bar was drawn anew, as the composed text alone would not prove
    // it.
    const std::vector<uint32_t> ramp = area(barRect(kLfo1WaveformTag));

    editor().close();
    EXPECT_EQ(dropdown(kLfo1WaveformTag).menu, nullptr);
    // No view exists to take this change, so the bar has to read the parameter when the window
    // opens. There is no idle after open, which shows that opening alone is enough.
    plugin->setParameter(kLfo1Waveform, 4.0f / 4.0f);
    open();
    EXPECT_EQ(bar(kLfo1WaveformTag).composedText(), "Shape = Wander");
    EXPECT_NE(area(barRect(kLfo1WaveformTag)), ramp) << "the bar is drawn with the new text";
}

TEST_F(Panel, ChoosingAShapeSetsTheParameterAndTellsTheHost) {
    click(centre(barRect(kLfo1WaveformTag)));
    ASSERT_NE(frame().popup(), nullptr);
    EXPECT_EQ(frame().popupOwner(), dropdown(kLfo1WaveformTag).menu);
    chooseEntry(3);
    EXPECT_EQ(frame().popup(), nullptr);
    // The parameter changes within the click itself; only the bar's text waits for the idle below.
    EXPECT_EQ(plugin->parameter(kLfo1Waveform)->choice.load(), 3);
    EXPECT_TRUE(plugin->isProgramEdited());
    editor().idle();
    EXPECT_EQ(bar(kLfo1WaveformTag).composedText(), "Shape = Samp Hold");
}

TEST_F(Panel, LoadFromClipboardIsGreyedUntilACopy) {
    click(centre(barRect(kLoadTag)));
    ASSERT_NE(frame().popup(), nullptr);
    EXPECT_FALSE(bar(kLoadTag).isEntryEnabled(kLoadFromClipboard));
    EXPECT_EQ(bar(kLoadTag).entryDisplayText(kLoadFromClipboard), "Load from clipboard");
    chooseEntry(kLoadFromClipboard);  // a greyed entry cannot be chosen
    EXPECT_FALSE(plugin->isClipboardFull());
    // The click on a greyed entry may leave the menu open, and the next click would then go to the
    // menu and not to the save bar.
    if (frame().popup() != nullptr) layer.pressKey(frame(), VirtualKey::Escape);

    click(centre(barRect(kSaveTag)));
    chooseEntry(kCopyToClipboard);
    EXPECT_TRUE(plugin->isClipboardFull());

    // The copy comes back over an edited program, after the question.
    plugin->setParameter(kLfo1Waveform, 1.0f);
    ASSERT_TRUE(plugin->isProgramEdited());
    // The answer has to be queued before the click, because the question comes up while the entry
    // is being chosen.
    layer.queueConfirmAnswer(true);
    click(centre(barRect(kLoadTag)));
    EXPECT_TRUE(bar(kLoadTag).isEntryEnabled(kLoadFromClipboard));
    chooseEntry(kLoadFromClipboard);
    EXPECT_FALSE(plugin->isProgramEdited());
    // The copy was taken from program 0 before the edit, so loading it brings back the stored
    // waveform and clears the edit mark.
    EXPECT_EQ(plugin->parameter(kLfo1Waveform)->choice.load(), plugin->stored()[0].lfo[0].waveform.load());
}

TEST_F(Panel, StoreToProgramIsGreyedOnFactoryPrograms) {
    struct Case {
        int32_t program;
        // Programs 0 to 127 are the factory ones and 128 to 255 can be stored to; the cases take
        // both sides of the border and both ends.
        bool enabled;
    } cases[] = {{0, false}, {127, false}, {128, true}, {255, true}};
    for (const Case& c : cases) {
        selectProgram(c.program);
        click(centre(barRect(kSaveTag)));
        ASSERT_NE(frame().popup(), nullptr);
        EXPECT_EQ(bar(kSaveTag).isEntryEnabled(kStoreToProgram), c.enabled) << c.program;
        // The menu has to be gone before the next case clicks the bar again.
        layer.pressKey(frame(), VirtualKey::Escape);
        EXPECT_EQ(frame().popup(), nullptr);
    }
}

TEST_F(Panel, StoringFromTheSaveMenuTellsAStoreThatDidNotReachTheDisk) {
    // A user bank of this test's own, which then goes missing.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "panel-store";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string previous = std::getenv("APPDATA") != nullptr ? std::getenv("APPDATA") : "";
    // The folder is in place only while the plugin is constructed, and the old value returns
    // straight afterwards. The editor is closed before that, since its window belongs to the
    // plugin being replaced.
    setenv("APPDATA", folder.c_str(), 1);
    editor().close();
    plugin = std::make_unique<TarvexVst>(nullptr);
    setenv("APPDATA", previous.c_str(), 1);
    open();
    // A program above 127, as the store entry is greyed on the others.
    selectProgram(130);
    plugin->setParameter(kLfo1Waveform, 1.0f);
    ASSERT_TRUE(plugin->isProgramEdited());

    struct Case {
        bool bankThere;
        bool told;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        // Without its bank file the store fails. This case has to come second, since the first one
        // needs the file.
        if (!c.bankThere) fs::remove(folder / "tarvexvstb.dat");
        // Questions pile up over the cases, so only the growth of the list tells whether this
        // store raised one.
        const size_t asked = layer.questions().size();
        click(centre(barRect(kSaveTag)));
        chooseEntry(kStoreToProgram);
        EXPECT_EQ(layer.questions().size(), asked + (c.told ? 1 : 0)) << c.bankThere;
        if (c.told) {
            EXPECT_EQ(layer.questions().back().caption, "Store to Program");
            EXPECT_NE(layer.questions().back().text.find("Nothing was stored"), std::string::npos);
        }
        EXPECT_EQ(plugin->isProgramEdited(), !c.bankThere) << "the edit mark goes only with a stored program";
        // The first case stores the program and clears its edit mark. This change, choice 3
        // against the stored 4, marks it edited again for the next case.
        plugin->setParameter(kLfo1Waveform, 0.75f);
    }
    fs::remove_all(folder);
}

TEST_F(Panel, TheLoadAndSaveBarsDrawOnlyTheirBitmaps) {
    struct Case {
        int32_t tag;
        int bitmap;
    } cases[] = {{kLoadTag, 423}, {kSaveTag, 427}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar(c.tag).composedText(), "");
        EXPECT_EQ(area(barRect(c.tag)), bitmapPixels(c.bitmap)) << c.tag;
    }
}

// ---- Buttons --------------------------------------------------------------------

TEST_F(Panel, TheProgramArrowsStepAndStopAtTheEnds) {
    struct Case {
        int32_t from;
        int32_t tag;
        int32_t to;
    } cases[] = {{0, kDownTag, 0}, {0, kUpTag, 1}, {128, kDownTag, 127}, {kLastProgram, kUpTag, kLastProgram},
                 {kLastProgram, kDownTag, 254}};
    for (const Case& c : cases) {
        selectProgram(c.from);
        click(centre(button(c.tag).kickButton->rect()));
        EXPECT_EQ(plugin->currentProgramIndex(), c.to) << c.from << " " << std::hex << c.tag;
    }
}

TEST_F(Panel, TheDemoButtonsStartAndStopThePlayerAndShowIt) {
    PanelKickButton& demo = *static_cast<PanelKickButton*>(button(kDemoTag).kickButton);
    PanelKickButton& autoDemo = *static_cast<PanelKickButton*>(button(kDemoAutoTag).kickButton);
    click(centre(demo.rect()));
    // The click only asks for the demo; the player takes the request while rendering, and the idle
    // after it lights the button.
    render();
    editor().idle();
    EXPECT_TRUE(plugin->isDemoPlaying());
    EXPECT_TRUE(demo.lit);
    EXPECT_FALSE(autoDemo.lit);
    const std::vector<uint32_t> frames = bitmapPixels(404);
    // The bitmap holds two frames of 84 x 25 on top of each other. Skipping 84 * 25 = 2100 pixels
    // leaves the lower one, the pressed frame.
    EXPECT_EQ(area(demo.rect()), std::vector<uint32_t>(frames.begin() + 84 * 25, frames.end()))
        << "the playing demo shows its pressed frame";

    click(centre(demo.rect()));
    render();
    editor().idle();
    EXPECT_FALSE(plugin->isDemoPlaying());
    EXPECT_FALSE(demo.lit);
    EXPECT_EQ(area(demo.rect()), bitmapPixels(404, 25));

    click(centre(autoDemo.rect()));
    render();
    editor().idle();
    EXPECT_TRUE(plugin->isDemoAuto());
    EXPECT_TRUE(autoDemo.lit);
    click(centre(autoDemo.rect()));
    render();
    editor().idle();
    EXPECT_FALSE(plugin->isDemoAuto());
    // Switching the automatic demo off also stops the piece that is playing.
    EXPECT_FALSE(plugin->isDemoPlaying());
    EXPECT_FALSE(autoDemo.lit);
}

// ---- MIDI learn -----------------------------------------------------------------

TEST_F(Panel, LearningMovesBetweenSlotsAndCancelsOnASecondPress) {
    struct Step {
        int32_t press;
        int32_t learning;
    } steps[] = {{1, 1}, {3, 3}, {3, -1}, {2, 2}, {2, -1}};
    for (const Step& s : steps) {
        click(centre(learnButton(s.press).rect()));
        EXPECT_EQ(plugin->learnSlot(), s.learning) << "after pressing slot " << s.press;
        // All four buttons are compared after each press, so a rim left behind on the previous
        // slot would show.
        for (int32_t slot = 1; slot <= 4; ++slot) {
            const int bitmap = slot == s.learning ? kMidiContButtons[slot - 1].learningBitmapId
                                                  : kMidiContButtons[slot - 1].normalBitmapId;
            // The bitmap's top row lies above the text.
            std::vector<uint32_t> row = bitmapPixels(bitmap, 1);
            std::vector<uint32_t> shown = area(CRect::fromSize(learnButton(slot).rect().left, learnButton(slot).rect().top, 107, 1));
            EXPECT_EQ(shown, row) << "slot " << slot;
        }
    }
}

TEST_F(Panel, TheLearnedNumberShowsAfterTheControllerMoves) {
    PanelMidiContEntry& slot2 = learnButton(2);
    const std::vector<uint32_t> before = area(slot2.rect());
    click(centre(slot2.rect()));
    sendController(40, 0);
    sendController(40, 100);
    EXPECT_EQ(plugin->learnSlot(), -1);
    EXPECT_EQ(plugin->slotControllerNumber(2), 40);
    // The controller was handled during rendering, which must not touch the views; they belong to
    // the editor. The idle below notices the new number and redraws at once, so the view is not
    // dirty afterwards either.
    EXPECT_FALSE(slot2.view->isDirty()) << "the audio side leaves the views alone";
    editor().idle();
    EXPECT_FALSE(slot2.view->isDirty());
    // Learning ended (no rim) and the text says #40, not #17.
    const std::vector<uint32_t> after = area(slot2.rect());
    // The first 107 pixels are the button's top row, which the text does not reach. It has to
    // match the normal bitmap, while the full area differs because of the new number.
    EXPECT_EQ(std::vector<uint32_t>(after.begin(), after.begin() + 107), bitmapPixels(413, 1));
    EXPECT_NE(after, before);
    // The controller number is set as a share of 127, so 17 / 127 gives number 17 and the picture
    // from the start.
    plugin->setParameter(141, 17.0f / 127.0f);  // back to #17 from the host
    render();
    editor().idle();
    EXPECT_EQ(area(slot2.rect()), before);
}

// ---- Help pages -----------------------------------------------------------------

TEST_F(Panel, TwinSectionsShareOnePage) {
    struct Case {
        const char* first;
        const char* twin;
    } cases[] = {{"Envelope 1", "Envelope 2"}, {"L.F.O. 1", "L.F.O. 2"}, {"Vortan 1", "Vortan 2"}};
    for (const Case& c : cases) {
        clickTitle(c.first);
        ASSERT_TRUE(helpEntry(c.first).showing) << c.first;
        const std::vector<uint32_t> page = area(helpEntry(c.first).pageRect());
        click(centre(helpEntry(c.first).pageRect()));
        ASSERT_FALSE(plugin->editorState().helpShowing);
        clickTitle(c.twin);
        // Twins have the same page id, and the search by id stops at the first entry. The page
        // therefore opens at the first entry's place even when the twin's title was clicked.
        EXPECT_TRUE(helpEntry(c.first).showing) << "the first entry of the id shows the page";
        EXPECT_FALSE(helpEntry(c.twin).showing);
        EXPECT_EQ(area(helpEntry(c.first).pageRect()), page) << c.twin;
        click(centre(helpEntry(c.first).pageRect()));
    }
}

TEST_F(Panel, TheEffectsPageCoversMostOfTheWindowAndAClickAnywhereOnItHidesIt) {
    const std::vector<uint32_t> panel = area(frame().rect());
    PanelHelpEntry& effects = helpEntry("Effects");
    const CRect page = effects.pageRect();
    EXPECT_EQ(page, (CRect{150, 10, 832, 621}));
    // The right and bottom edges count as part of the page for clicks: 832,621 hides it, although
    // the last pixel drawn is 831,620.
    const CPoint points[] = {{page.left, page.top}, {page.right, page.bottom}, centre(page), {page.left, page.bottom - 1},
                             {page.right - 1, page.top + 3}};
    for (const CPoint& p : points) {
        clickTitle("Effects");
        ASSERT_TRUE(effects.showing);
        EXPECT_EQ(area(page), bitmapPixels(437));
        click(p);
        EXPECT_FALSE(effects.showing) << p.x << "," << p.y;
        EXPECT_FALSE(plugin->editorState().helpShowing);
        EXPECT_EQ(plugin->parameter(kLfo1Waveform)->choice.load(), 0) << "the click went to the page only";
        EXPECT_EQ(frame().popup(), nullptr);
        // No idle comes between the click and this comparison, so hiding the page has to redraw
        // what lay under it.
        EXPECT_EQ(area(frame().rect()), panel) << "the panel shows again at once";
    }
}

TEST_F(Panel, OnePageAtATime) {
    clickTitle("Keyboard");
    ASSERT_TRUE(helpEntry("Keyboard").showing);
    // Titles the page leaves uncovered do nothing while it shows.
    for (const char* other : {"Effects", "Phazor", "Envelope 1"}) {
        clickTitle(other);
        EXPECT_FALSE(helpEntry(other).showing) << other;
    }
    EXPECT_TRUE(helpEntry("Keyboard").showing);
    // A title under the page does not take the click meant for the page.
    PanelHelpEntry& keyboard = helpEntry("Keyboard");
    // The point lies on both the Formant title and the keyboard page. The page has to get the
    // click and close, and the title must not open its own page.
    click(centre(helpEntry("Formant").titleRect().intersection(keyboard.pageRect())));
    EXPECT_FALSE(keyboard.showing);
    EXPECT_FALSE(helpEntry("Formant").showing);
    clickTitle("Keyboard");
    // Clicks beside the page still reach the controls.
    click(centre(barRect(kSaveTag)));
    EXPECT_NE(frame().popup(), nullptr);
}

TEST_F(Panel, AShownPageStaysOnTopOfControlsThatRedrawUnderIt) {
    clickTitle("Effects");
    const std::vector<uint32_t> page = bitmapPixels(437);
    plugin->setParameter(kLfo1Waveform, 0.5f);  // a bar under the page redraws
    plugin->setParameter(132, 0.9f);             // and a knob
    // Both controls redraw here. If they painted straight over the page, its pixels would no
    // longer equal the bitmap.
    editor().idle();
    EXPECT_EQ(area(helpEntry("Effects").pageRect()), page);
}

// ---- Closing the window -----------------------------------------------------------

TEST_F(Panel, APageShownAtCloseIsGoneWhenTheWindowOpensAgain) {
    const std::vector<uint32_t> panel = area(frame().rect());
    clickTitle("Formant");
    ASSERT_TRUE(plugin->editorState().helpShowing);
    editor().close();
    // Closing takes down the page views and clears every showing mark. A mark left set would block
    // the titles after the next open, because only one page may show.
    for (HelpEntry* h = plugin->editorState().helpList; h != nullptr; h = h->next) {
        EXPECT_EQ(h->pageView, nullptr);
        EXPECT_FALSE(h->showing);
    }
    open();
    EXPECT_FALSE(plugin->editorState().helpShowing);
    EXPECT_EQ(area(frame().rect()), panel);
    clickTitle("Formant");
    EXPECT_TRUE(helpEntry("Formant").showing) << "titles work again";
}

TEST_F(Panel, APopupOpenWhenTheHostClosesTheWindowLeavesNothingBehind) {
    const std::vector<uint32_t> panel = area(frame().rect());
    click(centre(barRect(kTransposeTag)));
    ASSERT_NE(frame().popup(), nullptr);
    editor().close();
    for (Dropdown* d = plugin->editorState().dropdownList; d != nullptr; d = d->next) EXPECT_EQ(d->menu, nullptr);
    // Closing with an open menu chooses nothing, so the parameter keeps the program's value.
    EXPECT_EQ(plugin->parameter(kTranspose)->choice.load(), plugin->stored()[0].transpose.load());
    open();
    EXPECT_EQ(frame().popup(), nullptr);
    EXPECT_EQ(area(frame().rect()), panel) << "no bar stays lit";
    click(centre(barRect(kTransposeTag)));
    EXPECT_EQ(frame().popupOwner(), dropdown(kTransposeTag).menu);
}

TEST_F(Panel, ADemoStartedFromTheWindowStopsWhenItCloses) {
    struct Case {
        int32_t tag;
    } cases[] = {{kDemoTag}, {kDemoAutoTag}};
    for (const Case& c : cases) {
        click(centre(button(c.tag).kickButton->rect()));
        render();
        ASSERT_TRUE(plugin->isDemoPlaying());
        editor().close();
        // Closing only asks the player to stop; the request takes effect in the next blocks. The
        // window is opened again for the next case and to see the button unlit.
        render();
        EXPECT_FALSE(plugin->isDemoPlaying()) << std::hex << c.tag;
        EXPECT_FALSE(plugin->isDemoAuto());
        open();
        EXPECT_FALSE(static_cast<PanelKickButton*>(button(c.tag).kickButton)->lit);
    }
    // A demo the window did not start (a host's request) plays on.
    plugin->toggleDemo();
    render();
    editor().close();
    render();
    EXPECT_TRUE(plugin->isDemoPlaying());
}

// Open and close a hundred times while the audio thread renders (a demo
// playing) and a host thread automates; the sanitizers watch.
TEST_F(Panel, OpenCloseCyclesWithADemoPlayingAndAutomation) {
    // The fixture has already opened the window; closing it here lets every cycle begin with an
    // open.
    editor().close();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> l(128), r(128);
        float* outputs[2] = {l.data(), r.data()};
        while (!done.load()) plugin->processReplacing(nullptr, outputs, 128);
    });
    std::thread host([&] {
        for (int i = 0; !done.load(); ++i) {
            // i % 5 runs through the five shapes and i % 49 through all transpositions, so the
            // bars have a new text to show nearly all the time.
            plugin->setParameter(kLfo1Waveform, static_cast<float>(i % 5) / 4.0f);
            plugin->setParameter(kTranspose, static_cast<float>(i % 49) / 48.0f);
            std::this_thread::yield();
        }
    });
    for (int cycle = 0; cycle < 100; ++cycle) {
        open();
        // Cycles 0, 4, 8 click the demo and 2, 6, 10 the automatic one. With the menu on every
        // third cycle and the help page on every fifth, the window closes in many different
        // states.
        if (cycle % 2 == 0) click(centre(button(cycle % 4 == 0 ? kDemoTag : kDemoAutoTag).kickButton->rect()));
        if (cycle % 3 == 0) click(centre(barRect(kLfo1WaveformTag)));
        if (cycle % 5 == 0) clickTitle("Mixer");
        editor().idle();
        editor().close();
    }
    // Has to come before the joins, as both loops run until they see it. The threads use done and
    // the plugin by reference, so they must have ended before the test returns.
    done.store(true);
    audio.join();
    host.join();
    EXPECT_FALSE(editor().isOpen());
}

}  // namespace
}  // namespace vortan::test
