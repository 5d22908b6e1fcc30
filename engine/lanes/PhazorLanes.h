// L phazor combs side by side: the state of Phazor as lane vectors, and its
// per-sample step done in every lane at once. The lines stay where they are:
// each lane reads and writes its own phazor's line.
#pragma once

#include "engine/lanes/LaneReads.h"
#include "engine/lanes/Lanes.h"

namespace vortan {
class Phazor;
}

namespace vortan::lanes {

// One member per state member of Phazor; lane k holds the phazor gathered
// into lane k and line[k] its line. A lane without a line (nothing gathered
// into it) reads silence and writes nothing.
template <int L>
struct PhazorLanes {
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;
    using I = typename Lane<L>::I;
    D output{};
    D pitch{};
    D feedback{};
    D lastFeedbackControl{};
    M feedbackDerived{};
    D lastTargetPitch{};
    D targetCents = D{} - 1.0;  // as a whole number; -1 (no index) until derived
    D target{};
    D delay{};
    D slewLimit{};
    D sampleRate{};
    I writeIndex{};
    I written{};  // slots written since the last reset, at most the line length
    double* line[L] = {};
};

// Copies a phazor's state (and its line pointer) into a lane and back; the
// phazors stay the canonical state between group runs. Defined for L = 2, 4
// and 8.
template <int L>
void gatherPhazor(PhazorLanes<L>& lanes, int lane, const Phazor& phazor);
template <int L>
void scatterPhazor(const PhazorLanes<L>& lanes, int lane, Phazor& phazor);

namespace phazor_lanes {
constexpr int kLineSize = 32768;
constexpr int kLineMask = kLineSize - 1;
constexpr double kMaxDelay = 32765.0;
constexpr double kMaxPitch = 128.0;
constexpr double kKeyZeroPeriod = 0.1223122;
constexpr double kSlewLimit = 1.0;
constexpr double kFeedbackEntriesPerUnit = 500.0;
constexpr int kFeedbackSize = 1000;
constexpr int kRatioSize = 12800;
}  // namespace phazor_lanes

// Phazor::stepPhazor in every lane: the same operations on the same values,
// the branches taken as selects of both results; a slot not written since
// the lane's last reset reads as 0.0.
template <int L>
[[gnu::always_inline]] inline void stepPhazorLanes(PhazorLanes<L>& o, const LaneTables& t, typename Lane<L>::D input,
                                                   typename Lane<L>::D pitch, typename Lane<L>::D feedbackControl) {
    using namespace phazor_lanes;
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;
    using I = typename Lane<L>::I;
    const D zero = D{} + 0.0;
    o.pitch = pitch > kMaxPitch ? zero + kMaxPitch : pitch;

    const M feedbackChanged = ~o.feedbackDerived | (feedbackControl != o.lastFeedbackControl);
    if (anyLane<L>(feedbackChanged)) {
        // The curve's entry for the control; anything below the curve
        // (a non-number included) takes the first entry, anything beyond the last.
        const D position = (feedbackControl + 1) * kFeedbackEntriesPerUnit;
        const D inside = position >= 0 ? position : zero;
        const D entry = inside >= kFeedbackSize ? zero + (kFeedbackSize - 1) : inside;
        const D curve = tableAtEntries<L>(t.feedbackCurve, entry);
        const bool all = allLanes<L>(feedbackChanged);
        takeChanged<L>(o.feedback, feedbackChanged, all, curve);
        takeChanged<L>(o.lastFeedbackControl, feedbackChanged, all, feedbackControl);
        o.feedbackDerived = o.feedbackDerived | feedbackChanged;
    }

    // Negative pitches (and non-numbers) take the longest delay at once.
    const M below = ~(o.pitch >= 0);
    const M targetChanged = ~below & (o.pitch != o.lastTargetPitch);
    if (anyLane<L>(targetChanged)) {
        // Only the lanes whose pitch crossed into another cent read the table again.
        const D cents = centIndexes<L>(below ? zero : o.pitch, kRatioSize);
        const M derive = targetChanged & (cents != o.targetCents);
        if (anyLane<L>(derive)) {
            const D period = tableAtEntries<L>(t.ratioDown, cents) * o.sampleRate * kKeyZeroPeriod;
            const bool allDerive = allLanes<L>(derive);
            takeChanged<L>(o.target, derive, allDerive, period);
            takeChanged<L>(o.targetCents, derive, allDerive, cents);
        }
        takeChanged<L>(o.lastTargetPitch, targetChanged, allLanes<L>(targetChanged), o.pitch);
    }
    const D low = o.delay - o.slewLimit;
    const D high = o.delay + o.slewLimit;
    const D slewed = o.target < low ? low : (o.target > high ? high : o.target);
    o.delay = below ? zero + kMaxDelay : (o.target > kMaxDelay ? zero + kMaxDelay : slewed);
    o.slewLimit = zero + kSlewLimit;

    // The delay lies in 0..kMaxDelay, so one wrap makes the position
    // non-negative; a position a rounding error below 0 becomes exactly
    // kLineSize and reads the last slot alone.
    const D unwrapped = __builtin_convertvector(o.writeIndex, D) - o.delay;
    const D position = unwrapped < 0 ? unwrapped + kLineSize : unwrapped;
    const I i = __builtin_convertvector(position, I);
    const D f = position - __builtin_convertvector(i, D);
    const I atEnd = i >= kLineSize;
    const I first = atEnd ? kLineSize - 1 : i;
    const I second = (i + 1) & kLineMask;
    D a = zero;
    D b = zero;
    for (int k = 0; k < L; ++k) {
        if (o.line[k] == nullptr) continue;
        a[k] = o.line[k][first[k]];
        b[k] = o.line[k][second[k]];
    }
    // The slots written since the reset are the written ones just before
    // the write index; once every lane has written its whole line, all are.
    if (anyLane<L>(__builtin_convertvector(o.written < kLineSize, M))) {
        const I firstWritten = ((o.writeIndex - 1 - first) & kLineMask) < o.written;
        const I secondWritten = ((o.writeIndex - 1 - second) & kLineMask) < o.written;
        a = __builtin_convertvector(firstWritten, M) ? a : zero;
        b = __builtin_convertvector(secondWritten, M) ? b : zero;
    }
    const D interpolated = (1 - f) * a + f * b;
    const D h = anyLane<L>(__builtin_convertvector(atEnd, M)) ? (__builtin_convertvector(atEnd, M) ? a : interpolated)
                                                              : interpolated;

    const D fed = input + o.feedback * h;
    for (int k = 0; k < L; ++k)
        if (o.line[k] != nullptr) o.line[k][o.writeIndex[k]] = fed[k];
    o.writeIndex = (o.writeIndex + 1) & kLineMask;
    o.written = o.written < kLineSize ? o.written + 1 : o.written;
    o.output = h;
}

}  // namespace vortan::lanes
