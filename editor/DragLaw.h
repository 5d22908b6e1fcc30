// The drag of a value control: the state from the press to the release and
// the law that turns sideways mouse movement into value changes.
#pragma once

#include <cstdint>

#include "editor/toolkit/Geometry.h"

namespace vortan {

// The drag of a value control: state from the press to the release and the
// speed law. Driven with the left-button bit, the pointer and a millisecond
// tick count; pure arithmetic, user-interface thread.
class DragLaw {
public:
    enum class State : int32_t { Released = 0, Dragging = 1, Pressed = 2 };
    enum class Step { Nothing, Moved, Ended };

    // A left press at where on a control whose value is value. False when it
    // repeats the press already held at the same point.
    bool press(const CPoint& where, double value, uint32_t now);
    // The button (1 held, 0 up) and pointer at the time now. Moved: the new
    // value is in newValue(). fine selects the slow speed of pitch slots.
    Step step(int leftButton, const CPoint& where, uint32_t now, bool fine);

    State state() const { return state_; }
    bool active() const { return active_; }
    double newValue() const { return newValue_; }
    double offset() const { return offset_; }

    // The gain per pixel at speed (pixels per millisecond).
    static double gain(double speed, bool fine);

private:
    State state_ = State::Released;
    bool active_ = false;
    int lastX_ = 0;
    uint32_t lastTick_ = 0;
    double offset_ = 0;
    double startValue_ = 0;
    double newValue_ = 0;
    CPoint lastPoint_{};
};

}  // namespace vortan
