// The plug-in's window: its size, opening and closing inside the host's
// window, its idle work, and the routing of every control's changes, by tag,
// to the element that owns the control.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/ParameterTable.h"
#include "core/vst/AudioEffectX.h"
#include "editor/PlatformServices.h"
#include "editor/ValueControl.h"
#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"

namespace vortan {

class OffscreenPlatform;
class EditorHost;
struct EditorState;

constexpr int kBackgroundBitmapId = 163;  // 945 x 650
constexpr int kSourceIconCount = 8;
// The icon of each ModSource value: Unused, Base, Pitch, Envelope 1,
// Envelope 2, L.F.O. 1, L.F.O. 2, Velocity.
constexpr std::array<int, kSourceIconCount> kSourceIconIds = {341, 337, 340, 335, 336, 338, 339, 334};
// The icons' white surroundings are left out when they are drawn.
constexpr CColor kSourceIconTransparentColor{255, 255, 255, 255};
// How often an open window takes its events from other host calls when the
// host idles it seldom, in milliseconds.
constexpr uint32_t kEventPollMilliseconds = 25;

// The confirmation, the notices and the file chooser of the program actions, shown by the
// toolkit's platform layer. User-interface thread.
class ToolkitPlatformServices : public PlatformServices {
public:
    bool confirm(const char* text, const char* caption) override;
    void inform(const char* text, const char* caption) override;
    bool chooseFile(FileChoiceKind kind, const char* title, const PatchFileType& type,
                    const std::string& initialName, std::string& path) override;
};

// The plug-in object creates exactly one, which lives as long as it does.
// Threads: everything on the host's user-interface thread, except
// hostCalled, which any thread may call and which does nothing off the
// thread that opened the window. The audio and host threads only raise flags
// (EditorHost::takeProgramBrowserChange, ParameterX::shownChanged); the
// editor's idle brings the views up to date and draws.
class TarvexVstEditor final : public vst::EditorInterface, public CControlListener, public ValueControlOwner {
public:
    // Loads the background and source icons. host and state outlive the
    // editor; the plug-in object registers it with its base, which owns it.
    TarvexVstEditor(EditorHost& host, EditorState& state);
    ~TarvexVstEditor() override;
    TarvexVstEditor(const TarvexVstEditor&) = delete;
    TarvexVstEditor& operator=(const TarvexVstEditor&) = delete;

    // 945 x 650, whether open or not.
    bool getRect(vst::EditorRect** rect) override;
    // Opens the window inside parentWindow (an X11 Window id), or offscreen
    // when it is null: the frame then draws into its picture only, and the
    // scripted requests below drive it. Always succeeds.
    bool open(void* parentWindow) override;
    // Deletes the frame and with it every view; the element records stay.
    void close() override;
    // Window events, redrawing, and the drag of a value control.
    void idle() override;
    void hostCalled() override;
    // Keys the host forwards: into the open window's text field, menu or box.
    bool keyDown(const vst::EditorKey& key) override;

    // The single listener of every control in the window.
    void valueChanged(CDrawContext* context, CControl* control) override;

    bool isOpen() const { return frame_ != nullptr; }
    CFrame* frame() const { return frame_.get(); }
    CBitmap* background() const { return background_; }
    // The icon of a ModSource value; null outside 0 to 7.
    CBitmap* sourceIcon(int source) const override;

    // What the value controls need of the editor.
    GraphModel* draggedGraph() const override;
    void setDraggedGraph(GraphModel* graph) override;
    void beginParameterEdit(int32_t index) override;
    void endParameterEdit(int32_t index) override;
    void linkParameter(ParameterX& parameter, EditorLinkKind kind, ControlDescriptor& control) override;

    // Brings the view that shows parameter up to date with its value (after
    // the window opens, and whenever the value changed elsewhere).
    void refreshLinkedView(ParameterX& parameter);
    // The control that shows the parameter of index; null for none.
    ControlDescriptor* linkedControl(int32_t index) const;
    // The left-button bit sampled by the last idle that polled a drag.
    int32_t mouseState() const { return mouseState_; }
    void* parentWindow() const { return parentWindow_; }

    // The question box and file chooser of the program actions.
    PlatformServices& platformServices() { return services_; }

    // Scripted input for a window opened offscreen (tests and screenshots),
    // one of the private editor requests (core/vst/VendorRequests.h); false
    // when the window is not open offscreen or the request is not understood.
    bool scripted(intptr_t request, void* data, float option);

private:
    void choosePlatform(void* parentWindow);
    void attachElementViews();
    void forgetElementViews();
    void showBrowserChanges();
    // Every parameter changed since the last look is shown anew.
    void showParameterChanges();
    // The buttons show the demo's state and the controller slots' learning
    // and numbers as the audio thread left them.
    void showPanelChanges();
    // A shown help page is drawn again after whatever redraws under it.
    void keepHelpPageOnTop();
    void pollDrag();
    bool scriptedInput(CFrame& frame, intptr_t request, void* data, float option);

    // What the interface's editor base keeps.
    EditorHost& plugin_;
    EditorState& state_;
    void* parentWindow_ = nullptr;
    vst::EditorRect rect_{};
    uint32_t lastIdleTick_ = 0;
    bool inIdle_ = false;  // inside idle work or scripted input
    std::unique_ptr<CFrame> frame_;

    std::array<CBitmap*, kSourceIconCount> sourceIcons_{};
    int32_t mouseState_ = 0;
    CControlListener* listener_;
    CBitmap* background_ = nullptr;
    // Which value control shows each parameter (ParameterX::editorLink tells the role).
    std::array<ControlDescriptor*, kParameterCount> linkedControls_{};

    ToolkitPlatformServices services_;
    // The thread that opened the window; the default id while closed.
    std::atomic<std::thread::id> uiThread_{};
    OffscreenPlatform* offscreen_ = nullptr;  // the layer of a window opened offscreen
};

}  // namespace vortan
