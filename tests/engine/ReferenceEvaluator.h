// The slot-by-slot evaluation of a modulation destination: each slot in turn
// joins the running value by its combine rule. The plain reference that the
// compiled ModMatrix is checked against, and the definition the routing
// tests read.
#pragma once

#include <cmath>

#include "engine/ModDestination.h"

namespace vortan::test {

// The first slot starts the running value; `counts` is incremented when the
// slot takes part in the result.
inline double firstSlotValue(const ModSlot& slot, const ModSourceValues& sources, int& counts) {
    const double d = slot.depth();
    const double r = d * sources.at(slot.sourceIndex());
    switch (slot.combine()) {
        case ModCombine::Inactive: return 0.0;
        case ModCombine::Unity: return 1.0;
        case ModCombine::Add:
        case ModCombine::Multiply: ++counts; return r;
        case ModCombine::OffsetScale: ++counts; return r + 1.0 - std::abs(d);
        case ModCombine::CentredScale: ++counts; return 1.0 - std::abs(d) / 2.0 + r / 2.0;
        default: return 0.0;  // unknown rule: as Inactive
    }
}

// A later slot joins the running value x.
inline double laterSlotValue(const ModSlot& slot, double x, const ModSourceValues& sources, int& counts) {
    const double d = slot.depth();
    const double r = d * sources.at(slot.sourceIndex());
    switch (slot.combine()) {
        case ModCombine::Add: ++counts; return x + r;
        case ModCombine::Multiply: ++counts; return x * r;
        case ModCombine::OffsetScale: ++counts; return x * (r + 1.0 - std::abs(d));
        case ModCombine::CentredScale: ++counts; return x * (1.0 - std::abs(d) / 2.0 + r / 2.0);
        default: return x;  // Inactive, Unity and unknown rules pass x on
    }
}

// The destination's value for one voice: sum or product of its slots, 0 when
// none of them counts.
inline double evaluateDestination(const ModDestination& destination, const ModSourceValues& sources) {
    int counts = 0;
    double x = firstSlotValue(destination.slot(0), sources, counts);
    x = laterSlotValue(destination.slot(1), x, sources, counts);
    x = laterSlotValue(destination.slot(2), x, sources, counts);
    return counts == 0 ? 0.0 : x;
}

}  // namespace vortan::test
