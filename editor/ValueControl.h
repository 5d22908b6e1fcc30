// The records of the value controls (knob tiles with their graph and menus)
// that the plug-in object keeps, as far as the editor object opens, closes,
// routes and drags them.
#pragma once

#include <cstdint>

#include "core/ParameterX.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/COptionMenu.h"

namespace vortan {

// What shows a parameter in the editor (ParameterX::editorLink).
enum class EditorLinkKind : int32_t {
    LinkPlainValue = 1,      // the value parameter of a plain control
    LinkDropdown = 2,        // shown by a Dropdown
    LinkMidiAssignment = 3,  // the MIDI-assignment parameter of a value control
    LinkSlotAmount = 4,      // the amount parameter of a modulated control
    LinkSlotSource = 5,      // the source parameter of a modulated control
    LinkNone = 99,           // not shown (every parameter's initial link)
};

// The modulation-source menu of a modulated control; its tag is the
// control's tag plus the source-menu group.
struct SourceMenu {
    COptionMenu* menu = nullptr;  // while the window is open, else null
    int32_t tag = 0;
};

// The graph of a value control, as far as the editor's idle drives a drag
// (TarvexVst::draggedGraph). User-interface thread.
class GraphModel {
public:
    virtual ~GraphModel() = default;
    // One step of a drag. leftButton is 1 while the left button is held and 0
    // once it is up, which ends the drag; where is the pointer in window
    // coordinates.
    virtual void dragStep(int leftButton, const CPoint& where) = 0;
};

// One value control. The plug-in object builds it with the layout and owns
// it in plainControls or modulatedControls; its views exist while the window
// is open. User-interface thread, except the views' dirty marks.
class ControlDescriptor {
public:
    virtual ~ControlDescriptor() = default;
    // Adds the control's views to frame, bottom to top: the tile, the graph,
    // the MIDI-assignment menu and, for a modulated control, the source menu.
    virtual void attachViews(CControlListener& listener, CFrame& frame) = 0;
    // The frame has deleted the views; forget every pointer to them.
    virtual void forgetViews() {
        tileView = nullptr;
        if (sourceMenu != nullptr) sourceMenu->menu = nullptr;
    }

    int32_t tag = 0;                     // 0x10F to 0x123 plain, 0x224 to 0x243 modulated
    SourceMenu* sourceMenu = nullptr;    // modulated controls only
    ParameterX* sourceParameter = nullptr;  // modulated controls: the slot's source
    ParameterX* midiParameter = nullptr;    // the control's MIDI assignment (0 to 15)
    ControlDescriptor* next = nullptr;
    CView* tileView = nullptr;           // while the window is open, else null
};

// Brings the view that shows parameter up to date with its value (after the
// window opens, and whenever the value changes elsewhere). Parameters whose
// editorLink is LinkNone have no view; no element links one yet.
inline void refreshLinkedView(ParameterX&) {}

}  // namespace vortan
