// The bodies of LaneKernels.h for one width; included only by that width's
// unit, which calls nothing but the kernels and builtins.
#pragma once

#include "engine/lanes/Lanes.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan::bench {

// Loads the L doubles of one sample from values[sample * L] on: at L = 4, sample 3 reads
// values[12] to values[15]. The array must reach that far, as nothing here checks it. Forced
// inlining keeps the vector from being returned through a real call.
template <int L>
[[gnu::always_inline]] inline typename lanes::Lane<L>::D lanesAt(const double* values, int sample) {
    typename lanes::Lane<L>::D v;
    // Copying bytes lets values have no more than the alignment of a double, where a dereferenced
    // vector pointer could demand more.
    __builtin_memcpy(&v, values + sample * L, sizeof v);
    return v;
}

// Expands to three plain functions, overloaded on the group's type, so it must be used inside
// vortan::bench, once per width. Each passes the same group to its kernel in sample order; zero
// samples leave it untouched. formantPitch is loaded even when withFormant is false, so it must
// always hold samples * L values.
#define VORTAN_LANE_RUNS_BODY(L)                                                                             \
    void runLanes(lanes::OscillatorLanes<L>& group, const lanes::LaneTables& tables, const double* pitch,    \
                  const double* spectrumPitch, const double* formantPitch, bool withFormant, int samples) {  \
        for (int s = 0; s < samples; ++s)                                                                    \
            lanes::stepOscillatorLanes<L>(group, tables, lanesAt<L>(pitch, s), lanesAt<L>(spectrumPitch, s), \
                                          lanesAt<L>(formantPitch, s), withFormant);                         \
    }                                                                                                        \
    void runLanes(lanes::LfoLanes<L>& group, const lanes::LaneTables& tables, const double* masterValue,     \
                  int samples) {                                                                             \
        for (int s = 0; s < samples; ++s) lanes::stepLfoLanes<L>(group, tables, lanesAt<L>(masterValue, s)); \
    }                                                                                                        \
    void runLanes(lanes::PhazorLanes<L>& group, const lanes::LaneTables& tables, const double* input,        \
                  const double* pitch, const double* feedbackControl, int samples) {                         \
        for (int s = 0; s < samples; ++s)                                                                    \
            lanes::stepPhazorLanes<L>(group, tables, lanesAt<L>(input, s), lanesAt<L>(pitch, s),             \
                                      lanesAt<L>(feedbackControl, s));                                       \
    }

}  // namespace vortan::bench
