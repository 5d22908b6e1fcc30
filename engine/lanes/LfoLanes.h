// L voice LFOs side by side: the state of Lfo as lane vectors, and its
// per-sample step done in every lane at once.
#pragma once

#include "engine/LfoShape.h"
#include "engine/lanes/LaneReads.h"
#include "engine/lanes/Lanes.h"

namespace vortan {
class Lfo;
}

namespace vortan::lanes {

// One member per state member of Lfo; lane k holds the LFO gathered into
// lane k. waveform and mode are the LFO's numbers, follows is set where the
// LFO follows its master ("Master" mode with a master wired). Lanes nothing
// was gathered into step harmlessly from the zero state (a sine at phase 0).
template <int L>
struct LfoLanes {
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;
    D output{};
    D phase{};
    D phaseStep{};
    D fadePosition{};
    D fadeStep{};
    D fadeGain{};
    D value{};
    D wanderClock{};
    D wanderSpeedTarget{};
    D wanderDepthTarget{};
    D wanderSpeed{};
    D wanderDepth{};
    D heldValue{};
    M waveform{};
    M mode{};
    M follows{};
};

// Copies an LFO's state into a lane and back; the LFOs stay the canonical
// state between group runs. The lanes have no random generator: an LFO in
// them must not draw while it runs there ("Samp Hold" and "Wander" run only
// as many steps as Lfo::drawFreeSteps() allows). Defined for L = 2, 4 and 8.
template <int L>
void gatherLfo(LfoLanes<L>& lanes, int lane, const Lfo& lfo);
template <int L>
void scatterLfo(const LfoLanes<L>& lanes, int lane, Lfo& lfo);

namespace lfo_lanes {
using namespace lfo_shape;
constexpr double kSinePerCycle = 8192;
// The waveform numbers the lanes run; any other holds the previous value.
constexpr int64_t kSine = 0;
constexpr int64_t kSquare = 1;
constexpr int64_t kRamp = 2;
constexpr int64_t kSampHold = 3;
constexpr int64_t kWander = 4;
}  // namespace lfo_lanes

// Lfo::stepLfo(masterValue) in every lane: the same operations on the same
// values, each lane's waveform (or its master's value) taken by select.
// masterValue: per lane, the value the LFO's master had after its step of
// the same sample. "Samp Hold" and "Wander" take the steps without a draw
// (the caller keeps their wraps out of the lanes): the phase advances and
// the held value stays; the wander clock advances, speed and depth follow
// their targets and the sine is scaled by the depth.
template <int L>
[[gnu::always_inline]] inline void stepLfoLanes(LfoLanes<L>& o, const LaneTables& t, typename Lane<L>::D masterValue) {
    using namespace lfo_lanes;
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;
    const D zero = D{} + 0.0;
    const D fade = o.fadePosition + o.fadeStep;
    o.fadePosition = fade;
    o.fadeGain = fade < kFadeSilentShare
                     ? zero
                     : (fade < kFadeFull ? (fade - kFadeSilentShare) / kFadeRiseShare : zero + kFadeFull);

    const M own = ~o.follows;
    const M sine = own & (o.waveform == kSine);
    const M square = own & (o.waveform == kSquare);
    const M ramp = own & (o.waveform == kRamp);
    const M hold = own & (o.waveform == kSampHold);
    const M wander = own & (o.waveform == kWander);
    const D phase = o.phase;
    const D advanced = phase + o.phaseStep;
    const D wrapped = advanced >= kPhaseWrap ? advanced - kPhaseWrap : advanced;
    o.phase = (sine | square | ramp | hold) ? wrapped : phase;

    // An unknown waveform keeps the previous value.
    D w = o.follows ? masterValue : o.value;
    w = ramp ? 2.0 * phase - 1.0 : w;
    w = square ? (advanced < kSquareHalf ? zero - 1.0 : zero + 1.0) : w;
    w = hold ? o.heldValue : w;
    const bool anyWander = anyLane<L>(wander);
    if (anyWander) {
        o.wanderClock = wander ? o.wanderClock + kWanderClockStep : o.wanderClock;
        o.wanderSpeed = wander ? o.wanderSpeedTarget * kWanderFollow + o.wanderSpeed * kWanderRetain : o.wanderSpeed;
        o.wanderDepth = wander ? o.wanderDepthTarget * kWanderFollow + o.wanderDepth * kWanderRetain : o.wanderDepth;
        const D wandered = phase + o.phaseStep * o.wanderSpeed;
        o.phase = wander ? (wandered >= kPhaseWrap ? wandered - kPhaseWrap : wandered) : o.phase;
    }
    if (anyLane<L>(sine | wander)) {
        // A phase outside 0..1 (handed over by another voice, or pushed past
        // the wrap by an extreme rate) is folded back into it first.
        D x = phase;
        const M outside = ~((phase >= 0.0) & (phase <= kPhaseWrap));
        if (anyLane<L>(outside)) {
            for (int k = 0; k < L; ++k)
                if (outside[k]) x[k] = __builtin_isfinite(x[k]) ? x[k] - __builtin_floor(x[k]) : 0.0;
        }
        const D sineValue = interpolateAt<L>(t.sine, x, kSinePerCycle);
        w = sine ? sineValue : w;
        if (anyWander) w = wander ? sineValue * o.wanderDepth : w;
    }

    o.value = w * o.fadeGain;
    o.output = o.value * kSmoothNew + o.output * kSmoothKeep;
}

}  // namespace vortan::lanes
