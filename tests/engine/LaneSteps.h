// One sample of each lane kernel at each width, behind plain functions: each
// width is compiled in its own unit with its own instruction-set flags
// (LaneSteps2/4/8.cpp). The inputs are L doubles per argument, lane by lane.
#pragma once

#include "engine/lanes/Lanes.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan::lanes::testing {

#define VORTAN_LANE_STEPS(L)                                                                                  \
    void stepLanes(OscillatorLanes<L>& lanes, const LaneTables& tables, const double* pitch,                  \
                   const double* spectrumPitch, const double* formantPitch, bool withFormant);                \
    void stepLanes(LfoLanes<L>& lanes, const LaneTables& tables, const double* masterValue);                  \
    void stepLanes(PhazorLanes<L>& lanes, const LaneTables& tables, const double* input, const double* pitch, \
                   const double* feedbackControl);

VORTAN_LANE_STEPS(2)
VORTAN_LANE_STEPS(4)
VORTAN_LANE_STEPS(8)
#undef VORTAN_LANE_STEPS

}  // namespace vortan::lanes::testing
