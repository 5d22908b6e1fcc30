// The offscreen platform layer: frames draw into their pictures only, input
// is scripted, and the system's answers (time, cursor, questions, file
// choices) are set by the caller. Used by tests and by screenshot commands.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/toolkit/Events.h"
#include "editor/toolkit/Platform.h"

namespace vortan {

// User-interface thread (the caller's thread). The layer in force when none
// is installed is shared(); tests may install their own instance.
class OffscreenPlatform : public Platform {
public:
    struct Question {
        std::string text;
        std::string caption;
    };

    static OffscreenPlatform& shared();

    std::unique_ptr<PlatformWindow> openWindow(CFrame& frame, void* parentWindow) override;
    uint32_t tickCount() override { return ticks_; }
    CPoint cursorScreenPosition() override { return cursor_; }
    int mouseButtons() override { return buttons_ | modifiers_; }
    // Shows the question box in the frame last driven (when it still exists),
    // answers it with the next queued answer (Cancel when none is queued) and
    // closes it.
    bool confirm(std::string_view text, std::string_view caption) override;
    // Shows the notice box in the frame last driven, recorded with the
    // questions, and presses its OK.
    void inform(std::string_view text, std::string_view caption) override;
    // The next queued result; Cancelled when none is queued.
    FileSelectResult selectFile(const FileSelectRequest& request) override;

    // The system's state.
    void setTickCount(uint32_t ticks) { ticks_ = ticks; }
    void advanceTicks(uint32_t milliseconds) { ticks_ += milliseconds; }
    void setWindowScreenOrigin(const CPoint& origin) { windowOrigin_ = origin; }
    CPoint windowScreenOrigin() const { return windowOrigin_; }
    void setModifiers(int modifiers) { modifiers_ = modifiers; }

    // Scripted input in frame coordinates; each moves the cursor there and
    // updates the buttons held, as the system would.
    void press(CFrame& frame, const CPoint& where, int buttons = kLeftButton);
    void moveTo(CFrame& frame, const CPoint& where);
    void release(CFrame& frame, const CPoint& where);
    void click(CFrame& frame, const CPoint& where, int buttons = kLeftButton);
    void typeText(CFrame& frame, std::string_view text);
    void pressKey(CFrame& frame, VirtualKey key);

    void queueConfirmAnswer(bool ok) { confirmAnswers_.push_back(ok); }
    void queueFileResult(const FileSelectResult& result) { fileResults_.push_back(result); }
    const std::vector<Question>& questions() const { return questions_; }
    const std::vector<FileSelectRequest>& fileRequests() const { return fileRequests_; }
    bool keyboardWanted() const { return keyboardWanted_; }

    // Back to the state of a new layer: no input held, nothing queued or recorded.
    void reset();

private:
    class Window;
    friend class Window;
    void drive(CFrame& frame) { lastFrame_ = &frame; }

    uint32_t ticks_ = 0;
    CPoint windowOrigin_{};
    CPoint cursor_{};
    int buttons_ = 0;
    int modifiers_ = 0;
    bool keyboardWanted_ = false;
    CFrame* lastFrame_ = nullptr;
    std::deque<bool> confirmAnswers_;
    std::deque<FileSelectResult> fileResults_;
    std::vector<Question> questions_;
    std::vector<FileSelectRequest> fileRequests_;
};

}  // namespace vortan
