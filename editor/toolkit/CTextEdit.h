// A single-line text field: a click gives it the keyboard focus, typing edits
// the text, and Return or a click elsewhere commits it.
#pragma once

#include <string>
#include <string_view>

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/Fonts.h"

namespace vortan {

// User-interface thread.
//
// Editing starts with the whole text selected, so that typing replaces it.
// Return, Tab or the focus going elsewhere end the edit and, when the text
// changed, report it to the listener; Escape puts the text back and reports
// nothing. Characters are Latin-1 bytes.
class CTextEdit : public CControl {
public:
    static constexpr int kMaxLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int tag, std::string_view text = {},
              CBitmap* background = nullptr);

    const std::string& text() const { return text_; }
    // Longer texts are cut to kMaxLength characters.
    void setText(std::string_view text);

    FontId font() const { return font_; }
    void setFont(FontId font) { font_ = font; }
    CColor fontColor() const { return fontColor_; }
    void setFontColor(const CColor& color) { fontColor_ = color; }
    CColor backColor() const { return backColor_; }
    void setBackColor(const CColor& color) { backColor_ = color; }
    CColor frameColor() const { return frameColor_; }
    void setFrameColor(const CColor& color) { frameColor_ = color; }

    bool isEditing() const { return editing_; }
    int caretPosition() const { return caret_; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem) override;
    void takeFocus(CDrawContext* context) override;
    void looseFocus(CDrawContext* context) override;
    bool keyDown(CDrawContext* context, const KeyEvent& key) override;

private:
    void endEditing(bool keepText);
    int textLeft() const;
    int caretFromX(int x) const;
    void insert(unsigned char c);

    std::string text_;
    std::string textBefore_;
    BitmapRef background_;
    FontId font_ = FontId::Normal;
    CColor fontColor_{0, 0, 0, 255};
    CColor backColor_{255, 255, 255, 255};
    CColor frameColor_{0, 0, 0, 255};
    bool editing_ = false;
    bool allSelected_ = false;
    bool cancelled_ = false;
    int caret_ = 0;
    int scroll_ = 0;  // pixels of text scrolled out at the left, so the caret stays visible
};

}  // namespace vortan
