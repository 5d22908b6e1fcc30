// The offscreen platform layer.
#include "editor/toolkit/offscreen/OffscreenPlatform.h"

#include "editor/toolkit/CFrame.h"

namespace vortan {

// Runs frames without a real window: presenting does nothing, and input comes from calls such as
// press, moveTo and typeText, which pass events straight to the frame. The layer keeps the pointer
// position, buttons and modifiers between those calls. Questions and file requests are recorded
// and then answered from queues filled beforehand. With a lastFrame_ at hand, questions also go
// through that frame's own message box.
class OffscreenPlatform::Window : public PlatformWindow {
public:
    Window(OffscreenPlatform& layer, CFrame& frame) : layer_(layer), frame_(frame) {}
    ~Window() override {
        // Keeps confirm and inform from using a frame whose window is gone. The comparison spares
        // the pointer when it already belongs to another frame.
        if (layer_.lastFrame_ == &frame_) layer_.lastFrame_ = nullptr;
    }
    // The frame's picture is all there is to show.
    void present(const PixelImage&, const CRect&) override {}
    CPoint screenOrigin() const override { return layer_.windowOrigin_; }
    void handleEvents() override {}
    void setKeyboardWanted(bool wanted) override { layer_.keyboardWanted_ = wanted; }

private:
    OffscreenPlatform& layer_;
    CFrame& frame_;
};

OffscreenPlatform& OffscreenPlatform::shared() {
    static OffscreenPlatform layer;
    return layer;
}

std::unique_ptr<PlatformWindow> OffscreenPlatform::openWindow(CFrame& frame, void*) {
    return std::make_unique<Window>(*this, frame);
}

bool OffscreenPlatform::confirm(std::string_view text, std::string_view caption) {
    questions_.push_back({std::string(text), std::string(caption)});
    // With no answer queued the question counts as cancelled.
    bool ok = false;
    if (!confirmAnswers_.empty()) {
        ok = confirmAnswers_.front();
        confirmAnswers_.pop_front();
    }
    CFrame* frame = lastFrame_;
    if (frame == nullptr) return ok;
    // Through the frame's box, as the user would answer it.
    frame->openMessageBox(text, caption, MessageBoxButtons::OkCancel);
    frame->onKeyDown({ok ? VirtualKey::Return : VirtualKey::Escape, 0, 0});
    // The answer has to be read before the box is closed; a box left unanswered counts as Cancel.
    const bool answer = frame->messageBoxAnswer().value_or(false);
    frame->closeMessageBox();
    return answer;
}

void OffscreenPlatform::inform(std::string_view text, std::string_view caption) {
    // Recorded in the same list as questions, but no queued answer is used up.
    questions_.push_back({std::string(text), std::string(caption)});
    CFrame* frame = lastFrame_;
    if (frame == nullptr) return;
    frame->openMessageBox(text, caption, MessageBoxButtons::Ok);
    frame->onKeyDown({VirtualKey::Return, 0, 0});
    frame->closeMessageBox();
}

FileSelectResult OffscreenPlatform::selectFile(const FileSelectRequest& request) {
    fileRequests_.push_back(request);
    if (fileResults_.empty()) return {FileSelectStatus::Cancelled, {}};
    FileSelectResult result = fileResults_.front();
    fileResults_.pop_front();
    return result;
}

void OffscreenPlatform::press(CFrame& frame, const CPoint& where, int buttons) {
    drive(frame);
    cursor_ = {windowOrigin_.x + where.x, windowOrigin_.y + where.y};
    // Modifier bits given with the press reach that one event only; later moves and the release
    // carry just modifiers_.
    buttons_ = buttons & ~kModifierKeys;
    frame.onMouseDown(where, buttons | modifiers_);
}

void OffscreenPlatform::moveTo(CFrame& frame, const CPoint& where) {
    drive(frame);
    cursor_ = {windowOrigin_.x + where.x, windowOrigin_.y + where.y};
    frame.onMouseMoved(where, buttons_ | modifiers_);
}

void OffscreenPlatform::release(CFrame& frame, const CPoint& where) {
    drive(frame);
    cursor_ = {windowOrigin_.x + where.x, windowOrigin_.y + where.y};
    const int held = buttons_;
    // Cleared before the frame is told, so the layer already has no button down during the event,
    // while held still names the one released.
    buttons_ = 0;
    frame.onMouseUp(where, held | modifiers_);
}

void OffscreenPlatform::click(CFrame& frame, const CPoint& where, int buttons) {
    press(frame, where, buttons);
    release(frame, where);
}

void OffscreenPlatform::typeText(CFrame& frame, std::string_view text) {
    drive(frame);
    // One event per byte; the cast keeps bytes above 127 from turning negative.
    for (char c : text) frame.onKeyDown({VirtualKey::Character, static_cast<unsigned char>(c), modifiers_});
}

void OffscreenPlatform::pressKey(CFrame& frame, VirtualKey key) {
    drive(frame);
    frame.onKeyDown({key, 0, modifiers_});
}

// Returns the recorded state and the queues to their start, but leaves lastFrame_ as it is.
void OffscreenPlatform::reset() {
    ticks_ = 0;
    windowOrigin_ = {};
    cursor_ = {};
    buttons_ = 0;
    modifiers_ = 0;
    keyboardWanted_ = false;
    confirmAnswers_.clear();
    fileResults_.clear();
    questions_.clear();
    fileRequests_.clear();
}

}  // namespace vortan
