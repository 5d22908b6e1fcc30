// The records of the buttons, the MIDI controller (learn) buttons and the
// help pages that the plug-in object keeps, as far as the editor object
// opens, closes and routes them.
#pragma once

#include <cstdint>

#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/CKickButton.h"

namespace vortan {

// A push button (program step, demo). The plug-in object owns it in
// buttonList; its kick button exists while the window is open.
// User-interface thread.
class Button {
public:
    virtual ~Button() = default;
    // What a press does; true when it did something.
    virtual bool action() = 0;
    // Adds the kick button to frame.
    virtual void attachViews(CControlListener& listener, CFrame& frame) = 0;
    // The frame has deleted the kick button; forget it.
    virtual void forgetViews() { kickButton = nullptr; }
    // Idle: marks the button for redrawing when what it shows changed elsewhere.
    virtual void showChanges() {}
    // The window is about to close: undo what must not outlast it.
    virtual void windowClosing() {}

    int32_t tag = 0;  // button id + the button group
    CKickButton* kickButton = nullptr;
    Button* next = nullptr;
};

// A MIDI controller button: it shows the controller number of its slot and
// makes the slot learn the next controller moved. Owned in midiContList.
// User-interface thread, except the view's dirty mark (the audio thread
// marks it when learning ends).
class MidiContEntry {
public:
    virtual ~MidiContEntry() = default;
    // Loads the entry's bitmaps and adds its button to frame.
    virtual void attachViews(CControlListener& listener, CFrame& frame) = 0;
    // The frame has deleted the button; forget it (and release the bitmaps).
    virtual void forgetViews() { view = nullptr; }
    // Idle: marks the button for redrawing when its slot's learning or number
    // changed (the audio thread ends learning; it touches no view).
    virtual void showChanges() {}

    int32_t tag = 0;  // 0x5047 to 0x504A
    CView* view = nullptr;
    MidiContEntry* next = nullptr;
    int32_t slot = 0;  // controller slot 1 to 4
};

// A section title that shows the section's help page, and the page, which
// hides itself when clicked. Owned in helpList. User-interface thread.
class HelpEntry {
public:
    virtual ~HelpEntry() = default;
    // Loads the page bitmap and adds the title and page views to frame.
    virtual void attachViews(CControlListener& listener, CFrame& frame) = 0;
    // The frame has deleted both views; forget them (and release the page bitmap).
    virtual void forgetViews() {
        titleView = nullptr;
        pageView = nullptr;
    }

    int32_t id = 0;  // help id 0x50 to 0x58; twin sections share one
    CView* titleView = nullptr;
    CView* pageView = nullptr;
    bool showing = false;  // this entry's page is displayed
    HelpEntry* next = nullptr;
};

}  // namespace vortan
