// The base of everything shown in a frame: a rectangle that draws itself,
// answers mouse clicks and may take the keyboard focus.
#pragma once

#include <atomic>

#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Events.h"
#include "editor/toolkit/Geometry.h"

namespace vortan {

class CFrame;

// User-interface thread, except setDirty and isDirty, which any thread may call
// (the audio thread marks views for redrawing; the frame draws them at idle).
class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // The view's rectangle in frame coordinates, which is also its mouse area.
    const CRect& rect() const { return rect_; }
    const CRect& mouseArea() const { return rect_; }
    void setRect(const CRect& rect) { rect_ = rect; }

    bool isMouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

    void setDirty(bool dirty = true) { dirty_.store(dirty, std::memory_order_relaxed); }
    bool isDirty() const { return dirty_.load(std::memory_order_relaxed); }

    // The frame the view was added to; null before.
    CFrame* frame() const { return frame_; }

    // Draws the view; the frame calls it for views marked dirty and for areas it
    // repaints. The base draws nothing.
    virtual void draw(CDrawContext* context);
    // A button press at where (frame coordinates) that this view won. The base does nothing.
    virtual void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem);
    // Whether a click at where belongs to this view: by default, whether where lies in the mouse area.
    virtual bool hitTest(const CPoint& where, int buttons = kButtonsFromSystem);
    // The frame gives the view the focus, or takes it away. The base does nothing.
    virtual void takeFocus(CDrawContext* context);
    virtual void looseFocus(CDrawContext* context);

    // The pointer moved, or the button came up, after a press that this view
    // won; the toolkit's kick button follows the press this way. The base ignores both.
    virtual void mouseMoved(CDrawContext* context, const CPoint& where, int buttons);
    virtual void mouseReleased(CDrawContext* context, const CPoint& where, int buttons);
    // A key pressed while the view has the focus; returns whether it was used.
    virtual bool keyDown(CDrawContext* context, const KeyEvent& key);

private:
    friend class CFrame;

    CRect rect_;
    bool mouseEnabled_ = true;
    std::atomic<bool> dirty_{false};
    CFrame* frame_ = nullptr;
};

}  // namespace vortan
