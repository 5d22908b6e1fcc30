// A control that shows its current entry and, when clicked, pops up a menu of
// its entries (with submenus); the chosen entry's number becomes its value.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CControl.h"
#include "editor/toolkit/Fonts.h"

namespace vortan {

// User-interface thread, except setValue, setCurrent, current and value
// (any thread, see CControl).
//
// Numbering: a menu's own entries are numbered 0 to n - 1; the entries of its
// submenus follow, submenu by submenu in entry order, each submenu's own
// entries first and then its submenus' in the same way. A menu of eight
// submenus of 32 entries thus numbers the submenus 0 to 7 and their entries
// from 8 on. The value after a choice is the chosen entry's number, and it is
// the menu that was clicked (the top level) that reports it.
class COptionMenu : public CControl {
public:
    // Style bit: a check mark at the current entry.
    static constexpr int kCheckStyle = 1024;
    // An entry whose text starts with this is shown greyed, without the
    // prefix, and cannot be chosen.
    static constexpr std::string_view kGreyedPrefix = "-G";

    COptionMenu(const CRect& size, CControlListener* listener, int tag, CBitmap* background = nullptr,
                CBitmap* pressed = nullptr, int style = 0);
    ~COptionMenu() override;

    void addEntry(std::string_view text);
    // Adds an entry that opens submenu; returns the submenu, which the menu owns.
    COptionMenu* addEntry(std::unique_ptr<COptionMenu> submenu, std::string_view title);
    // Replaces the text of entry index; false when there is no such entry.
    bool setEntry(int index, std::string_view text);
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // The text as given (empty for a missing entry), and as shown.
    std::string_view entryText(int index) const;
    std::string_view entryDisplayText(int index) const;
    bool isEntryEnabled(int index) const;
    COptionMenu* subMenu(int index) const;

    // The current entry: -1 (none) until set; setValue sets it too.
    int current() const { return current_.load(std::memory_order_relaxed); }
    void setCurrent(int index);
    void setValue(float value) override;

    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }
    FontId font() const { return font_; }
    void setFont(FontId font) { font_ = font; }
    CColor fontColor() const { return fontColor_; }
    void setFontColor(const CColor& color) { fontColor_ = color; }
    CBitmap* background() const { return background_.get(); }
    CBitmap* pressedBitmap() const { return pressed_.get(); }

    // The number that choosing entry index of menu (this menu or one of its
    // submenus at any depth) reports; -1 when menu is not part of this one.
    int entryNumber(const COptionMenu* menu, int index) const;
    bool isPopupOpen() const;

    // The background and the current entry's text, centred, in the font and font colour.
    void draw(CDrawContext* context) override;
    // Left or right button (or the system key): takes the focus, which opens the
    // popup. A modifier click is offered to the listener first.
    void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem) override;
    // Opens the popup at the control; the frame reports the choice later.
    void takeFocus(CDrawContext* context) override;
    // Closes the popup if it is still open.
    void looseFocus(CDrawContext* context) override;

protected:
    // Draws the background (or, when pressed, the pressed bitmap) and text, centred.
    void drawFace(CDrawContext* context, std::string_view text, bool pressed);

private:
    struct Entry {
        std::string text;
        std::unique_ptr<COptionMenu> submenu;
    };
    int blockSize() const;
    int numberIn(const COptionMenu* menu, int index, int base) const;

    std::vector<Entry> entries_;
    BitmapRef background_;
    BitmapRef pressed_;
    int style_;
    std::atomic<int> current_{-1};
    FontId font_ = FontId::Normal;
    CColor fontColor_{0, 0, 0, 255};
    bool editing_ = false;
};

}  // namespace vortan
