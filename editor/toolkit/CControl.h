// Controls: views with a tag and a value that report their changes to a listener.
#pragma once

#include <atomic>

#include "editor/toolkit/CView.h"

namespace vortan {

class CControl;

// Implemented by the owner of the controls (the editor); called on the
// user-interface thread from the controls' mouse and keyboard handling.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    // control's value changed (read it with control->value()).
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with a modifier key held; returning non-zero takes the click.
    virtual int controlModifierClicked(CDrawContext* context, CControl* control, int buttons);
    // A control begins or ends an edit that may change its value several times.
    virtual void controlBeginEdit(CControl* control);
    virtual void controlEndEdit(CControl* control);
};

// User-interface thread, except value, setValue and setDirty, which any
// thread may call: host automation from the audio thread updates what a
// control shows, and the frame draws it at the next idle.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, int tag);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    CControlListener* listener() const { return listener_; }
    void setListener(CControlListener* listener) { listener_ = listener; }

    float value() const { return value_.load(std::memory_order_relaxed); }
    virtual void setValue(float value) { value_.store(value, std::memory_order_relaxed); }

    // Tells the listener that the value changed.
    void reportValueChanged(CDrawContext* context);
    void beginEdit();
    void endEdit();

private:
    CControlListener* listener_;
    int tag_;
    std::atomic<float> value_{0.0f};
};

}  // namespace vortan
