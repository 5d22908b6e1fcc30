// What the toolkit needs of the window system and the operating system,
// behind a narrow interface: one implementation per platform layer
// (offscreen for tests and screenshots, X11; Win32 later).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "editor/toolkit/CFileSelector.h"
#include "editor/toolkit/Geometry.h"
#include "editor/toolkit/PixelImage.h"

namespace vortan {

class CFrame;

// The window of one frame. User-interface thread.
class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    // Shows area of the frame's picture (frame coordinates).
    virtual void present(const PixelImage& screen, const CRect& area) = 0;
    virtual CPoint screenOrigin() const = 0;
    // Takes the window-system events that are waiting and hands them to the
    // frame; returns at once when there are none.
    virtual void handleEvents() = 0;
    // A text field is being edited (true) or no longer (false).
    virtual void setKeyboardWanted(bool wanted) = 0;
};

// User-interface thread, except tickCount (any thread).
class Platform {
public:
    virtual ~Platform() = default;
    // The window of frame inside parentWindow (a window handle of the host;
    // null for none). Null when no window can be made: the frame then draws
    // into its picture only.
    virtual std::unique_ptr<PlatformWindow> openWindow(CFrame& frame, void* parentWindow) = 0;
    // Milliseconds since some fixed moment; wraps around.
    virtual uint32_t tickCount() = 0;
    virtual CPoint cursorScreenPosition() = 0;
    // Mouse buttons and modifier keys held now (kLeftButton ... kSystemKey).
    virtual int mouseButtons() = 0;
    // A modal question with OK and Cancel and a warning sign; true for OK.
    virtual bool confirm(std::string_view text, std::string_view caption) = 0;
    // A modal notice with OK only. A layer without one of its own asks the
    // question instead and ignores the answer.
    virtual void inform(std::string_view text, std::string_view caption) { confirm(text, caption); }
    virtual FileSelectResult selectFile(const FileSelectRequest& request) = 0;
    // A system dialog of the layer (question box, file dialog) is up and runs
    // its own message loop: idle work that comes meanwhile waits.
    virtual bool inModalDialog() const { return false; }
};

// The platform layer in force: the installed one, else the offscreen layer.
Platform& platform();
// Installs a platform layer for the process (null: back to the offscreen
// layer). The layer must outlive its use; frames keep the windows they opened.
void installPlatform(Platform* layer);

}  // namespace vortan
