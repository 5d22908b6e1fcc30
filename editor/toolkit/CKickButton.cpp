// The kick button follows one press from the button going down to it coming up.
#include "editor/toolkit/CKickButton.h"

namespace vortan {
namespace {

// A left press opens an edit and sets the value to 1; while tracking_ is set, moves switch it
// between 1 and 0 as the pointer enters and leaves. The release returns it to 0 and closes the
// edit. These steps all go through changeValue, which reports only real changes, and draw picks
// its picture from the value alone.
constexpr float kPressed = 1.0f;
constexpr float kReleased = 0.0f;

}  // namespace

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int tag, int heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag), background_(background), heightOfOneImage_(heightOfOneImage), offset_(offset) {}

void CKickButton::draw(CDrawContext* context) {
    if (background_) {
        // With heightOfOneImage_ 20 and offset_.y 5, the picture starts at row 5 when released and
        // at row 25 when pressed.
        const int frameRow = value() >= kPressed ? heightOfOneImage_ : 0;
        background_->draw(context, rect(), {offset_.x, offset_.y + frameRow});
    }
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, const CPoint&, int buttons) {
    if (!isMouseEnabled()) return;
    if (buttons == kButtonsFromSystem) buttons = context != nullptr ? context->mouseButtons() : 0;
    if ((buttons & kModifierKeys) != 0 && listener() != nullptr &&
        listener()->controlModifierClicked(context, this, buttons) != 0) {
        return;
    }
    if ((buttons & kLeftButton) == 0) return;
    tracking_ = true;
    beginEdit();
    changeValue(context, kPressed);
}

void CKickButton::mouseMoved(CDrawContext* context, const CPoint& where, int) {
    if (tracking_) changeValue(context, rect().pointInside(where) ? kPressed : kReleased);
}

void CKickButton::mouseReleased(CDrawContext* context, const CPoint&, int) {
    if (!tracking_) return;
    tracking_ = false;
    changeValue(context, kReleased);
    // Runs even when the pointer had already left and changeValue had nothing to report, so each
    // beginEdit gets its endEdit.
    endEdit();
}

void CKickButton::changeValue(CDrawContext* context, float newValue) {
    if (newValue == value()) return;
    setValue(newValue);
    setDirty();
    reportValueChanged(context);
}

}  // namespace vortan
