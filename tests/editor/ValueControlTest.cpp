// The value controls in an open window, driven with scripted input: drags,
// clicks of each kind, the MIDI and source menus, and changes that come from
// the host, programs and MIDI controllers.
#include <atomic>
#include <thread>
#include <vector>

#include "core/vst/VstAbi.h"
#include "editor/EditorFixture.h"
#include "editor/ValueControlViews.h"

namespace vortan::test {
namespace {

// Parameters of the controls the tests use.
constexpr int32_t kEnv1Attack = 0;
// An index into the plug-in's parameters. It holds the MIDI assignment of the attack control, a
// separate parameter from the value at index 0, with its own automation.
constexpr int32_t kEnv1AttackMidi = 4;
constexpr int32_t kPitch1Amount = 28;  // "Vort 1 Pitch 1", pitch-like
constexpr int32_t kPitch1Source = 30;
constexpr int32_t kAmpl1Amount = 46;   // "Vort 1 Ampl 1", not pitch-like
constexpr int32_t kAmpl1Source = 48;
// Tags identify controls in the editor's two lists and are unrelated to the parameter indices
// above.
constexpr int32_t kAttackTag = 0x10F;
constexpr int32_t kPitch1Tag = 0x224;
constexpr int32_t kAmpl1Tag = 0x22A;
// MIDI assignments are indices into the 16-entry MIDI menu, so the same number serves as menu
// entry and parameter choice.
constexpr int kHalfModWheel = 6;       // "50% Mod. Wheel"
constexpr int kHalfController2 = 8;    // "50% MIDI Cont. 2"
// Source choices index the 8-entry source menu. Choice 0 means unused and hides the graph, so the
// tests need a non-zero one for a visible slot.
constexpr int kSourceBase = 1;
constexpr int kSourcePitchValue = 2;

// What the plug-in told its host.
struct HostCall {
    int32_t opcode;
    int32_t index;
    float value;
};
// Global because the host callback is a plain function and cannot carry a fixture pointer. SetUp
// empties it, so no call leaks from one test to the next.
std::vector<HostCall> gHostCalls;

// Keeps the three edit notifications in the order they arrive. Any other opcode is answered with 0
// and leaves no trace.
intptr_t recordHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    if (opcode == vst::audioMasterAutomate || opcode == vst::audioMasterBeginEdit || opcode == vst::audioMasterEndEdit)
        gHostCalls.push_back({opcode, index, opt});
    return 0;
}

class ValueControls : public EditorTest {
protected:
    // The scripted platform and its clock must be in place before the plug-in and its window
    // exist. The call list is emptied before construction, so a test that looks at the first
    // recorded call has to clear it again after its own preparation.
    void SetUp() override {
        installPlatform(&layer);
        layer.setTickCount(1000);
        gHostCalls.clear();
        plugin = std::make_unique<TarvexVst>(recordHost);
        open();
    }

    // Searches the plain controls first, then the modulated ones. An unknown tag records a failure
    // but does not stop the test; the first plain control is returned only because a reference
    // must refer to something.
    ControlDescriptor& control(int32_t tag) {
        for (ControlDescriptor* list : {plugin->editorState().plainControls, plugin->editorState().modulatedControls})
            for (ControlDescriptor* c = list; c != nullptr; c = c->next)
                if (c->tag == tag) return *c;
        ADD_FAILURE() << "no control " << tag;
        return *plugin->editorState().plainControls;
    }
    ParameterX& param(int32_t index) { return *plugin->parameter(index); }
    CPoint graphCentre(int32_t tag) { return centre(control(tag).graphRect); }
    CPoint textCentre(int32_t tag) {
        // Centred sideways, but 4 pixels above the bottom edge instead of half way down.
        const CRect& t = control(tag).textRect;
        return {(t.left + t.right) / 2, t.bottom - 4};
    }
    // A sideways drag on the graph of tag: press, then steps of dx pixels
    // every ms milliseconds, each polled by an idle as a host would.
    void drag(int32_t tag, int dx, int steps, uint32_t ms = 20, int dy = 0) {
        // All positions are computed from this one point, so step i lies at start + dx * i: with
        // dx = 5 and 10 steps the pointer ends 50 pixels to the right.
        const CPoint start = graphCentre(tag);
        layer.press(frame(), start);
        for (int i = 1; i <= steps; ++i) {
            // The clock moves before the pointer, so every step has the speed dx / ms. The speed
            // matters because the drag law's gain depends on it.
            layer.advanceTicks(ms);
            layer.moveTo(frame(), {start.x + dx * i, start.y + dy * i});
            editor().idle();
        }
        // Releases where the last step ended, so the release itself adds no movement.
        layer.release(frame(), {start.x + dx * steps, start.y + dy * steps});
        editor().idle();
    }
    // The colour of the graph's empty column i, half way down.
    uint32_t graphPixel(int32_t tag, int column) {
        // Reads the row just under the upper edge of the graph, column pixels from its left edge.
        const CRect& g = control(tag).graphRect;
        return picture().pixel(g.left + column, g.top + 1);
    }
    // Copies the pixels row by row, without the right and bottom edges. Being a copy, the result
    // can be compared after the window has been redrawn or closed.
    std::vector<uint32_t> area(const CRect& r) {
        std::vector<uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(picture().pixel(x, y));
        return pixels;
    }
    // The assertion returns from this helper only. When no menu is open the calling test is marked
    // as failed but carries on.
    void chooseEntry(int entry) {
        ASSERT_NE(frame().popup(), nullptr) << "no menu open";
        click(centre(frame().popup()->entryRect(0, entry)));
    }
    // Adds up booleans, each counting as 0 or 1, over calls that match both the opcode and the
    // parameter.
    int count(int32_t opcode, int32_t index) {
        int n = 0;
        for (const HostCall& c : gHostCalls) n += c.opcode == opcode && c.index == index;
        return n;
    }
    // Runs one audio block to advance the plug-in's audio side. The samples are thrown away.
    void render(int frames = 64) {
        std::vector<float> l(frames), r(frames);
        float* outputs[2] = {l.data(), r.data()};
        plugin->processReplacing(nullptr, outputs, frames);
    }
    // The event and the pointer to it live on this stack frame, so they are valid only during the
    // processEvents call.
    void sendMidi(int status, int data1, int data2) {
        vst::VstMidiEvent e = vst::midiEvent(0, status, data1, data2);
        const void* events[] = {&e};
        plugin->processEvents({1, events});
    }
};

TEST_F(ValueControls, EveryControlHasItsViewsAndUnusedSlotsNoGraph) {
    int plain = 0, modulated = 0;
    // Plain controls have no source, so their graphs must be visible whatever the program holds.
    for (ControlDescriptor* c = plugin->editorState().plainControls; c != nullptr; c = c->next, ++plain) {
        EXPECT_NE(c->tileView, nullptr);
        EXPECT_NE(c->graph->midiMenu, nullptr);
        EXPECT_EQ(c->graph->midiMenu->entryCount(), 16);
        EXPECT_EQ(c->graph->midiMenu->current(), c->midiParameter->choice.load());
        EXPECT_TRUE(c->graphVisible);
    }
    for (ControlDescriptor* c = plugin->editorState().modulatedControls; c != nullptr; c = c->next, ++modulated) {
        // Fatal, since the next lines dereference the menu.
        ASSERT_NE(c->sourceMenu->menu, nullptr);
        EXPECT_EQ(c->sourceMenu->menu->entryCount(), 8);
        EXPECT_EQ(c->graphVisible, c->sourceParameter->choice != 0) << c->tag;
        EXPECT_EQ(c->sourceMenu->currentIcon, editor().sourceIcon(c->sourceParameter->choice)) << c->tag;
    }
    EXPECT_EQ(plain, 18);
    EXPECT_EQ(modulated, 32);
}

TEST_F(ValueControls, DragRightRaisesLeftLowersAndTheHostHearsOfIt) {
    // Starts in the middle of the range to leave room both ways.
    param(kEnv1Attack).setNormalized(0.5f);
    editor().idle();
    // Drops whatever was reported so far, so that the first recorded call must come from the drag.
    gHostCalls.clear();
    drag(kAttackTag, 5, 10);
    const double raised = param(kEnv1Attack).value;
    EXPECT_GT(raised, 0.5);
    EXPECT_EQ(plugin->editorState().draggedGraph, nullptr) << "the release ends the drag";
    ASSERT_FALSE(gHostCalls.empty());
    EXPECT_EQ(gHostCalls.front().opcode, vst::audioMasterBeginEdit);
    EXPECT_EQ(gHostCalls.back().opcode, vst::audioMasterEndEdit);
    // The drag has 10 steps and each must reach the host, hence at least 10 reports inside a
    // single begin and end pair.
    EXPECT_GE(count(vst::audioMasterAutomate, kEnv1Attack), 10);
    // The last call is the end of the edit, so the one before it carries the final value. The
    // parameter stores a double while the host gets a float.
    EXPECT_FLOAT_EQ(gHostCalls[gHostCalls.size() - 2].value, static_cast<float>(raised));
    EXPECT_EQ(count(vst::audioMasterBeginEdit, kEnv1Attack), 1);
    EXPECT_EQ(count(vst::audioMasterEndEdit, kEnv1Attack), 1);

    drag(kAttackTag, -5, 10);
    EXPECT_LT(param(kEnv1Attack).value, raised);
    const double before = param(kEnv1Attack).value;
    // Ten steps of 3 pixels downwards with no sideways part. The comparison is exact, so not even
    // a rounding change is accepted.
    drag(kAttackTag, 0, 10, 20, 3);
    EXPECT_EQ(param(kEnv1Attack).value, before) << "vertical movement does nothing";
}

TEST_F(ValueControls, APressWithoutMovementHighlightsOnlyUntilTheRelease) {
    param(kEnv1Attack).setNormalized(0.25f);
    editor().idle();
    ControlDescriptor& c = control(kAttackTag);
    layer.press(frame(), graphCentre(kAttackTag));
    EXPECT_TRUE(c.graph->isActive()) << "drawn highlighted while held";
    // Time passes and the idle polls the held button, but the distance is zero, so the value must
    // stay exactly 0.25.
    layer.advanceTicks(100);
    editor().idle();
    EXPECT_EQ(param(kEnv1Attack).value, 0.25f);
    layer.release(frame(), graphCentre(kAttackTag));
    editor().idle();
    EXPECT_FALSE(c.graph->isActive());
    EXPECT_EQ(param(kEnv1Attack).value, 0.25f);
}

TEST_F(ValueControls, ADragFollowsThePointerWhenTheHostIdlesSeldom) {
    param(kEnv1Attack).setNormalized(0.5f);
    const CPoint start = graphCentre(kAttackTag);
    layer.press(frame(), start);
    // No idle between the movements: the window's own events carry the drag.
    for (int i = 1; i <= 10; ++i) {
        layer.advanceTicks(20);
        layer.moveTo(frame(), {start.x + 3 * i, start.y});
    }
    // Checked before the release, so the rise must come from the movements themselves and not from
    // a catch-up at the end.
    EXPECT_GT(param(kEnv1Attack).value, 0.5);
    layer.release(frame(), {start.x + 30, start.y});
    EXPECT_EQ(plugin->editorState().draggedGraph, nullptr);
}

// Fine movement needs both a pitch-like amount and a source other than pitch value. The three
// cases are the one that satisfies both and the two that each miss one condition.
TEST_F(ValueControls, PitchSlotsMoveFinelyUnlessTheirSourceIsPitch) {
    struct Case {
        int32_t tag, amount, source;
        int sourceValue;
        bool fine;
    } cases[] = {
        {kPitch1Tag, kPitch1Amount, kPitch1Source, kSourceBase, true},
        {kPitch1Tag, kPitch1Amount, kPitch1Source, kSourcePitchValue, false},
        {kAmpl1Tag, kAmpl1Amount, kAmpl1Source, kSourceBase, false},
    };
    for (const Case& c : cases) {
        param(c.source).setChoiceFromEditor(c.sourceValue);
        param(c.amount).setNormalized(0.5f);
        // The speed is read after an idle, once the editor has had the chance to take over the new
        // source.
        editor().idle();
        EXPECT_EQ(control(c.tag).graph->fineSpeed(), c.fine);
        drag(c.tag, 2, 10, 100);  // 0.02 px/ms
        const double change = param(c.amount).value - 0.5;
        // Each step covers 2 pixels in 100 ms; the expected speed divides by 101, one more than
        // the step. The speed is equal for all steps, so the gain is too, and 10 steps of 2 pixels
        // give 20 times the change per pixel.
        const double perPixel = DragLaw::gain(2.0 / 101, c.fine);
        EXPECT_NEAR(change, 20 * perPixel, 1e-9) << "tag " << c.tag << " source " << c.sourceValue;
    }
}

TEST_F(ValueControls, RightClickOpensTheMidiMenuOtherClicksDoNot) {
    struct Case {
        const char* what;
        bool onText;
        int buttons;
        bool opens;
        bool drags;
    } cases[] = {
        {"right click on the graph", false, kRightButton, true, false},
        {"right click on the text", true, kRightButton, false, false},
        {"shift-left click on the graph", false, kLeftButton | kShiftKey, false, false},
        {"shift-left click on the text", true, kLeftButton | kShiftKey, false, false},
        {"left click on the graph", false, kLeftButton, false, true},
        {"left click on the text", true, kLeftButton, false, true},
    };
    for (const Case& c : cases) {
        const double before = param(kEnv1Attack).value;
        const CPoint where = c.onText ? textCentre(kAttackTag) : graphCentre(kAttackTag);
        layer.press(frame(), where, c.buttons);
        // Checked while the button is still down, because only then can a drag be seen to have
        // started.
        EXPECT_EQ(control(kAttackTag).graph->isActive(), c.drags) << c.what;
        layer.release(frame(), where);
        editor().idle();
        EXPECT_FALSE(control(kAttackTag).graph->isActive()) << c.what;
        // The menu is looked for only after the release and an idle, not at the press.
        EXPECT_EQ(frame().popup() != nullptr, c.opens) << c.what;
        EXPECT_EQ(param(kEnv1Attack).value, before) << c.what;
        EXPECT_EQ(control(kAttackTag).highlighted, c.opens) << c.what;
        // Escape closes the menu without a choice, which leaves the assignment alone and lets the
        // next case start with no menu open.
        if (frame().popup() != nullptr) layer.pressKey(frame(), VirtualKey::Escape);
        editor().idle();
        EXPECT_FALSE(control(kAttackTag).highlighted) << c.what;
    }
}

TEST_F(ValueControls, MidiMenuChoiceSetsTheAssignmentChecksItAndColoursTheGraph) {
    // At value 0 column 40 lies outside the filled part, so its pixel shows the colour that
    // depends on the assignment.
    param(kEnv1Attack).setNormalized(0.0f);
    editor().idle();
    const GraphColumn& column = control(kAttackTag).graph->table.column(40);
    EXPECT_EQ(graphPixel(kAttackTag, 40), packPixel(column.slot[0])) << "grey while unassigned";
    click(graphCentre(kAttackTag), kRightButton);
    chooseEntry(kHalfController2);
    editor().idle();
    EXPECT_EQ(param(kEnv1AttackMidi).choice, kHalfController2);
    EXPECT_EQ(control(kAttackTag).graph->midiMenu->current(), kHalfController2) << "the check mark follows";
    EXPECT_EQ(graphPixel(kAttackTag, 40), packPixel(column.slot[3])) << "slot 3: orange to yellow";
    // Column 0 is sampled half way down, where the value's filled column is drawn even at 0. The
    // assignment must not recolour it.
    EXPECT_EQ(picture().pixel(control(kAttackTag).graphRect.left, (control(kAttackTag).graphRect.top + control(kAttackTag).graphRect.bottom) / 2),
              packPixel(control(kAttackTag).graph->table.column(0).own))
        << "the filled column keeps its own colour";
    // The host must hear of the assignment under its own index, not under that of the attack
    // value.
    EXPECT_GE(count(vst::audioMasterAutomate, kEnv1AttackMidi), 1);
}

TEST_F(ValueControls, UnusedSourceHidesTheGraphAndAnotherBringsItBack) {
    ControlDescriptor& c = control(kPitch1Tag);
    click(centre(c.menuRect));
    chooseEntry(0);  // "Unused"
    editor().idle();
    EXPECT_EQ(param(kPitch1Source).choice, 0);
    EXPECT_FALSE(c.graphVisible);
    EXPECT_EQ(c.sourceMenu->currentIcon, editor().sourceIcon(0));
    // The same pixel is read while the graph is hidden and after it returns: it must differ from
    // the graph's colour first and match it later.
    const uint32_t hidden = picture().pixel(c.graphRect.left + 5, c.graphRect.top + 1);
    EXPECT_NE(hidden, packPixel(c.graph->table.column(5).slot[0])) << "no graph left behind";
    click(centre(c.menuRect));
    chooseEntry(kSourceBase);
    editor().idle();
    EXPECT_TRUE(c.graphVisible);
    EXPECT_EQ(c.sourceMenu->currentIcon, editor().sourceIcon(kSourceBase));
    EXPECT_EQ(picture().pixel(c.graphRect.left + 5, c.graphRect.top + 1), packPixel(c.graph->table.column(5).slot[0]));
}

TEST_F(ValueControls, ChangesFromTheHostProgramsAndControllersShowWithinOneIdle) {
    ControlDescriptor& c = control(kAttackTag);
    const CRect shown = c.graph->table.viewRect();
    std::vector<uint32_t> before = area(shown);

    // Host automation.
    param(kEnv1Attack).setNormalized(0.9f);
    // Setting a parameter alone draws nothing. The window picks the change up in the next idle.
    EXPECT_EQ(area(shown), before) << "not before the idle";
    editor().idle();
    EXPECT_NE(area(shown), before);

    // A program change.
    before = area(shown);
    plugin->setProgram(7);
    editor().idle();
    EXPECT_EQ(c.graph->midiMenu->current(), param(kEnv1AttackMidi).choice.load());
    plugin->parameter(kEnv1Attack)->setNormalized(0.1f);
    editor().idle();
    // Taken once 0.1 has been drawn, so this step cannot account for the later difference.
    before = area(shown);

    // A MIDI controller: the mod wheel at full depth moves the text the audio
    // thread shows; only flags cross, the idle draws.
    plugin->setParameter(kEnv1AttackMidi, 1.0f / 15);  // "100% Mod. Wheel"
    render();
    // Status 0xB0 is a control change on the first channel, controller 1 is the modulation wheel
    // and 127 its highest position.
    sendMidi(0xB0, 1, 127);
    render();
    editor().idle();
    EXPECT_NE(area(shown), before);
}

// Compares two ways to the same picture: updating an open window after a program change, and
// drawing everything anew on opening. A view that misses an update shows up as a difference.
TEST_F(ValueControls, ProgramChangesInAnOpenWindowDrawWhatAFreshWindowDraws) {
    for (int32_t program : {37, 0, 127, 128, 200, 255, 5}) {
        plugin->setProgram(program);
        editor().idle();
        const std::vector<uint32_t> updated = area({0, 0, 945, 495});
        editor().close();
        open();
        EXPECT_EQ(area({0, 0, 945, 495}), updated) << "program " << program;
    }
}

TEST_F(ValueControls, CloseAndOpenShowTheCurrentValues) {
    const CRect shown = control(kPitch1Tag).graph->table.viewRect();
    editor().close();
    param(kPitch1Amount).setNormalized(0.1f);
    // The top of the range selects the last of the 8 sources, choice 7, whose icon is checked at
    // the end.
    param(kPitch1Source).setNormalized(1.0f);  // "Velocity"
    open();
    const std::vector<uint32_t> reopened = area(shown);
    // A window opened after the same change sees the same picture.
    editor().close();
    open();
    EXPECT_EQ(area(shown), reopened);
    EXPECT_EQ(control(kPitch1Tag).sourceMenu->currentIcon, editor().sourceIcon(7));
}

TEST_F(ValueControls, OpenAndCloseAHundredTimesWhileTheAudioThreadRendersAndTheHostAutomates) {
    // The fixture has already opened a window; it is closed so that each round starts from a
    // closed editor.
    editor().close();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(64), r(64);
        float* outputs[2] = {l.data(), r.data()};
        int i = 0;
        while (!stop.load()) {
            // Automates the very parameter that is dragged below, cycling through 0 to 0.99, so
            // both threads write to it. No value is checked for that reason.
            plugin->setParameter(kEnv1Attack, static_cast<float>(i % 100) / 100);
            vst::VstMidiEvent e = vst::midiEvent(0, 0xB0, 1, i % 128);
            const void* events[] = {&e};
            plugin->processEvents({1, events});
            plugin->processReplacing(nullptr, outputs, 64);
            ++i;
        }
    });
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(editor().open(nullptr));
        editor().idle();
        // Drags in every tenth window, 10 of the 100.
        if (i % 10 == 0) drag(kAttackTag, 2, 2);
        editor().idle();
        editor().close();
    }
    // The audio loop ends only on this flag, so it has to be set before the join.
    stop.store(true);
    audio.join();
}

}  // namespace
}  // namespace vortan::test
