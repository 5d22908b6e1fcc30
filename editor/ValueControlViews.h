// The views of a value control while the window is open: the tile, the
// graph with its text, the invisible MIDI-assignment menu over the graph and
// the source menu drawn as an icon.
#pragma once

#include "editor/ValueControl.h"
#include "editor/toolkit/COptionMenu.h"
#include "editor/toolkit/CView.h"

namespace vortan {

// The views run on the user-interface thread; only their dirty marks may be
// set from elsewhere.

// The tile. It arms the graph and marks it and the source menu for drawing
// on top of it. Takes no clicks.
class ControlView : public CView {
public:
    ControlView(const CRect& size, ControlDescriptor& descriptor);
    void draw(CDrawContext* context) override;

private:
    ControlDescriptor& descriptor_;
};

// The graph and its display text, drawn once after each tile redraw. A
// plain left click on it (or on the text) starts a drag.
class BrellEditView : public CView {
public:
    BrellEditView(const CRect& size, GraphModel& graph);
    void draw(CDrawContext* context) override;
    bool hitTest(const CPoint& where, int buttons = kButtonsFromSystem) override;
    void mouseMoved(CDrawContext* context, const CPoint& where, int buttons) override;
    void mouseReleased(CDrawContext* context, const CPoint& where, int buttons) override;

    bool armed = false;

private:
    GraphModel& graph_;
};

// The MIDI-assignment menu over the graph: a right click opens its 16
// entries, a plain left click starts a drag; it draws nothing itself.
class COptionMenuMidiControl : public COptionMenu {
public:
    COptionMenuMidiControl(const CRect& size, CControlListener* listener, int tag, GraphModel& graph);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem) override;
    void looseFocus(CDrawContext* context) override;
    void takeFocus(CDrawContext* context) override;
    void mouseMoved(CDrawContext* context, const CPoint& where, int buttons) override;
    void mouseReleased(CDrawContext* context, const CPoint& where, int buttons) override;

private:
    GraphModel& graph_;
};

// The source menu at the tile's right edge, showing the source's icon.
class ModCOptionMenu : public COptionMenu {
public:
    ModCOptionMenu(const CRect& size, CControlListener* listener, int tag, SourceMenu& menu);
    void draw(CDrawContext* context) override;
    void looseFocus(CDrawContext* context) override;
    void takeFocus(CDrawContext* context) override;

private:
    SourceMenu& menu_;
};

}  // namespace vortan
