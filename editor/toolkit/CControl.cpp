// Controls and their listener.
#include "editor/toolkit/CControl.h"

namespace vortan {

// Forwards a control's changes and edit brackets to its listener, whose optional callbacks do
// nothing by default and leave modifier clicks untaken.
int CControlListener::controlModifierClicked(CDrawContext*, CControl*, int) { return 0; }

void CControlListener::controlBeginEdit(CControl*) {}

void CControlListener::controlEndEdit(CControl*) {}

CControl::CControl(const CRect& size, CControlListener* listener, int tag)
    : CView(size), listener_(listener), tag_(tag) {}

// Without a listener the report is dropped; the stored value is unaffected.
void CControl::reportValueChanged(CDrawContext* context) {
    if (listener_ != nullptr) listener_->valueChanged(context, this);
}

void CControl::beginEdit() {
    if (listener_ != nullptr) listener_->controlBeginEdit(this);
}

void CControl::endEdit() {
    if (listener_ != nullptr) listener_->controlEndEdit(this);
}

}  // namespace vortan
