// Option menus: entries, numbering across submenus, and the popup hand-over to the frame.
#include "editor/toolkit/COptionMenu.h"

#include <climits>

#include "editor/toolkit/CFrame.h"

namespace vortan {

// A menu owns its entries, and through them its submenus, so one root holds a tree whose entries
// share a single run of numbers. A press starts an edit and takes the focus, which has the frame
// open the popup. The frame hands a choice back through setValue, then looseFocus, which ends the
// edit, and only then reports the change. Drawing shows the entry at current_, kept in step with
// the control's float value.
COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                         CBitmap* pressed, int style)
    : CControl(size, listener, tag), background_(background), pressed_(pressed), style_(style) {}

COptionMenu::~COptionMenu() {
    // The frame's popup refers to its root menu, so it must go before that menu does; closePopup
    // ignores a menu that is not the root.
    if (frame() != nullptr) frame()->closePopup(*this);
}

void COptionMenu::addEntry(std::string_view text) { entries_.push_back({std::string(text), nullptr}); }

COptionMenu* COptionMenu::addEntry(std::unique_ptr<COptionMenu> submenu, std::string_view title) {
    // Taken before the move empties submenu; the entry owns the menu, so the pointer is good only
    // as long as the entry is.
    COptionMenu* raw = submenu.get();
    entries_.push_back({std::string(title), std::move(submenu)});
    return raw;
}

bool COptionMenu::setEntry(int index, std::string_view text) {
    if (index < 0 || index >= entryCount()) return false;
    entries_[index].text = text;
    return true;
}

std::string_view COptionMenu::entryText(int index) const {
    if (index < 0 || index >= entryCount()) return {};
    return entries_[index].text;
}

std::string_view COptionMenu::entryDisplayText(int index) const {
    std::string_view text = entryText(index);
    if (text.starts_with(kGreyedPrefix)) text.remove_prefix(kGreyedPrefix.size());
    return text;
}

bool COptionMenu::isEntryEnabled(int index) const {
    return index >= 0 && index < entryCount() && !entries_[index].text.starts_with(kGreyedPrefix);
}

COptionMenu* COptionMenu::subMenu(int index) const {
    if (index < 0 || index >= entryCount()) return nullptr;
    return entries_[index].submenu.get();
}

void COptionMenu::setCurrent(int index) {
    current_.store(index, std::memory_order_relaxed);
    // The base version is called so that current_ keeps the exact index instead of one read back
    // from a float, which cannot hold every int above 16777216.
    CControl::setValue(static_cast<float>(index));
}

void COptionMenu::setValue(float value) {
    CControl::setValue(value);
    // Truncated like an index; a value no int can hold (or NaN) names no entry.
    const bool representable = value > static_cast<float>(INT_MIN) && value < static_cast<float>(INT_MAX);
    // 2.9 gives 2 and -0.5 gives 0. The range is tested first because converting a float that does
    // not fit an int is undefined.
    current_.store(representable ? static_cast<int>(value) : -1, std::memory_order_relaxed);
}

int COptionMenu::blockSize() const {
    int size = entryCount();
    for (const Entry& e : entries_) {
        if (e.submenu) size += e.submenu->blockSize();
    }
    return size;
}

int COptionMenu::numberIn(const COptionMenu* menu, int index, int base) const {
    if (menu == this) return index >= 0 && index < entryCount() ? base + index : -1;
    // A menu's own entries are numbered first, then each submenu's whole block in entry order.
    // With 3 root entries and two submenus of 2 entries each, the root has 0 to 2, the first
    // submenu 3 and 4, the second 5 and 6.
    int next = base + entryCount();
    for (const Entry& e : entries_) {
        if (!e.submenu) continue;
        const int found = e.submenu->numberIn(menu, index, next);
        if (found >= 0) return found;
        next += e.submenu->blockSize();
    }
    return -1;
}

int COptionMenu::entryNumber(const COptionMenu* menu, int index) const { return numberIn(menu, index, 0); }

bool COptionMenu::isPopupOpen() const { return frame() != nullptr && frame()->popupOwner() == this; }

void COptionMenu::drawFace(CDrawContext* context, std::string_view text, bool pressed) {
    if (context == nullptr) return;
    CBitmap* face = pressed && pressed_ ? pressed_.get() : background_.get();
    if (face != nullptr) face->draw(context, rect());
    if (text.empty()) return;
    context->setFont(font_);
    context->setFontColor(fontColor_);
    context->drawString(text, rect(), HoriAlign::Centre);
}

void COptionMenu::draw(CDrawContext* context) {
    drawFace(context, entryDisplayText(current()), false);
    setDirty(false);
}

void COptionMenu::mouse(CDrawContext* context, const CPoint&, int buttons) {
    if (!isMouseEnabled() || listener() == nullptr || context == nullptr) return;
    if (buttons == kButtonsFromSystem) buttons = context->mouseButtons();
    if ((buttons & kModifierKeys) != 0 && listener()->controlModifierClicked(context, this, buttons) != 0) return;
    if ((buttons & (kLeftButton | kRightButton | kSystemKey)) == 0) return;
    if (pressed_) drawFace(context, entryDisplayText(current()), true);
    beginEdit();
    editing_ = true;
    if (frame() != nullptr) {
        // The frame calls takeFocus from here, after the previous focus view has lost the focus.
        frame()->setFocusView(this);
    } else {
        takeFocus(context);
    }
}

void COptionMenu::takeFocus(CDrawContext*) {
    if (frame() == nullptr) return;
    // Does nothing when setFocusView led here, since the frame has already recorded this menu;
    // otherwise it makes the old focus view let go.
    frame()->noteFocus(this);
    frame()->openPopup(*this);
}

void COptionMenu::looseFocus(CDrawContext*) {
    if (frame() != nullptr) {
        frame()->closePopup(*this);
        frame()->releaseFocus(this);
    }
    setDirty();
    // The flag ends an edit once however often the focus is lost, and not at all when the popup
    // was opened without a press.
    if (editing_) {
        editing_ = false;
        endEdit();
    }
}

}  // namespace vortan
