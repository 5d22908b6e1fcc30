// Layout, input and drawing of option-menu popups.
#include "editor/toolkit/PopupMenu.h"

#include <algorithm>
#include <cstdlib>

#include "editor/toolkit/COptionMenu.h"

namespace vortan {
namespace {

// Keeps the open panels as a stack in levels_, with the root menu at index 0 and each submenu
// above its parent; the stack never becomes empty. Pointer events are turned into a level and an
// entry by hit, and hover then opens or closes deeper panels to match. Keys act on the deepest
// panel. Every handler returns an Outcome, where Open means carry on; the popup does not close
// itself, so the caller has to act on Chosen and Cancelled.
constexpr FontId kPopupFont = FontId::Normal;
constexpr int kBorder = 1;
constexpr int kEntryPadding = 4;     // added to the font's line height
constexpr int kTextLeft = 20;        // room for the check mark
constexpr int kTextRight = 20;       // room for the submenu arrow
constexpr int kMinColumnWidth = 60;
constexpr int kDragThreshold = 3;    // pixels the pointer must move before a release chooses
constexpr int kCheckLeft = 6;
// The tick: a short stroke down to the right, then a long one up.
constexpr int kCheckShortStroke = 3;
constexpr int kCheckLongStroke = 6;
constexpr int kArrowRight = 10;
constexpr int kArrowHalfHeight = 3;
constexpr CColor kPanelColor{240, 240, 240, 255};
constexpr CColor kBorderColor{100, 100, 100, 255};
constexpr CColor kHoverColor{0, 120, 215, 255};
constexpr CColor kTextColor{0, 0, 0, 255};
constexpr CColor kHoverTextColor{255, 255, 255, 255};
constexpr CColor kGreyedTextColor{160, 160, 160, 255};

int entryHeight() { return fontLineHeight(kPopupFont) + kEntryPadding; }

}  // namespace

PopupMenu::PopupMenu(COptionMenu& root, const CRect& area, const CRect& anchor, bool openedByPress,
                     const CPoint& pressPoint)
    : root_(root), area_(area), awaitingRelease_(openedByPress), pressPoint_(pressPoint) {
    Level top = layout(&root);
    const int w = top.rect.width();
    const int h = top.rect.height();
    int y = anchor.bottom;
    // Below the anchor is tried first, then above, then flush with the area's bottom. In an area
    // from 0 to 300 with the anchor at 250 to 270, a popup 100 high goes to 150; one 280 high fits
    // neither way and goes to 20.
    if (y + h > area_.bottom) y = anchor.top - h;
    if (y < area_.top) y = area_.bottom - h;
    y = std::max(y, area_.top);
    int x = std::min(anchor.left, area_.right - w);
    // Applied after the right-hand limit, so a popup wider than the area shows its left part.
    x = std::max(x, area_.left);
    top.rect = CRect::fromSize(x, y, w, h);
    levels_.push_back(top);
}

PopupMenu::Level PopupMenu::layout(COptionMenu* menu) const {
    // Only the size of the rectangle is settled here; it sits at the origin until the caller
    // places it.
    Level level;
    level.menu = menu;
    const int n = menu->entryCount();
    const int maxRows = std::max(1, (area_.height() - 2 * kBorder) / entryHeight());
    // At least one row even for an empty menu, because entryRect divides by rows. An area 200 high
    // with entries of 18 holds 198 / 18 = 11 rows, so 25 entries take (25 + 10) / 11 = 3 columns.
    level.rows = std::clamp(n, 1, maxRows);
    const int columns = std::max(1, (n + level.rows - 1) / level.rows);
    int widest = 0;
    for (int i = 0; i < n; ++i) widest = std::max(widest, textWidth(kPopupFont, kNormalFace, menu->entryDisplayText(i)));
    level.columnWidth = std::max(kMinColumnWidth, widest + kTextLeft + kTextRight);
    level.rect = CRect::fromSize(0, 0, columns * level.columnWidth + 2 * kBorder,
                                 (n > 0 ? level.rows * entryHeight() : 0) + 2 * kBorder);
    return level;
}

CRect PopupMenu::coveredArea() const {
    CRect covered;
    for (const Level& l : levels_) covered = covered.united(l.rect);
    return covered;
}

CRect PopupMenu::entryRect(int level, int index) const {
    const Level& l = levels_[level];
    // Entries run down a column before the next one starts: with 11 rows, index 13 is column 1,
    // row 2.
    const int column = index / l.rows;
    const int row = index % l.rows;
    return CRect::fromSize(l.rect.left + kBorder + column * l.columnWidth, l.rect.top + kBorder + row * entryHeight(),
                           l.columnWidth, entryHeight());
}

void PopupMenu::openSubmenu(int level, int index) {
    // Closes whatever was open beyond this level before the new panel is added, also when the
    // entry turns out to have no submenu.
    levels_.resize(level + 1);
    COptionMenu* sub = levels_[level].menu->subMenu(index);
    if (sub == nullptr) return;
    Level next = layout(sub);
    const CRect from = entryRect(level, index);
    const int w = next.rect.width();
    const int h = next.rect.height();
    int x = from.right;
    if (x + w > area_.right) x = from.left - w;
    x = std::max(x, area_.left);
    // Raised by the border so that the submenu's first entry lines up with the entry it came from,
    // unless the area's bottom pushes it up.
    int y = std::min(from.top - kBorder, area_.bottom - h);
    y = std::max(y, area_.top);
    next.rect = CRect::fromSize(x, y, w, h);
    // This can move the levels in memory, so a Level reference taken earlier must not be used
    // afterwards.
    levels_.push_back(next);
}

PopupMenu::Hit PopupMenu::hit(const CPoint& where) const {
    // Deepest first, because a submenu may overlap its parent and is drawn on top of it.
    for (int level = levelCount() - 1; level >= 0; --level) {
        if (!levels_[level].rect.pointInside(where)) continue;
        for (int i = 0; i < levels_[level].menu->entryCount(); ++i) {
            if (entryRect(level, i).pointInside(where)) return {level, i};
        }
        // Inside a panel but on no entry, such as its border or the unused end of the last column.
        return {level, -1};
    }
    return {};
}

void PopupMenu::hover(int level, int index) {
    // Set for greyed entries as well; draw leaves those without a highlight.
    levels_[level].hover = index;
    const bool opensSubmenu = levels_[level].menu->subMenu(index) != nullptr && levels_[level].menu->isEntryEnabled(index);
    if (opensSubmenu) {
        // A submenu that is already open is left alone, since reopening it on each pointer move
        // would lose its hover and any deeper panels.
        if (levelCount() <= level + 1 || levels_[level + 1].menu != levels_[level].menu->subMenu(index))
            openSubmenu(level, index);
    } else {
        levels_.resize(level + 1);
    }
}

PopupMenu::Outcome PopupMenu::choose(int level, int index) {
    COptionMenu* menu = levels_[level].menu;
    // A greyed entry or one with a submenu leaves the popup open.
    if (!menu->isEntryEnabled(index) || menu->subMenu(index) != nullptr) return {};
    return {Result::Chosen, root_.entryNumber(menu, index)};
}

PopupMenu::Outcome PopupMenu::mouseDown(const CPoint& where) {
    const Hit h = hit(where);
    if (h.level < 0) return {Result::Cancelled, -1};
    const int levelsBefore = levelCount();
    if (h.index >= 0) hover(h.level, h.index);
    // A press that opens a submenu is like the press that opened the popup:
    // the submenu may lie under the pointer, and its release must not choose there.
    awaitingRelease_ = levelCount() > levelsBefore;
    dragged_ = false;
    pressPoint_ = where;
    return {};
}

PopupMenu::Outcome PopupMenu::mouseMoved(const CPoint& where, int buttons) {
    // The distance is the sum of both axes, so 2 across and 1 down is enough. Once set, dragged_
    // stays set even if the pointer comes back.
    if (awaitingRelease_ && (buttons & (kLeftButton | kRightButton)) != 0 &&
        std::abs(where.x - pressPoint_.x) + std::abs(where.y - pressPoint_.y) >= kDragThreshold) {
        dragged_ = true;
    }
    const Hit h = hit(where);
    // Off the entries nothing changes, so open submenus stay while the pointer is outside the
    // panels.
    if (h.level >= 0 && h.index >= 0) hover(h.level, h.index);
    return {};
}

PopupMenu::Outcome PopupMenu::mouseUp(const CPoint& where) {
    const bool fromOpeningPress = awaitingRelease_;
    // Cleared before any return, so that the next release counts as an ordinary one.
    awaitingRelease_ = false;
    // The release of the press that opened the popup chooses only after a drag.
    if (fromOpeningPress && !dragged_) return {};
    const Hit h = hit(where);
    // Letting go outside after a drag gives up the popup; any other release out there is ignored.
    if (h.level < 0) return fromOpeningPress ? Outcome{Result::Cancelled, -1} : Outcome{};
    if (h.index < 0) return {};
    return choose(h.level, h.index);
}

void PopupMenu::moveHover(int step) {
    Level& l = levels_.back();
    const int n = l.menu->entryCount();
    if (n == 0) return;
    int i = l.hover;
    for (int tries = 0; tries < n; ++tries) {
        // With no hover yet, a step down starts at the first entry and a step up at the last.
        // Adding n keeps the remainder from going negative: of 5 entries, 0 - 1 + 5 gives 4, and 4
        // + 1 + 5 wraps to 0. The n tries end the search with the hover unchanged when every entry
        // is greyed.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (l.menu->isEntryEnabled(i)) {
            l.hover = i;
            return;
        }
    }
}

PopupMenu::Outcome PopupMenu::keyDown(const KeyEvent& key) {
    const int deepest = levelCount() - 1;
    const int current = levels_[deepest].hover;
    switch (key.key) {
        case VirtualKey::Escape:
            return {Result::Cancelled, -1};
        case VirtualKey::Down:
            moveHover(1);
            break;
        case VirtualKey::Up:
            moveHover(-1);
            break;
        case VirtualKey::Left:
            // The top panel is kept, as the other methods count on at least one level.
            if (deepest > 0) levels_.pop_back();
            break;
        case VirtualKey::Right:
        case VirtualKey::Return:
            if (current < 0) break;
            if (levels_[deepest].menu->subMenu(current) != nullptr) {
                if (levels_[deepest].menu->isEntryEnabled(current)) {
                    openSubmenu(deepest, current);
                    // The new panel is now the deepest and has no hover, so this picks its first
                    // enabled entry.
                    moveHover(1);
                }
                break;
            }
            // Right does nothing on an entry without a submenu.
            if (key.key == VirtualKey::Return) return choose(deepest, current);
            break;
        default:
            break;
    }
    return {};
}

void PopupMenu::draw(CDrawContext& context) const {
    context.setFont(kPopupFont);
    for (int level = 0; level < levelCount(); ++level) {
        const Level& l = levels_[level];
        context.setFillColor(kPanelColor);
        context.fillRect(l.rect);
        context.setFrameColor(kBorderColor);
        context.drawRect(l.rect);
        const bool checks = (l.menu->style() & COptionMenu::kCheckStyle) != 0;
        for (int i = 0; i < l.menu->entryCount(); ++i) {
            const CRect r = entryRect(level, i);
            const bool enabled = l.menu->isEntryEnabled(i);
            const bool hovered = i == l.hover && enabled;
            if (hovered) {
                context.setFillColor(kHoverColor);
                context.fillRect(r);
            }
            const CColor ink = !enabled ? kGreyedTextColor : hovered ? kHoverTextColor : kTextColor;
            context.setFontColor(ink);
            context.drawString(l.menu->entryDisplayText(i), {r.left + kTextLeft, r.top, r.right - kTextRight, r.bottom},
                               HoriAlign::Left);
            context.setFrameColor(ink);
            const int midY = (r.top + r.bottom) / 2;
            if (checks && i == l.menu->current()) {
                const int x = r.left + kCheckLeft;
                // With x = 6 and midY = 20 the stroke goes from (6, 19) down to (9, 22) and up to
                // (15, 16).
                context.moveTo({x, midY - 1});
                context.lineTo({x + kCheckShortStroke, midY - 1 + kCheckShortStroke});
                context.lineTo({x + kCheckShortStroke + kCheckLongStroke, midY - 1 + kCheckShortStroke - kCheckLongStroke});
            }
            if (l.menu->subMenu(i) != nullptr) {
                const int tip = r.right - kArrowRight;
                // Each row starts at the same left edge and is longest in the middle, which makes
                // a triangle pointing right.
                for (int dy = -kArrowHalfHeight; dy <= kArrowHalfHeight; ++dy) {
                    context.moveTo({tip - kArrowHalfHeight, midY + dy});
                    context.lineTo({tip - std::abs(dy) + 1, midY + dy});
                }
            }
        }
    }
}

}  // namespace vortan
