// Drawing and mouse handling of the value controls' views.
#include "editor/ValueControlViews.h"

namespace vortan {
namespace {

// The source icon stands this far inside the source menu.
constexpr CPoint kIconInset{3, 6};

// Resolves the kButtonsFromSystem placeholder by asking the context; an explicit state is returned
// unchanged. With the placeholder and no context the result is 0, which the caller below treats as
// no click.
int buttonsNow(CDrawContext* context, int buttons) {
    if (buttons != kButtonsFromSystem) return buttons;
    return context != nullptr ? context->mouseButtons() : 0;
}

// The flag is stored even when the tile has no view; only the redraw mark is then dropped.
void setHighlighted(ControlDescriptor* descriptor, bool lit) {
    if (descriptor == nullptr) return;
    descriptor->highlighted = lit;
    if (descriptor->tileView != nullptr) descriptor->tileView->setDirty();
}

// The pointer moves or comes up after a press that started a drag of graph.
void followPointer(GraphModel& graph, const CPoint& where, int leftButton) {
    // Moves and releases count only for the graph its owner records as being dragged, so a pointer
    // that merely passes over another graph changes nothing there.
    if (graph.owner != nullptr && graph.owner->draggedGraph() == &graph) graph.dragStep(leftButton, where);
}

}  // namespace

// ---- The tile -----------------------------------------------------------------

ControlView::ControlView(const CRect& size, ControlDescriptor& descriptor) : CView(size), descriptor_(descriptor) {}

// The tile covers the whole control, so whatever stands on it has to be drawn again afterwards;
// this method only marks those views and leaves the drawing to them.
void ControlView::draw(CDrawContext* context) {
    if (context != nullptr) descriptor_.drawTile(*context, descriptor_.rect);
    GraphModel* graph = descriptor_.graph.get();
    // A modulated descriptor must have its sourceMenu, since only the view inside it is tested for
    // null.
    if (descriptor_.isModulated()) {
        descriptor_.showSource();
        if (descriptor_.sourceMenu->menu != nullptr) descriptor_.sourceMenu->menu->setDirty();
    }
    if (graph != nullptr && graph->graphView != nullptr) {
        // A hidden graph is still marked dirty but stays unarmed, so its draw only clears the
        // mark.
        graph->graphView->armed = descriptor_.graphVisible;
        graph->graphView->setDirty();
    }
    setDirty(false);
}

// ---- The graph ----------------------------------------------------------------

BrellEditView::BrellEditView(const CRect& size, GraphModel& graph) : CView(size), graph_(graph) {}

// Arming lasts for one draw: a dirty mark without a preceding tile redraw paints nothing.
void BrellEditView::draw(CDrawContext* context) {
    if (armed && context != nullptr) {
        // Over a fresh copy of the tile, so that the text is never blended twice.
        if (graph_.descriptor != nullptr) {
            graph_.descriptor->drawTile(*context, rect());
            SourceMenu* menu = graph_.descriptor->sourceMenu;
            // The fresh tile has just painted over the source icon, so the menu must draw it
            // again.
            if (menu != nullptr && menu->menu != nullptr) menu->menu->setDirty();
        }
        graph_.drawGraph(*context);
    }
    armed = false;
    setDirty(false);
}

// The test has a side effect: a press with exactly the left button begins the drag. Left with a
// modifier still counts as a hit but starts none.
bool BrellEditView::hitTest(const CPoint& where, int buttons) {
    if (!mouseArea().pointInsideInclusive(where)) return false;
    if (buttons == kLeftButton) graph_.beginDrag(where);
    return true;
}

// Tests the bit, not equality, so a modifier key pressed during the drag does not look like a
// release.
void BrellEditView::mouseMoved(CDrawContext*, const CPoint& where, int buttons) {
    followPointer(graph_, where, (buttons & kLeftButton) != 0 ? 1 : 0);
}

void BrellEditView::mouseReleased(CDrawContext*, const CPoint& where, int) { followPointer(graph_, where, 0); }

// ---- The MIDI-assignment menu -------------------------------------------------

COptionMenuMidiControl::COptionMenuMidiControl(const CRect& size, CControlListener* listener, int tag,
                                               GraphModel& graph)
    : COptionMenu(size, listener, tag, nullptr, nullptr, kCheckStyle), graph_(graph) {}

void COptionMenuMidiControl::draw(CDrawContext*) { setDirty(false); }

// Left clicks never reach the base class, so they cannot open the menu; other button combinations
// are ignored.
void COptionMenuMidiControl::mouse(CDrawContext* context, const CPoint& where, int buttons) {
    buttons = buttonsNow(context, buttons);
    if (buttons == kRightButton) {
        COptionMenu::mouse(context, where, buttons);
    } else if (buttons == kLeftButton) {
        graph_.beginDrag(where);
    }
}

// The tile stays highlighted for as long as the menu has the focus; looseFocus undoes it.
void COptionMenuMidiControl::takeFocus(CDrawContext* context) {
    setHighlighted(graph_.descriptor, true);
    COptionMenu::takeFocus(context);
}

void COptionMenuMidiControl::looseFocus(CDrawContext* context) {
    setHighlighted(graph_.descriptor, false);
    COptionMenu::looseFocus(context);
}

void COptionMenuMidiControl::mouseMoved(CDrawContext*, const CPoint& where, int buttons) {
    followPointer(graph_, where, (buttons & kLeftButton) != 0 ? 1 : 0);
}

void COptionMenuMidiControl::mouseReleased(CDrawContext*, const CPoint& where, int) {
    followPointer(graph_, where, 0);
}

// ---- The source menu ----------------------------------------------------------

ModCOptionMenu::ModCOptionMenu(const CRect& size, CControlListener* listener, int tag, SourceMenu& menu)
    : COptionMenu(size, listener, tag), menu_(menu) {}

void ModCOptionMenu::draw(CDrawContext* context) {
    if (context != nullptr && menu_.currentIcon != nullptr) {
        const CPoint origin = context->offset();
        // With a menu at left 100 and a context offset of 20, the icon starts at x = 100 + 3 + 20
        // = 123.
        const CPoint at{menu_.menuRect.left + kIconInset.x + origin.x, menu_.menuRect.top + kIconInset.y + origin.y};
        menu_.currentIcon->drawTransparent(
            context, CRect::fromSize(at.x, at.y, menu_.currentIcon->width(), menu_.currentIcon->height()));
    }
    setDirty(false);
}

void ModCOptionMenu::takeFocus(CDrawContext* context) {
    setHighlighted(menu_.descriptor, true);
    COptionMenu::takeFocus(context);
}

void ModCOptionMenu::looseFocus(CDrawContext* context) {
    setHighlighted(menu_.descriptor, false);
    COptionMenu::looseFocus(context);
}

}  // namespace vortan
