// The drag law of the value controls.
#include "editor/DragLaw.h"

#include <algorithm>
#include <cmath>

namespace vortan {
namespace {

// Movement faster than this (pixels per millisecond) counts as this fast.
constexpr double kTopSpeed = 0.3;
// Value change per pixel: slope over the speed and the change at rest.
constexpr double kCoarseSlope = 0.005;
constexpr double kCoarseRest = 0.0005;
constexpr double kFineSlope = 0.0025;
constexpr double kFineRest = 0.00001;
constexpr double kTickRange = 4294967296.0;  // the tick counter wraps after 2^32 ms

}  // namespace

double DragLaw::gain(double speed, bool fine) {
    return fine ? speed * kFineSlope + kFineRest : speed * kCoarseSlope + kCoarseRest;
}

bool DragLaw::press(const CPoint& where, double value, uint32_t now) {
    if (state_ == State::Pressed && where == lastPoint_) return false;
    state_ = State::Pressed;
    lastPoint_ = where;
    offset_ = 0;
    lastX_ = where.x;
    startValue_ = value;
    newValue_ = value;
    lastTick_ = now;
    active_ = true;
    return true;
}

DragLaw::Step DragLaw::step(int leftButton, const CPoint& where, uint32_t now, bool fine) {
    const State button = leftButton != 0 ? State::Dragging : State::Released;
    if (button == state_ && where == lastPoint_) return Step::Nothing;
    state_ = button;
    lastPoint_ = where;
    if (button == State::Released) {
        active_ = false;
        return Step::Ended;
    }
    // Only horizontal movement counts.
    const int dx = where.x - lastX_;
    if (dx == 0) return Step::Nothing;
    // The time since the last step that moved, plus one millisecond; a
    // negative difference means that the counter wrapped.
    double dt = static_cast<int32_t>(now - lastTick_ + 1u);
    if (dt < 0) dt += kTickRange;
    const double speed = std::min(std::fabs(dx / dt), kTopSpeed);
    lastTick_ = now;
    offset_ += dx * gain(speed, fine);
    lastX_ = where.x;
    // The offset itself is not limited: movement beyond an end must be taken
    // back before the value leaves that end again.
    newValue_ = std::clamp(startValue_ + offset_, 0.0, 1.0);
    return Step::Moved;
}

}  // namespace vortan
