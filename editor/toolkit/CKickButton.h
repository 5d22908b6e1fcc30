// A push button that reports 1 while it is held down with the pointer on it
// and 0 when it is let go.
#pragma once

#include "editor/toolkit/CBitmap.h"
#include "editor/toolkit/CControl.h"

namespace vortan {

// User-interface thread.
class CKickButton : public CControl {
public:
    // background holds two pictures of heightOfOneImage rows stacked from
    // offset down: released, then pressed. It may be null (nothing is drawn).
    CKickButton(const CRect& size, CControlListener* listener, int tag, int heightOfOneImage, CBitmap* background,
                const CPoint& offset = {});

    CBitmap* background() const { return background_.get(); }
    int heightOfOneImage() const { return heightOfOneImage_; }

    void draw(CDrawContext* context) override;
    // A left press sets the value to 1 and reports it; a modifier click is offered to the listener first.
    void mouse(CDrawContext* context, const CPoint& where, int buttons = kButtonsFromSystem) override;
    void mouseMoved(CDrawContext* context, const CPoint& where, int buttons) override;
    void mouseReleased(CDrawContext* context, const CPoint& where, int buttons) override;

private:
    void changeValue(CDrawContext* context, float value);

    BitmapRef background_;
    int heightOfOneImage_;
    CPoint offset_;
    bool tracking_ = false;
};

}  // namespace vortan
