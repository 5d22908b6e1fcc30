// The single-line text field.
#include "editor/toolkit/CTextEdit.h"

#include <algorithm>

#include "editor/toolkit/CFrame.h"

namespace vortan {
namespace {

// Edits one line of Latin-1 text between gaining and losing the focus. takeFocus saves the text
// and selects all of it, keyDown and later clicks change the text or the caret, and looseFocus
// ends the edit, then either restores the saved text or reports a change. Return, Tab and Escape
// go through endEditing, which records the outcome in cancelled_ before the focus goes, since
// looseFocus reads it there. caret_ is a byte index from 0 to the text's length, and scroll_
// shifts drawing and click positions alike through textLeft.
constexpr int kTextInset = 3;  // pixels between the frame and the text
constexpr int kCaretInset = 2;
constexpr CColor kSelectionColor{51, 153, 255, 255};
constexpr CColor kSelectedTextColor{255, 255, 255, 255};
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kLastControl = 0x9F;  // 0x80 to 0x9F are control codes in Latin-1

// Accepts 0x20 to 0x7E and 0xA0 to 0xFF, the same two ranges the fonts cover, so no typed
// character falls back to the "?" glyph.
bool isPrintable(unsigned char c) { return c >= kFirstPrintable && (c < kDelete || c > kLastControl); }

}  // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int tag, std::string_view text,
                     CBitmap* background)
    : CControl(size, listener, tag), background_(background) {
    setText(text);
}

void CTextEdit::setText(std::string_view text) {
    text_ = text.substr(0, kMaxLength);
    // A shorter text may leave the caret beyond its end, where insert and erase would be out of
    // range.
    caret_ = std::min(caret_, static_cast<int>(text_.size()));
    setDirty();
}

int CTextEdit::textLeft() const { return rect().left + kTextInset - scroll_; }

int CTextEdit::caretFromX(int x) const {
    int pen = textLeft();
    for (size_t i = 0; i < text_.size(); ++i) {
        const int advance = fontGlyph(font_, static_cast<unsigned char>(text_[i])).advance;
        // The boundary is the middle of a glyph: with an advance of 7, x up to pen + 2 puts the
        // caret before it, while pen + 3 already counts towards the next position. Beyond the last
        // glyph the caret goes to the end.
        if (x < pen + advance / 2) return static_cast<int>(i);
        pen += advance;
    }
    return static_cast<int>(text_.size());
}

void CTextEdit::draw(CDrawContext* context) {
    // Cleared before drawing, so a mark set by another thread meanwhile survives for the next
    // pass.
    setDirty(false);
    if (context == nullptr) return;
    const CRect r = rect();
    if (background_) {
        background_->draw(context, r);
    } else {
        context->setFillColor(backColor_);
        context->fillRect(r);
    }
    context->setFrameColor(frameColor_);
    context->drawRect(r);

    const CRect inner = r.inset(1, 1);
    const CRect savedClip = context->clip();
    // Keeps scrolled text off the one-pixel frame and within the clip the caller had set, which is
    // put back at the end.
    context->setClip(savedClip.intersection(inner));
    context->setFont(font_);
    const int width = context->stringWidth(text_);
    const int caretX = textLeft() + context->stringWidth(std::string_view(text_).substr(0, caret_));
    if (editing_ && allSelected_ && !text_.empty()) {
        context->setFillColor(kSelectionColor);
        context->fillRect({textLeft(), inner.top + 1, textLeft() + width, inner.bottom - 1});
        context->setFontColor(kSelectedTextColor);
    } else {
        context->setFontColor(fontColor_);
    }
    context->drawString(text_, {textLeft(), r.top, textLeft() + std::max(width, 1), r.bottom}, HoriAlign::Left);
    if (editing_ && !allSelected_) {
        context->setFrameColor(fontColor_);
        context->moveTo({caretX, r.top + kCaretInset});
        context->lineTo({caretX, r.bottom - kCaretInset});
    }
    context->setClip(savedClip);
}

void CTextEdit::mouse(CDrawContext* context, const CPoint& where, int buttons) {
    if (!isMouseEnabled()) return;
    if (buttons == kButtonsFromSystem) buttons = context != nullptr ? context->mouseButtons() : 0;
    if ((buttons & kLeftButton) == 0) return;
    // The click that starts an edit only takes the focus and leaves the whole text selected; a
    // click during the edit places the caret.
    if (!editing_) {
        if (frame() != nullptr) {
            frame()->setFocusView(this);
        } else {
            takeFocus(context);
        }
        return;
    }
    caret_ = caretFromX(where.x);
    allSelected_ = false;
    setDirty();
}

void CTextEdit::takeFocus(CDrawContext*) {
    if (frame() != nullptr) frame()->noteFocus(this);
    // A repeated call must not overwrite textBefore_, or Escape would return to a half-edited
    // text.
    if (editing_) return;
    editing_ = true;
    cancelled_ = false;
    allSelected_ = true;
    textBefore_ = text_;
    caret_ = static_cast<int>(text_.size());
    scroll_ = 0;
    if (frame() != nullptr) frame()->requestKeyboard(true);
    beginEdit();
    setDirty();
}

void CTextEdit::looseFocus(CDrawContext* context) {
    if (frame() != nullptr) frame()->releaseFocus(this);
    // editing_ is cleared before the calls below, so a nested or second call stops here and the
    // edit is reported once.
    if (!editing_) return;
    editing_ = false;
    allSelected_ = false;
    scroll_ = 0;
    if (frame() != nullptr) frame()->requestKeyboard(false);
    setDirty();
    endEdit();
    if (cancelled_) {
        text_ = textBefore_;
        caret_ = std::min(caret_, static_cast<int>(text_.size()));
    } else if (text_ != textBefore_) {
        reportValueChanged(context);
    }
}

void CTextEdit::endEditing(bool keepText) {
    cancelled_ = !keepText;
    if (frame() != nullptr && frame()->focusView() == this) {
        frame()->setFocusView(nullptr);
    } else {
        looseFocus(nullptr);
    }
}

void CTextEdit::insert(unsigned char c) {
    if (allSelected_) {
        text_.clear();
        caret_ = 0;
        allSelected_ = false;
    }
    // Checked after the selection is cleared, so typing over a selected text of 255 characters
    // still works; without a selection the character is dropped.
    if (static_cast<int>(text_.size()) >= kMaxLength) return;
    text_.insert(text_.begin() + caret_, static_cast<char>(c));
    ++caret_;
}

bool CTextEdit::keyDown(CDrawContext*, const KeyEvent& key) {
    if (!editing_) return false;
    const int length = static_cast<int>(text_.size());
    switch (key.key) {
        case VirtualKey::Character:
            if (!isPrintable(key.character)) return false;
            insert(key.character);
            break;
        case VirtualKey::Backspace:
            if (allSelected_) {
                text_.clear();
                caret_ = 0;
            } else if (caret_ > 0) {
                text_.erase(--caret_, 1);
            }
            allSelected_ = false;
            break;
        case VirtualKey::Delete:
            if (allSelected_) {
                text_.clear();
                caret_ = 0;
            } else if (caret_ < length) {
                text_.erase(caret_, 1);
            }
            allSelected_ = false;
            break;
        case VirtualKey::Left:
            // With everything selected, Left and Right jump to the start or end of the text
            // instead of moving one step.
            caret_ = allSelected_ ? 0 : std::max(caret_ - 1, 0);
            allSelected_ = false;
            break;
        case VirtualKey::Right:
            caret_ = allSelected_ ? length : std::min(caret_ + 1, length);
            allSelected_ = false;
            break;
        case VirtualKey::Home:
            caret_ = 0;
            allSelected_ = false;
            break;
        case VirtualKey::End:
            caret_ = length;
            allSelected_ = false;
            break;
        case VirtualKey::Return:
        case VirtualKey::Tab:
            // Returns at once, because ending the edit resets scroll_ and the code below could
            // scroll the idle field again.
            endEditing(true);
            return true;
        case VirtualKey::Escape:
            endEditing(false);
            return true;
        default:
            return false;
    }
    // Keep the caret inside the field.
    const int caretOffset = textWidth(font_, kNormalFace, std::string_view(text_).substr(0, caret_));
    const int visible = rect().width() - 2 * kTextInset;
    // In a field 100 pixels wide 94 are visible, so a caret at offset 120 sets scroll_ to 26 and
    // stands at the right inset. Moving back to offset 10 then sets it to 10, the left inset.
    if (caretOffset - scroll_ > visible) scroll_ = caretOffset - visible;
    if (caretOffset - scroll_ < 0) scroll_ = caretOffset;
    setDirty();
    return true;
}

}  // namespace vortan
