// What the panel's buttons and menus reach of the plug-in object besides the
// editor's own needs: the program actions of the Load and Save menus, the demo
// player and the controller slots' numbers. The plug-in object implements it.
#pragma once

#include <cstdint>

#include "editor/EditorHost.h"

namespace vortan {

// User-interface thread, except where a call says otherwise.
class PanelHost : public EditorHost {
public:
    // "Copy to clipboard" has been chosen at least once.
    virtual bool isClipboardFull() const = 0;
    // The program actions; each asks, chooses and tells through the platform
    // services (a store that did not reach the disk is told in a message box).
    virtual void loadPatchFromFile() = 0;
    virtual void loadFromClipboard() = 0;
    virtual void storeCurrentProgram() = 0;
    virtual void savePatchToFile() = 0;
    virtual void copyToClipboard() = 0;

    // The demo player: requests that the audio thread carries out at its next
    // tick, and the state it showed after its last one (any thread).
    virtual void toggleDemo() = 0;
    virtual void toggleDemoAuto() = 0;
    virtual void stopDemo() = 0;
    virtual bool isDemoPlaying() const = 0;
    virtual bool isDemoAuto() const = 0;

    // The MIDI controller number (0..127) that controller slot (1..4) listens to.
    virtual int32_t slotControllerNumber(int32_t slot) const = 0;

protected:
    ~PanelHost() = default;
};

}  // namespace vortan
