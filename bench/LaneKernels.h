// Runs of the lane kernels over a stretch at each width, each width compiled
// in its own unit with its own instruction-set flags (LaneKernels2/4/8.cpp).
// Inputs hold L values per sample, lane by lane, samples one after the other.
#pragma once

#include "engine/lanes/Lanes.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan::bench {

#define VORTAN_LANE_RUNS(L)                                                                                            \
    void runLanes(lanes::OscillatorLanes<L>& group, const lanes::LaneTables& tables, const double* pitch,              \
                  const double* spectrumPitch, const double* formantPitch, bool withFormant, int samples);             \
    void runLanes(lanes::LfoLanes<L>& group, const lanes::LaneTables& tables, const double* masterValue, int samples); \
    void runLanes(lanes::PhazorLanes<L>& group, const lanes::LaneTables& tables, const double* input,                  \
                  const double* pitch, const double* feedbackControl, int samples);

VORTAN_LANE_RUNS(2)
VORTAN_LANE_RUNS(4)
VORTAN_LANE_RUNS(8)
#undef VORTAN_LANE_RUNS

}  // namespace vortan::bench
