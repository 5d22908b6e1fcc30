// Moving oscillators into and out of their lanes (baseline instruction set;
// only the step runs in the wider units).
#include "engine/lanes/OscillatorLanes.h"

#include "engine/VortanOscillator.h"

namespace vortan::lanes {

// Moves an oscillator's state into one lane and back, so that stepOscillatorLanes can run a group
// between the two copies. The last pitches travel with the steps and ratios derived from them,
// which lets a later run with unchanged pitches go on without reading the ratio table again. The
// assertion ties the header's copies of the constants to the originals: a differing number would
// make the lanes compute other values than the scalar step.
static_assert(oscillator_lanes::kKeyZeroFrequency == VortanOscillator::kKeyZeroFrequency &&
                  oscillator_lanes::kMaxPitch == VortanOscillator::kMaxPitch &&
                  oscillator_lanes::kMaxSpectrumPitch == VortanOscillator::kMaxSpectrumPitch &&
                  oscillator_lanes::kSinePerCycle == EngineTables::kSinePerCycle &&
                  oscillator_lanes::kRatioSize == EngineTables::kRatioSize,
              "the oscillator lanes use the oscillator's own numbers");

template <int L>
void gatherOscillator(OscillatorLanes<L>& lanes, int lane, const VortanOscillator& o) {
    lanes.grainOutput[lane] = o.grainOutput_;
    lanes.formantOutput[lane] = o.formantOutput_;
    lanes.phase[lane] = o.phase_;
    lanes.phaseStep[lane] = o.phaseStep_;
    lanes.lastPitch[lane] = o.lastPitch_;
    lanes.lastSpectrumPitch[lane] = o.lastSpectrumPitch_;
    lanes.lastFormantPitch[lane] = o.lastFormantPitch_;
    // A double holds every int32 exactly, so the step can compare these with freshly computed
    // indexes; -1 stands for no index yet and makes the step derive the ratios.
    lanes.pitchCents[lane] = o.pitchCents_;
    lanes.spectrumCents[lane] = o.spectrumCents_;
    lanes.formantCents[lane] = o.formantCents_;
    lanes.grainPhase[lane] = o.grainPhase_;
    lanes.grainStep[lane] = o.grainStep_;
    lanes.spectrumRatio[lane] = o.spectrumRatio_;
    lanes.formantPhase[lane] = o.formantPhase_;
    lanes.formantStep[lane] = o.formantStep_;
    lanes.formantRatio[lane] = o.formantRatio_;
    lanes.sampleRate[lane] = o.sampleRate_;
}

template <int L>
void scatterOscillator(const OscillatorLanes<L>& lanes, int lane, VortanOscillator& o) {
    o.grainOutput_ = lanes.grainOutput[lane];
    o.formantOutput_ = lanes.formantOutput[lane];
    o.phase_ = lanes.phase[lane];
    o.phaseStep_ = lanes.phaseStep[lane];
    o.lastPitch_ = lanes.lastPitch[lane];
    o.lastSpectrumPitch_ = lanes.lastSpectrumPitch[lane];
    o.lastFormantPitch_ = lanes.lastFormantPitch[lane];
    // The lane values are whole numbers, so the cast drops no fraction.
    o.pitchCents_ = static_cast<int32_t>(lanes.pitchCents[lane]);
    o.spectrumCents_ = static_cast<int32_t>(lanes.spectrumCents[lane]);
    o.formantCents_ = static_cast<int32_t>(lanes.formantCents[lane]);
    o.grainPhase_ = lanes.grainPhase[lane];
    o.grainStep_ = lanes.grainStep[lane];
    o.spectrumRatio_ = lanes.spectrumRatio[lane];
    // A step without the formant output leaves formantPhase and formantOutput as gathered, so the
    // copies then write back the old values.
    o.formantPhase_ = lanes.formantPhase[lane];
    o.formantStep_ = lanes.formantStep[lane];
    o.formantRatio_ = lanes.formantRatio[lane];
    o.sampleRate_ = lanes.sampleRate[lane];
}

// The templates are defined only in this file, so these lines provide the widths other units can
// link against; another width needs its pair here and a LaneVectors specialization.
template void gatherOscillator<2>(OscillatorLanes<2>&, int, const VortanOscillator&);
template void gatherOscillator<4>(OscillatorLanes<4>&, int, const VortanOscillator&);
template void gatherOscillator<8>(OscillatorLanes<8>&, int, const VortanOscillator&);
template void scatterOscillator<2>(const OscillatorLanes<2>&, int, VortanOscillator&);
template void scatterOscillator<4>(const OscillatorLanes<4>&, int, VortanOscillator&);
template void scatterOscillator<8>(const OscillatorLanes<8>&, int, VortanOscillator&);

}  // namespace vortan::lanes
