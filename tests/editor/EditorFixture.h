// Shared helpers of the editor tests: a plug-in object whose editor opens
// offscreen on a fresh scripted platform layer, and looks at its picture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "plugin/TarvexVst.h"
#include "editor/ProgramBrowser.h"
#include "editor/TarvexVstEditor.h"
#include "editor/ValueControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/offscreen/OffscreenPlatform.h"

namespace vortan::test {

constexpr int kWindowWidth = 945;
constexpr int kWindowHeight = 650;
constexpr CRect kStripBounds{395, 539, 636, 570};
constexpr CRect kStripMenuRect{395, 539, 520, 570};
constexpr CRect kStripNameRect{520, 541, 636, 568};

// The program browser's three views, and per value control its tile, graph
// and MIDI menu, and on the 32 modulated ones the source menu.
constexpr int kBrowserViewCount = 3;
constexpr int kValueControlViewCount = 50 * 3 + 32;
// Four buttons, four MIDI controller buttons, ten dropdowns, and a title and
// a page for each of the twelve help entries.
constexpr int kPanelViewCount = 4 + 4 + 10 + 12 * 2;

inline CPoint centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&layer);
        plugin = std::make_unique<TarvexVst>(nullptr);
    }
    void TearDown() override {
        plugin.reset();
        installPlatform(nullptr);
    }

    TarvexVstEditor& editor() { return plugin->editor(); }
    // Deletes the value controls of the layout, for tests that bring elements
    // of their own; their parameters are shown by nothing from then on.
    void dropValueControls() {
        EditorState& state = plugin->editorState();
        for (ControlDescriptor** list : {&state.plainControls, &state.modulatedControls}) {
            while (*list != nullptr) delete std::exchange(*list, (*list)->next);
        }
        for (ParameterX* p = plugin->firstParameter(); p != nullptr; p = p->next)
            p->editorLink = static_cast<int32_t>(EditorLinkKind::LinkNone);
    }
    // Deletes the panel's buttons, MIDI controller buttons, dropdowns and help
    // entries, for tests that bring elements of their own.
    void dropPanelElements() {
        EditorState& state = plugin->editorState();
        while (state.buttonList != nullptr) delete std::exchange(state.buttonList, state.buttonList->next);
        while (state.midiContList != nullptr) delete std::exchange(state.midiContList, state.midiContList->next);
        while (state.dropdownList != nullptr) delete std::exchange(state.dropdownList, state.dropdownList->next);
        while (state.helpList != nullptr) delete std::exchange(state.helpList, state.helpList->next);
        for (ParameterX* p = plugin->firstParameter(); p != nullptr; p = p->next)
            if (p->editorLink == static_cast<int32_t>(EditorLinkKind::LinkDropdown))
                p->editorLink = static_cast<int32_t>(EditorLinkKind::LinkNone);
    }
    ProgramBrowser& browser() { return *plugin->editorState().programBrowser; }
    CFrame& frame() { return *editor().frame(); }
    CFrame& open() {
        editor().open(nullptr);
        editor().idle();
        return frame();
    }
    void click(const CPoint& where, int buttons = kLeftButton) { layer.click(frame(), where, buttons); }
    void openProgramMenu() { click(centre(kStripMenuRect)); }
    // Chooses entry of submenu in the open program menu with the pointer, as a user does.
    void chooseFromMenu(int submenu, int entry) {
        ASSERT_NE(frame().popup(), nullptr) << "the program menu is not open";
        layer.moveTo(frame(), centre(frame().popup()->entryRect(0, submenu)));
        ASSERT_EQ(frame().popup()->levelCount(), 2) << "hovering a bank opens its submenu";
        click(centre(frame().popup()->entryRect(1, entry)));
    }
    void rename(const std::string& text) {
        click(centre(kStripNameRect));
        layer.typeText(frame(), text);
        layer.pressKey(frame(), VirtualKey::Return);
    }
    const PixelImage& picture() { return frame().contentImage(); }

    OffscreenPlatform layer;
    std::unique_ptr<TarvexVst> plugin;
};

}  // namespace vortan::test
