// The editor as the single listener of every control: each tag group reaches
// the element that owns the control, and tags nobody owns change nothing.
#include <memory>
#include <vector>

#include "editor/Buttons.h"
#include "editor/ControlTags.h"
#include "editor/Dropdown.h"
#include "editor/ValueControl.h"
#include "editor/toolkit/CKickButton.h"
#include "editor/toolkit/COptionMenu.h"
#include "editor/EditorFixture.h"

namespace vortan::test {
namespace {

// Sends control values to the open editor and checks which element reacts. Small test elements of
// each family are linked into the plug-in's editor lists before the window opens, and opening it
// attaches their views. The top hex digit of a tag picks the group and the rest picks the element,
// so 0x3224 is the MIDI menu of control 0x224 and 0x4224 its source menu. Most checks go through
// send, which hands a value straight to valueChanged without the pointer. Dirty checks first run
// an idle, so that a view found dirty was marked by the value just sent.
constexpr int32_t kLfoWaveform = 20;      // a choice, 0 to 4
constexpr int32_t kAttackMidi = 4;        // a MIDI assignment, 0 to 15
constexpr int32_t kPitchSlotMidi = 29;    // a modulated slot's MIDI assignment
constexpr int32_t kPitchSlotSource = 30;  // and its source, 0 to 7
// The two rectangles do not overlap, so a click at the button's centre, 25,25, cannot land on
// another element. The other test elements may share one place, as they get their values by tag.
constexpr CRect kButtonRect{10, 10, 40, 40};
constexpr CRect kElementRect{50, 10, 80, 40};

// Counts its runs instead of acting, so that a test can tell one run from two. The kick button
// gets the element's tag, by which the editor finds its way back to the element.
struct TestButton : Button {
    TestButton(int32_t t) { tag = t; }
    bool action() override {
        ++runs;
        return true;
    }
    void attachViews(CControlListener& listener, CFrame& frame) override {
        kickButton = frame.addView(std::make_unique<CKickButton>(kButtonRect, &listener, tag, kButtonRect.height(), nullptr));
    }
    int runs = 0;
};

// Stands for both kinds of dropdown: with a parameter the choice is written to it, and with null
// it goes to action, which records it. The order and number of calls can be read from actions.
struct TestDropdown : Dropdown {
    TestDropdown(int32_t t, ParameterX* shown) {
        tag = t;
        parameter = shown;
    }
    void action(int32_t choice) override { actions.push_back(choice); }
    void attachViews(CControlListener& listener, CFrame& frame) override {
        menu = frame.addView(std::make_unique<COptionMenu>(kElementRect, &listener, tag));
    }
    std::vector<int32_t> actions;
};

// A control with a MIDI parameter and, if source is not null, a source menu as well. sourceMenu
// points into the object itself, so the object must not be copied or moved; make_unique keeps it
// at one address.
struct TestControl : ControlDescriptor {
    TestControl(int32_t t, ParameterX* midi, ParameterX* source) {
        tag = t;
        midiParameter = midi;
        sourceParameter = source;
        if (source != nullptr) {
            menu.tag = groupTag(TagGroup::SourceMenu, t);
            sourceMenu = &menu;
        }
    }
    void attachViews(CControlListener&, CFrame& frame) override {
        tileView = frame.addView(std::make_unique<CView>(kElementRect));
    }
    SourceMenu menu;
};

// The tag says which button was clicked and the slot says which slot then learns. They are
// separate numbers: tag 0x5047 belongs to slot 1.
struct TestMidiCont : MidiContEntry {
    TestMidiCont(int32_t t, int32_t s) {
        tag = t;
        slot = s;
    }
    void attachViews(CControlListener&, CFrame& frame) override { view = frame.addView(std::make_unique<CView>(kElementRect)); }
};

// One id serves both views: for id 0x50 the title answers to 0x8050 and the page to 0x9050. The
// views are plain ones without a listener, so the tests send these tags themselves.
struct TestHelp : HelpEntry {
    explicit TestHelp(int32_t helpId) { id = helpId; }
    void attachViews(CControlListener&, CFrame& frame) override {
        titleView = frame.addView(std::make_unique<CView>(kElementRect));
        pageView = frame.addView(std::make_unique<CView>(kElementRect));
    }
};

// Appends at the end, so that elements keep the order in which they are added; the view indices
// and the help twins depend on it. link points at the pointer to be filled, so an empty list,
// where that is head itself, needs no special case.
template <typename Element>
Element* append(auto*& head, std::unique_ptr<Element> element) {
    // The list holds the element from here on. The returned pointer is for looking at it and must
    // not be deleted.
    Element* raw = element.release();
    auto** link = &head;
    while (*link != nullptr) link = &(*link)->next;
    *link = raw;
    return raw;
}

// A plug-in object with one or more elements of every family, its editor open.
class TagRouting : public EditorTest {
protected:
    void SetUp() override {
        // Comes first because the lines below need the plug-in. The elements already there are
        // then dropped, so that tags and view indices belong to the test's own elements alone.
        EditorTest::SetUp();
        dropValueControls();
        dropPanelElements();
        // All elements must be in their lists before open at the end, since opening is what
        // creates their views.
        button = append(plugin->editorState().buttonList, std::make_unique<TestButton>(0x1001));
        choiceDropdown = append(plugin->editorState().dropdownList, std::make_unique<TestDropdown>(0x2007, plugin->parameter(kLfoWaveform)));
        actionDropdown = append(plugin->editorState().dropdownList, std::make_unique<TestDropdown>(0x2045, nullptr));
        plain = append(plugin->editorState().plainControls, std::make_unique<TestControl>(0x110, plugin->parameter(kAttackMidi), nullptr));
        modulated = append(plugin->editorState().modulatedControls,
                           std::make_unique<TestControl>(0x224, plugin->parameter(kPitchSlotMidi), plugin->parameter(kPitchSlotSource)));
        // Slots 1 to 4 get the tags 0x5047 to 0x504A. The vector counts from 0, so learn[3] is
        // slot 4.
        for (int32_t slot = 1; slot <= 4; ++slot)
            learn.push_back(append(plugin->editorState().midiContList, std::make_unique<TestMidiCont>(0x5046 + slot, slot)));
        // Two entries with the same id, to show that one click on a title opens a single page.
        helpTwinA = append(plugin->editorState().helpList, std::make_unique<TestHelp>(0x50));
        helpTwinB = append(plugin->editorState().helpList, std::make_unique<TestHelp>(0x50));
        helpOther = append(plugin->editorState().helpList, std::make_unique<TestHelp>(0x51));
        open();
    }

    // Builds a control that lives just for this call. Its listener is null, so setValue reports to
    // nobody and the editor sees the value once, through the direct call.
    void send(int32_t tag, float value) {
        CControl control({0, 0, 1, 1}, nullptr, tag);
        control.setValue(value);
        editor().valueChanged(nullptr, &control);
    }
    int32_t choice(int32_t index) { return plugin->parameter(index)->choice; }

    TestButton* button = nullptr;
    TestDropdown* choiceDropdown = nullptr;
    TestDropdown* actionDropdown = nullptr;
    TestControl* plain = nullptr;
    TestControl* modulated = nullptr;
    std::vector<TestMidiCont*> learn;
    TestHelp* helpTwinA = nullptr;
    TestHelp* helpTwinB = nullptr;
    TestHelp* helpOther = nullptr;
};

TEST_F(TagRouting, OpenAttachesEveryElementAndCloseForgetsTheViews) {
    EXPECT_NE(button->kickButton, nullptr);
    EXPECT_NE(choiceDropdown->menu, nullptr);
    EXPECT_NE(modulated->tileView, nullptr);
    EXPECT_NE(learn[3]->view, nullptr);
    EXPECT_NE(helpOther->pageView, nullptr);
    // The strip's three views, then the elements in family order.
    ASSERT_EQ(frame().viewCount(), 3 + 1 + 4 + 2 + 2 + 3 * 2);
    // 18 views in all: the strip has 0 to 2, the button 3, the learn buttons 4 to 7, the dropdowns
    // 8 and 9, the two controls 10 and 11. Help titles and pages alternate from 12, so the last
    // page is 17.
    EXPECT_EQ(frame().view(3), button->kickButton);
    EXPECT_EQ(frame().view(4), learn[0]->view);
    EXPECT_EQ(frame().view(8), choiceDropdown->menu);
    EXPECT_EQ(frame().view(10), modulated->tileView) << "modulated controls come before plain ones";
    EXPECT_EQ(frame().view(11), plain->tileView);
    EXPECT_EQ(frame().view(17), helpOther->pageView);
    // The elements outlive the window but their views do not. A pointer that was not reset would
    // dangle until the next opening.
    editor().close();
    EXPECT_EQ(button->kickButton, nullptr);
    EXPECT_EQ(choiceDropdown->menu, nullptr);
    EXPECT_EQ(plain->tileView, nullptr);
    EXPECT_EQ(learn[0]->view, nullptr);
    EXPECT_EQ(helpTwinA->titleView, nullptr);
    EXPECT_EQ(helpTwinA->pageView, nullptr);
}

TEST_F(TagRouting, AKickButtonClickRunsTheActionOnce) {
    // A real click through the frame, to cover the path that send leaves out. The 0 sent next must
    // not run the action, so that only the press counts.
    click(centre(kButtonRect));
    EXPECT_EQ(button->runs, 1);
    send(0x1001, 0.0f);
    send(0x1002, 1.0f);  // no such button
    EXPECT_EQ(button->runs, 1);
}

TEST_F(TagRouting, MenusSetTheirParametersOrRunTheirActions) {
    send(0x2007, 3.0f);
    EXPECT_EQ(choice(kLfoWaveform), 3);
    // Once the choice is made the parameter must accept host changes, or automation would be shut
    // out of it.
    EXPECT_TRUE(plugin->parameter(kLfoWaveform)->acceptHostChanges.load());
    send(0x2045, 1.0f);
    EXPECT_EQ(actionDropdown->actions, std::vector<int32_t>{1});

    send(0x3110, 7.0f);
    EXPECT_EQ(choice(kAttackMidi), 7);
    send(0x3224, 11.0f);
    EXPECT_EQ(choice(kPitchSlotMidi), 11);

    // Clears the dirty flag left from opening. Without this the check after the source change
    // would pass even if nothing was redrawn.
    frame().idle();
    ASSERT_FALSE(modulated->tileView->isDirty());
    send(0x4224, 5.0f);
    EXPECT_EQ(choice(kPitchSlotSource), 5);
    EXPECT_TRUE(modulated->tileView->isDirty()) << "the tile shows the new source";
    EXPECT_TRUE(plugin->parameter(kPitchSlotSource)->acceptHostChanges.load());
}

TEST_F(TagRouting, TagsThatNoElementCarriesChangeNothing) {
    // Taken before the sends, so the checks do not depend on the default values.
    const int32_t before[] = {choice(kLfoWaveform), choice(kAttackMidi), choice(kPitchSlotMidi), choice(kPitchSlotSource)};
    const int32_t program = plugin->currentProgramIndex();
    struct Case {
        int32_t tag;
        float value;
    } cases[] = {
        {0x2008, 2.0f},   // a dropdown that does not exist
        {0x2007, -1.0f},  // no entry chosen
        {0x3310, 7.0f},   // list bits 3 name no list
        {0x3210, 7.0f},   // a plain control's tag searched among the modulated ones
        {0x3111, 7.0f},   // no such control
        {0x4110, 3.0f},   // plain controls have no source menu
        {0x6000, 3.0f},   // a menu number below the first program
        {0x6000, 300.0f},
        {0xA000, 1.0f},   // groups without elements
        {0x0000, 1.0f},
    };
    // The values themselves are mostly valid choices, so a wrongly routed tag would show up as a
    // changed parameter. For the program menu, 0 to 7 are submenus and 8 to 263 are programs: 3 is
    // too low and 300 too high.
    for (const Case& c : cases) send(c.tag, c.value);
    EXPECT_EQ(choice(kLfoWaveform), before[0]);
    EXPECT_EQ(choice(kAttackMidi), before[1]);
    EXPECT_EQ(choice(kPitchSlotMidi), before[2]);
    EXPECT_EQ(choice(kPitchSlotSource), before[3]);
    EXPECT_TRUE(actionDropdown->actions.empty());
    EXPECT_EQ(plugin->currentProgramIndex(), program);
    EXPECT_FALSE(plugin->isProgramEdited());
}

TEST_F(TagRouting, LearnButtonsStartCancelAndMoveLearning) {
    // A controller seen while another slot learned is forgotten.
    plugin->startLearning(2);
    // A controller message for number 42 on the first channel. It becomes the candidate while slot
    // 2 learns, which gives the next start something to forget.
    plugin->dispatchMidi(0xB0, 42, 0);
    ASSERT_EQ(plugin->learnCandidate(), 42);
    plugin->stopLearning();
    send(0x5047, 1.0f);
    EXPECT_EQ(plugin->learnSlot(), 1);
    EXPECT_EQ(plugin->learnCandidate(), -1) << "learning starts afresh";
    send(0x5047, 0.0f);  // the release
    EXPECT_EQ(plugin->learnSlot(), 1);
    send(0x5047, 1.0f);
    EXPECT_EQ(plugin->learnSlot(), -1) << "a second click cancels";
    send(0x5047, 1.0f);
    // Slot 1 is learning at this point, so the click on slot 3 moves learning over in one step,
    // without a click to cancel first.
    send(0x5049, 1.0f);
    EXPECT_EQ(plugin->learnSlot(), 3) << "another button takes learning over";

    frame().idle();
    // Even a release redraws all four buttons, since a click on one can change how another has to
    // look.
    send(0x504A, 0.0f);
    for (TestMidiCont* entry : learn) EXPECT_TRUE(entry->view->isDirty()) << "all four buttons are redrawn";
}

TEST_F(TagRouting, OneHelpPageAtATime) {
    frame().idle();
    send(0x8050, 0.0f);
    EXPECT_FALSE(plugin->editorState().helpShowing);
    // Both twins match this tag. The first in the list shows its page and sets helpShowing, and
    // that shared flag stops the second.
    send(0x8050, 1.0f);
    EXPECT_TRUE(plugin->editorState().helpShowing);
    EXPECT_TRUE(helpTwinA->showing);
    EXPECT_TRUE(helpTwinA->pageView->isDirty());
    EXPECT_FALSE(helpTwinB->showing) << "the twin finds a page showing";
    send(0x8051, 1.0f);
    EXPECT_FALSE(helpOther->showing) << "titles do nothing while a page shows";

    // Releases do nothing on pages either. The press clears both the entry's own flag and the
    // shared one; if helpShowing stayed set, no title could open a page again.
    send(0x9050, 0.0f);
    EXPECT_TRUE(helpTwinA->showing);
    send(0x9050, 1.0f);
    EXPECT_FALSE(helpTwinA->showing);
    EXPECT_FALSE(plugin->editorState().helpShowing);
    send(0x8051, 1.0f);
    EXPECT_TRUE(helpOther->showing);

    // Closing the window hides the page: the next window opens on the panel.
    editor().close();
    open();
    EXPECT_FALSE(helpOther->showing);
    EXPECT_FALSE(plugin->editorState().helpShowing);
}

}  // namespace
}  // namespace vortan::test
