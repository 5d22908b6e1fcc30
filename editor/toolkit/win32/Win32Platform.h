// The Win32 platform layer: each frame gets a child window of the host's
// window, painted from the frame's picture; the question box and the file
// dialogs are the system's own.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "editor/toolkit/Platform.h"

namespace vortan {

class Win32Window;

// User-interface thread only (the thread that runs the host's message loop,
// which delivers our windows' messages). The windows are DPI-unaware: they
// are drawn at 100 % and Windows scales them on screens set to more.
class Win32Platform : public Platform {
public:
    Win32Platform() = default;
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // The process's layer, for installPlatform.
    static Win32Platform& shared();

    // Null without a parent window: the frame then draws offscreen.
    std::unique_ptr<PlatformWindow> openWindow(CFrame& frame, void* parentWindow) override;
    uint32_t tickCount() override;
    CPoint cursorScreenPosition() override;
    int mouseButtons() override;
    // MessageBoxW owned by the host's top-level window.
    bool confirm(std::string_view text, std::string_view caption) override;
    // GetOpenFileNameW / GetSaveFileNameW.
    FileSelectResult selectFile(const FileSelectRequest& request) override;

    bool inModalDialog() const override { return modalDepth_ > 0; }

    int openWindowCount() const { return static_cast<int>(windows_.size()); }

private:
    friend class Win32Window;
    void* ownerWindow() const;

    std::vector<Win32Window*> windows_;
    Win32Window* lastActive_ = nullptr;
    int modalDepth_ = 0;
};

}  // namespace vortan
