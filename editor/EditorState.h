// The editor's own records, which the plug-in object keeps for its whole life
// while the editor's views come and go with the window.
#pragma once

#include <memory>

#include "editor/Buttons.h"
#include "editor/Dropdown.h"
#include "editor/ProgramBrowser.h"
#include "editor/ValueControl.h"

namespace vortan {

class EditorHost;

// The element lists are singly linked in creation order and owned here; the
// views of the elements exist only while the editor window is open.
// User-interface thread.
struct EditorState {
    explicit EditorState(EditorHost& host) : programBrowser(std::make_unique<ProgramBrowser>(host)) {}
    ~EditorState();
    EditorState(const EditorState&) = delete;
    EditorState& operator=(const EditorState&) = delete;

    ControlDescriptor* modulatedControls = nullptr;
    ControlDescriptor* plainControls = nullptr;
    Button* buttonList = nullptr;
    MidiContEntry* midiContList = nullptr;
    Dropdown* dropdownList = nullptr;
    HelpEntry* helpList = nullptr;
    std::unique_ptr<ProgramBrowser> programBrowser;
    // The graph of the value control being dragged; null when no drag is in progress.
    GraphModel* draggedGraph = nullptr;
    bool helpShowing = false;  // a help page is displayed
};

}  // namespace vortan
