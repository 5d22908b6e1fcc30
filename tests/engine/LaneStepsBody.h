// The bodies of LaneSteps.h for one width; included by the unit of that width
// only, which calls nothing but the kernels and builtins.
#pragma once

#include "engine/lanes/Lanes.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan::lanes::testing {

// Turns plain arrays of doubles into lane vectors and hands them to the kernels. The macro below
// expands to three stepLanes overloads, which load each pointer argument through lanesOf, with
// values[k] going to lane k, and let the kernel advance the caller's lanes in place by one sample.
template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D lanesOf(const double* values) {
    typename Lane<L>::D v;
    // Copies sizeof v bytes, 32 for four doubles, so the caller's array needs only the alignment
    // of a double; dereferencing a cast pointer would demand that of the vector.
    __builtin_memcpy(&v, values, sizeof v);
    return v;
}

// Expand this inside vortan::lanes::testing, or the definitions won't match the declarations in
// LaneSteps.h. They aren't inline, so each width may be expanded in one unit only. formantPitch is
// loaded even when withFormant is false and must still point to L doubles.
#define VORTAN_LANE_STEPS_BODY(L)                                                                                     \
    void stepLanes(OscillatorLanes<L>& lanes, const LaneTables& tables, const double* pitch,                          \
                   const double* spectrumPitch, const double* formantPitch, bool withFormant) {                       \
        stepOscillatorLanes<L>(lanes, tables, lanesOf<L>(pitch), lanesOf<L>(spectrumPitch), lanesOf<L>(formantPitch), \
                               withFormant);                                                                          \
    }                                                                                                                 \
    void stepLanes(LfoLanes<L>& lanes, const LaneTables& tables, const double* masterValue) {                         \
        stepLfoLanes<L>(lanes, tables, lanesOf<L>(masterValue));                                                      \
    }                                                                                                                 \
    void stepLanes(PhazorLanes<L>& lanes, const LaneTables& tables, const double* input, const double* pitch,         \
                   const double* feedbackControl) {                                                                   \
        stepPhazorLanes<L>(lanes, tables, lanesOf<L>(input), lanesOf<L>(pitch), lanesOf<L>(feedbackControl));         \
    }

}  // namespace vortan::lanes::testing
