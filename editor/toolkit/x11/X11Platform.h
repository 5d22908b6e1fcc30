// The X11 platform layer: each frame gets a child window of the host's window
// (with XEmbed info) on a display connection of its own, painted with
// XPutImage from the frame's picture.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/toolkit/Platform.h"

namespace vortan {

class X11Window;

// User-interface thread only: Xlib is called from this thread alone, so the
// connections need no XInitThreads. Events are taken when the frame idles
// (CFrame::idle, or CFrame::handleEvents between idles) and inside the modal
// question box and notice, which wait for their answer.
class X11Platform : public Platform {
public:
    X11Platform() = default;
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    // The process's layer, for installPlatform.
    static X11Platform& shared();

    std::unique_ptr<PlatformWindow> openWindow(CFrame& frame, void* parentWindow) override;
    uint32_t tickCount() override;
    CPoint cursorScreenPosition() override;
    int mouseButtons() override;
    // Shown over the window that last had input; Cancel when no window is open.
    bool confirm(std::string_view text, std::string_view caption) override;
    // Shown like the question, with OK only.
    void inform(std::string_view text, std::string_view caption) override;
    // zenity or kdialog; when neither can run, a notice says so.
    FileSelectResult selectFile(const FileSelectRequest& request) override;

    int openWindowCount() const { return static_cast<int>(windows_.size()); }

private:
    friend class X11Window;
    X11Window* activeWindow() const;
    std::optional<bool> runModalBox(std::string_view text, std::string_view caption, bool withCancel);

    std::vector<X11Window*> windows_;
    X11Window* lastActive_ = nullptr;
};

}  // namespace vortan
