// Moving LFOs into and out of their lanes (baseline instruction set; only
// the step runs in the wider units).
#include "engine/lanes/LfoLanes.h"

#include <cassert>

#include "engine/Lfo.h"

namespace vortan::lanes {

// Carries one LFO at a time between its own members and one element of each lane vector. A caller
// gathers the LFOs, steps the group with stepLfoLanes, then scatters each one back under the lane
// number it was gathered with, which must lie in 0..L-1. The steps do not touch the Lfo objects,
// so their members are stale until the scatter.
template <int L>
void gatherLfo(LfoLanes<L>& lanes, int lane, const Lfo& lfo) {
    assert(lfo.drawFreeSteps(1) == 1);
    lanes.output[lane] = lfo.output_;
    lanes.phase[lane] = lfo.phase_;
    lanes.phaseStep[lane] = lfo.phaseStep_;
    lanes.fadePosition[lane] = lfo.fadePosition_;
    lanes.fadeStep[lane] = lfo.fadeStep_;
    lanes.fadeGain[lane] = lfo.fadeGain_;
    lanes.value[lane] = lfo.value_;
    lanes.wanderClock[lane] = lfo.wanderClock_;
    lanes.wanderSpeedTarget[lane] = lfo.wanderSpeedTarget_;
    lanes.wanderDepthTarget[lane] = lfo.wanderDepthTarget_;
    lanes.wanderSpeed[lane] = lfo.wanderSpeed_;
    lanes.wanderDepth[lane] = lfo.wanderDepth_;
    lanes.heldValue[lane] = lfo.heldValue_;
    lanes.waveform[lane] = lfo.waveform_;
    lanes.mode[lane] = lfo.mode_;
    // The step inverts this as a bit mask, so true must be -1: ~(-1) is 0 and blocks the lane's
    // own waveforms, while ~1 would be -2 and let them through.
    const bool follows = lfo.mode_ == static_cast<int32_t>(LfoMode::Master) && lfo.master_ != nullptr;
    lanes.follows[lane] = follows ? -1 : 0;
}

// Only what a step changes goes back; waveform and mode are settings.
template <int L>
void scatterLfo(const LfoLanes<L>& lanes, int lane, Lfo& lfo) {
    // Both output and value must survive between runs: the smoothing continues from output, and an
    // unknown waveform holds value.
    lfo.output_ = lanes.output[lane];
    lfo.phase_ = lanes.phase[lane];
    lfo.fadePosition_ = lanes.fadePosition[lane];
    lfo.fadeGain_ = lanes.fadeGain[lane];
    lfo.value_ = lanes.value[lane];
    lfo.wanderClock_ = lanes.wanderClock[lane];
    lfo.wanderSpeed_ = lanes.wanderSpeed[lane];
    lfo.wanderDepth_ = lanes.wanderDepth[lane];
}

template void gatherLfo<2>(LfoLanes<2>&, int, const Lfo&);
template void gatherLfo<4>(LfoLanes<4>&, int, const Lfo&);
template void gatherLfo<8>(LfoLanes<8>&, int, const Lfo&);
template void scatterLfo<2>(const LfoLanes<2>&, int, Lfo&);
template void scatterLfo<4>(const LfoLanes<4>&, int, Lfo&);
template void scatterLfo<8>(const LfoLanes<8>&, int, Lfo&);

}  // namespace vortan::lanes
