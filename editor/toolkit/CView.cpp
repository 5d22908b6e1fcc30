// Default behaviour of views.
#include "editor/toolkit/CView.h"

namespace vortan {

// Gives the overridable handlers of a view defaults that do nothing, so a subclass overrides just
// those it needs; hitTest accepts points in the mouse area, and keyDown reports the key as unused.
CView::CView(const CRect& size) : rect_(size) {}

void CView::draw(CDrawContext*) {}

void CView::mouse(CDrawContext*, const CPoint&, int) {}

bool CView::hitTest(const CPoint& where, int) { return mouseArea().pointInside(where); }

void CView::takeFocus(CDrawContext*) {}

void CView::looseFocus(CDrawContext*) {}

void CView::mouseMoved(CDrawContext*, const CPoint&, int) {}

void CView::mouseReleased(CDrawContext*, const CPoint&, int) {}

bool CView::keyDown(CDrawContext*, const KeyEvent&) { return false; }

}  // namespace vortan
