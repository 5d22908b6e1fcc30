// The popup of an option menu, drawn by the toolkit over the frame's views:
// one panel per open level, split into columns where the frame is too low.
#pragma once

#include <vector>

#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Events.h"
#include "editor/toolkit/Geometry.h"

namespace vortan {

class COptionMenu;

// User-interface thread; owned by the frame while the popup is open. It reads
// the menus' entries as they are at each event and draw.
class PopupMenu {
public:
    enum class Result { Open, Chosen, Cancelled };
    struct Outcome {
        Result result = Result::Open;
        int number = -1;  // the chosen entry's number (see COptionMenu)
    };

    // anchor: the control's rectangle; the popup opens below it, or above it
    // when there is no room below, inside area. openedByPress: the button that
    // opened it (at pressPoint) is still down, so its release
    // chooses only after a drag.
    PopupMenu(COptionMenu& root, const CRect& area, const CRect& anchor, bool openedByPress, const CPoint& pressPoint);

    COptionMenu& root() const { return root_; }
    // Everything the popup covers now.
    CRect coveredArea() const;
    // Panel of level (0 the top level) and the rectangle of one of its entries.
    int levelCount() const { return static_cast<int>(levels_.size()); }
    CRect levelRect(int level) const { return levels_[level].rect; }
    CRect entryRect(int level, int index) const;
    int hoveredEntry(int level) const { return levels_[level].hover; }

    Outcome mouseDown(const CPoint& where);
    Outcome mouseMoved(const CPoint& where, int buttons);
    Outcome mouseUp(const CPoint& where);
    Outcome keyDown(const KeyEvent& key);
    void draw(CDrawContext& context) const;

private:
    struct Level {
        COptionMenu* menu = nullptr;
        CRect rect;
        int rows = 1;
        int columnWidth = 0;
        int hover = -1;
    };
    struct Hit {
        int level = -1;
        int index = -1;
    };
    Level layout(COptionMenu* menu) const;
    void openSubmenu(int level, int index);
    Hit hit(const CPoint& where) const;
    void hover(int level, int index);
    Outcome choose(int level, int index);
    void moveHover(int step);

    COptionMenu& root_;
    CRect area_;
    std::vector<Level> levels_;
    bool awaitingRelease_;
    bool dragged_ = false;
    CPoint pressPoint_{};
};

}  // namespace vortan
