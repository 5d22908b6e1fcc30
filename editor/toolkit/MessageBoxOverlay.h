// The toolkit's question box, drawn over the frame's views: a caption, a
// warning sign, the text (broken into lines where it is long) and OK (and
// Cancel) buttons.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Events.h"
#include "editor/toolkit/Geometry.h"

namespace vortan {

enum class MessageBoxButtons { OkCancel, Ok };

// User-interface thread; owned by the frame while it is shown. The platform
// layer keeps it modal by passing input to the frame until it is answered.
class MessageBoxOverlay {
public:
    MessageBoxOverlay(std::string_view text, std::string_view caption, MessageBoxButtons buttons, const CRect& area);

    const std::string& text() const { return text_; }
    const std::string& caption() const { return caption_; }
    // The text's lines as drawn, each as wide as the box allows at most.
    const std::vector<std::string>& lines() const { return lines_; }
    CRect rect() const { return rect_; }
    CRect okRect() const { return okRect_; }
    // Empty for a box with OK only.
    CRect cancelRect() const { return cancelRect_; }

    // The answer once given: true for OK, false for Cancel (and for Escape).
    std::optional<bool> answer() const { return answer_; }

    // A button answers when it is pressed and released with the pointer on it.
    void mouseDown(const CPoint& where);
    void mouseUp(const CPoint& where);
    // Return answers OK, Escape Cancel.
    void keyDown(const KeyEvent& key);
    void draw(CDrawContext& context) const;

private:
    std::string text_;
    std::string caption_;
    std::vector<std::string> lines_;  // the text as drawn
    MessageBoxButtons buttons_;
    CRect rect_;
    CRect captionRect_;
    CRect textRect_;
    CRect iconRect_;
    CRect okRect_;
    CRect cancelRect_;
    int pressedButton_ = -1;  // 0 OK, 1 Cancel
    std::optional<bool> answer_;
};

}  // namespace vortan
