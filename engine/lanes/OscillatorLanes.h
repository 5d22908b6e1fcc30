// L grain oscillators side by side: the state of VortanOscillator as lane
// vectors, and its per-sample step done in every lane at once.
#pragma once

#include "engine/lanes/LaneReads.h"
#include "engine/lanes/Lanes.h"

namespace vortan {
class VortanOscillator;
}

namespace vortan::lanes {

// One member per state member of VortanOscillator; lane k holds the
// oscillator gathered into lane k. A lane nothing was gathered into starts
// at rest at the default rate and, whatever pitches it is given, reads only
// within the tables.
template <int L>
struct OscillatorLanes {
    using D = typename Lane<L>::D;
    D grainOutput{};
    D formantOutput{};
    D phase{};
    D phaseStep{};
    D lastPitch{};
    D lastSpectrumPitch{};
    D lastFormantPitch{};
    // The cent indexes as whole numbers; -1 (no index) until derived.
    D pitchCents = D{} - 1.0;
    D spectrumCents = D{} - 1.0;
    D formantCents = D{} - 1.0;
    D grainPhase{};
    D grainStep{};
    D spectrumRatio{};
    D formantPhase{};
    D formantStep{};
    D formantRatio{};
    D sampleRate = D{} + 44100.0;
};

// Copies an oscillator's state into a lane and back; the oscillators stay the
// canonical state between group runs. Defined for L = 2, 4 and 8.
template <int L>
void gatherOscillator(OscillatorLanes<L>& lanes, int lane, const VortanOscillator& oscillator);
template <int L>
void scatterOscillator(const OscillatorLanes<L>& lanes, int lane, VortanOscillator& oscillator);

namespace oscillator_lanes {
constexpr double kKeyZeroFrequency = 8.175798916;
constexpr double kMaxPitch = 100.0;
constexpr double kMaxSpectrumPitch = 105.0;
constexpr double kQuarterCycle = 0.25;
constexpr double kSinePerCycle = 8192;
constexpr int kRatioSize = 12800;
}  // namespace oscillator_lanes

// VortanOscillator::stepVortan in every lane: the same operations on the same
// values, the branches taken as selects of both results. withFormant says
// whether the lanes are oscillators with the formant output (all or none).
template <int L>
[[gnu::always_inline]] inline void stepOscillatorLanes(OscillatorLanes<L>& o, const LaneTables& t,
                                                       typename Lane<L>::D pitch, typename Lane<L>::D spectrumPitch,
                                                       typename Lane<L>::D formantPitch, bool withFormant) {
    using namespace oscillator_lanes;
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;
    const M changed =
        (pitch != o.lastPitch) | (spectrumPitch != o.lastSpectrumPitch) | (formantPitch != o.lastFormantPitch);
    if (anyLane<L>(changed)) {
        const D zero = D{} + 0.0;
        const D p = limitLanes<L>(pitch, zero, zero + kMaxPitch);
        const D pitchCents = centIndexes<L>(p, kRatioSize);
        const D spectrumCents =
            centIndexes<L>(limitLanes<L>(spectrumPitch, p, zero + kMaxSpectrumPitch) - p, kRatioSize);
        const D formantCents =
            centIndexes<L>(limitLanes<L>(formantPitch, p, zero + kMaxSpectrumPitch) - p, kRatioSize);
        const bool all = allLanes<L>(changed);
        takeChanged<L>(o.lastPitch, changed, all, pitch);
        takeChanged<L>(o.lastSpectrumPitch, changed, all, spectrumPitch);
        takeChanged<L>(o.lastFormantPitch, changed, all, formantPitch);
        // Only the lanes whose pitch crossed into another cent (or whose
        // intervals did) read the tables again.
        const M derive = changed & ((pitchCents != o.pitchCents) | (spectrumCents != o.spectrumCents) |
                                    (formantCents != o.formantCents));
        if (anyLane<L>(derive)) {
            const D phaseStep = tableAtEntries<L>(t.ratioUp, pitchCents) * kKeyZeroFrequency / o.sampleRate;
            const D spectrumRatio = tableAtEntries<L>(t.ratioUp, spectrumCents);
            const D formantRatio = tableAtEntries<L>(t.ratioUp, formantCents);
            const bool allDerive = allLanes<L>(derive);
            takeChanged<L>(o.pitchCents, derive, allDerive, pitchCents);
            takeChanged<L>(o.spectrumCents, derive, allDerive, spectrumCents);
            takeChanged<L>(o.formantCents, derive, allDerive, formantCents);
            takeChanged<L>(o.phaseStep, derive, allDerive, phaseStep);
            takeChanged<L>(o.spectrumRatio, derive, allDerive, spectrumRatio);
            takeChanged<L>(o.grainStep, derive, allDerive, phaseStep * spectrumRatio);
            takeChanged<L>(o.formantRatio, derive, allDerive, formantRatio);
            takeChanged<L>(o.formantStep, derive, allDerive, phaseStep * formantRatio);
        }
    }

    const D advanced = o.phase + o.phaseStep;
    const D grainOn = o.grainPhase + o.grainStep;
    const D grainHeld = grainOn >= 1 ? 1 + D{} : grainOn;
    const D formantOn = o.formantPhase + o.formantStep;
    const D formantRun = formantOn >= 1 ? formantOn - 1 : formantOn;
    // A new period: the grain and the formant sine restart where within the
    // sample the period began. Most samples begin none in any lane.
    const M wrapped = advanced >= 1;
    if (anyLane<L>(wrapped)) {
        const D phase = wrapped ? advanced - 1 : advanced;
        o.phase = phase;
        o.grainPhase = wrapped ? phase * o.spectrumRatio : grainHeld;
        if (withFormant) o.formantPhase = wrapped ? phase * o.formantRatio : formantRun;
    } else {
        o.phase = advanced;
        o.grainPhase = grainHeld;
        if (withFormant) o.formantPhase = formantRun;
    }

    o.grainOutput = (1 - interpolateAt<L>(t.sine, o.grainPhase + kQuarterCycle, kSinePerCycle)) / 2;
    if (withFormant) o.formantOutput = o.grainOutput * interpolateAt<L>(t.sine, o.formantPhase, kSinePerCycle);
}

}  // namespace vortan::lanes
