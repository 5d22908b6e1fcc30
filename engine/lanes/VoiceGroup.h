// A group of voices stepped side by side, one voice per lane: the state the
// render loop steps (note, envelopes, LFOs, destinations, oscillators, DC
// blocker, phazor, level) as lane vectors, and the kernel that runs the group
// through a stretch. Each lane does exactly the operations of the note update
// and SynthEngine::renderVoice for its voice.
//
// The kernel is compiled once per instruction set (VoiceGroupKernel*.cpp), so
// this header may use only the lane headers, vector operators and builtins,
// and every function here is always inlined (see Lanes.h for why).
#pragma once

#include <cstdint>

#include "engine/lanes/DestinationPlan.h"
#include "engine/lanes/Lanes.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan {
struct Voice;
}

namespace vortan::lanes {

inline constexpr int kGroupStretch = 64;            // SynthEngine::kMaxStretch
inline constexpr int kGroupSourceCount = 8;         // kModSourceCount

// The envelope stages (EnvelopeStage).
inline constexpr int64_t kStageAttack = 0;
inline constexpr int64_t kStageHold = 1;
inline constexpr int64_t kStageDecay = 2;
inline constexpr int64_t kStageRelease = 3;
inline constexpr int64_t kStageOff = 5;

// The voice step's numbers, copies of the engine's own (VoiceDestination and
// ModSource order, SynthEngine's scales and level follower); the baseline
// unit checks each against its original.
namespace voice_step {
inline constexpr int kV1Pitch = 0, kV2Pitch = 1, kV1Spectrum = 2, kV2Spectrum = 3, kV1Amplitude = 4,
                     kV2Amplitude = 5, kFormantPitch = 6, kFormantAmplitude = 7, kPhazorPitch = 8,
                     kPhazorFeedback = 9, kPanner = 10;
inline constexpr int kPitch = 2, kEnvelope1 = 3, kEnvelope2 = 4, kLfo1 = 5, kLfo2 = 6, kVelocity = 7;
inline constexpr double kPitchScale = 100.0;
inline constexpr double kLevelRise = 0.0002;
inline constexpr double kLevelRetain = 0.9998;
inline constexpr double kPanHalf = 0.5;
}  // namespace voice_step

// What every lane of a stretch shares.
struct GroupContext {
    LaneTables tables;
    const DestinationPlan* plan;
    const double* bend;      // per sample of the stretch
    const double* master1;   // master LFO values per sample
    const double* master2;
    double glideRate;
    double transpose;
    double detune;
    double dcCoefficient;
    double dcRetain;
    double sideGain;
    double middleGain;
};

template <int L>
struct VoiceGroup {
    using D = typename Lane<L>::D;
    using M = typename Lane<L>::M;

    // The voices of the lanes (lanes at and above count are idle copies of
    // lane 0 and are never scattered).
    Voice* voices[L];
    int count;
    M live;  // all bits set in the lanes below count

    // Envelopes 1 and 2.
    D envLevel[2], envAttackStep[2], envHoldStep[2], envHoldPosition[2];
    D envDecay[2], envSustain[2], envRelease[2];
    M envHoldEnabled[2], envStage[2];

    // The voice's note.
    D targetPitch, currentPitch, pitchSource, glidePosition, glideHalfSpan;
    D velocityTarget, velocity, velocitySmoothing;

    // Modulation sources (ModSourceValues order) and destination values.
    D sources[kGroupSourceCount];
    D values[kGroupDestinationCount];
    D pitchDestinationSource;
    // Per pitch-only destination: its value was made with older settings.
    M stale[kGroupDestinationCount];
    // The voice's settings generation differs from the matrix's.
    M settingsChanged;
    // Whether a lane's pitch-only destinations were checked in the stretch.
    M checked;

    D dcState, highPassed, level;

    // The voices' units.
    LfoLanes<L> lfos[2];
    OscillatorLanes<L> oscillator1, oscillator2;
    PhazorLanes<L> phazor;

    // Per sample: the lane's output and its pan shares.
    D out[kGroupStretch], left[kGroupStretch], right[kGroupStretch];
    M leftOnly[kGroupStretch], rightOnly[kGroupStretch];
};

namespace detail {

template <int L>
[[gnu::always_inline]] inline void stepEnvelope(VoiceGroup<L>& g, int e) {
    using Ln = Lane<L>;
    using D = typename Ln::D;
    using M = typename Ln::M;
    const M stage = g.envStage[e];
    const D level = g.envLevel[e];
    const M isAttack = stage == kStageAttack;
    const M isHold = stage == kStageHold;
    const M isDecay = stage == kStageDecay;
    const M isRelease = stage == kStageRelease;
    const M isOff = stage == kStageOff;

    // Attack: a level that is not a number fails the test and stays.
    const D risen = level + g.envAttackStep[e];
    const M full = risen >= 1.0;
    const D attackLevel = full ? Ln::broadcast(1.0) : risen;
    const M attackStage = full ? (g.envHoldEnabled[e] ? (M{} + kStageHold) : (M{} + kStageDecay)) : stage;
    const M holdRestart = isAttack & full & g.envHoldEnabled[e];

    const D held = g.envHoldPosition[e] + g.envHoldStep[e];
    const M holdStage = held >= 1.0 ? (M{} + kStageDecay) : stage;

    const D decayLevel = level - (level - g.envSustain[e]) * g.envDecay[e];
    const D releaseLevel = level - level * g.envRelease[e];

    D next = isAttack ? attackLevel : level;
    next = isDecay ? decayLevel : next;
    next = isRelease ? releaseLevel : next;
    next = isOff ? Ln::broadcast(0.0) : next;
    g.envLevel[e] = next;

    D position = isHold ? held : g.envHoldPosition[e];
    position = holdRestart ? Ln::broadcast(0.0) : position;
    g.envHoldPosition[e] = position;

    M nextStage = isAttack ? attackStage : stage;
    nextStage = isHold ? holdStage : nextStage;
    g.envStage[e] = nextStage;
}

template <int L>
[[gnu::always_inline]] inline void updateNote(VoiceGroup<L>& g, const GroupContext& c, double bend) {
    using Ln = Lane<L>;
    using D = typename Ln::D;
    using M = typename Ln::M;
    // Without a glide the pitch is the key's.
    const M gliding = g.glideHalfSpan != 0.0;
    if (Ln::any(gliding)) {
        const D s = Ln::interpolate(c.tables.sine, g.glidePosition, 8192.0);
        const D glided = g.targetPitch + (1.0 - s) * g.glideHalfSpan;
        g.currentPitch = gliding ? glided : g.targetPitch;
    } else {
        g.currentPitch = g.targetPitch;
    }
    const D position = g.glidePosition - c.glideRate;
    const M inRange = position >= 0.25;
    const D upper = position > 0.75 ? Ln::broadcast(0.75) : position;
    g.glidePosition = inRange ? upper : Ln::broadcast(0.25);
    g.pitchSource = (g.currentPitch + bend + c.transpose + c.detune) * 0.01;
    g.velocity = g.velocity + (g.velocityTarget - g.velocity) * g.velocitySmoothing;
}

template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D stepValue(const PlanStep& p, const VoiceGroup<L>& g) {
    const typename Lane<L>::D r = p.depth * g.sources[p.sourceIndex];
    switch (p.rule) {
        case kRuleOffsetScale: return r + 1.0 - p.magnitude;
        case kRuleCentredScale: return p.centredBase + r / 2.0;
        default: return r;
    }
}

template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D applyStep(const PlanStep& p, typename Lane<L>::D x,
                                                            const VoiceGroup<L>& g) {
    const typename Lane<L>::D r = p.depth * g.sources[p.sourceIndex];
    switch (p.rule) {
        case kRuleAdd: return x + r;
        case kRuleOffsetScale: return x * (r + 1.0 - p.magnitude);
        case kRuleCentredScale: return x * (p.centredBase + r / 2.0);
        default: return x * r;
    }
}

template <int L>
[[gnu::always_inline]] inline typename Lane<L>::D evaluate(const PlanDestination& d, const VoiceGroup<L>& g) {
    using Ln = Lane<L>;
    if (d.isConstant) return Ln::broadcast(d.constantValue);
    typename Ln::D x = d.firstIsConstant ? Ln::broadcast(d.firstConstant) : stepValue<L>(d.first, g);
    for (int i = 0; i < d.laterCount; ++i) x = applyStep<L>(d.later[i], x, g);
    return x;
}

template <int L>
[[gnu::always_inline]] inline void evaluateDestinations(VoiceGroup<L>& g, const DestinationPlan& plan, bool first) {
    using Ln = Lane<L>;
    using M = typename Ln::M;
    // The destinations that read only the key pitch keep their values while
    // it stays the same; the first sample also catches settings changed
    // since the voice last played.
    const M pitchChanged = g.pitchDestinationSource != g.pitchSource;
    const M check = first ? (pitchChanged | g.settingsChanged) : pitchChanged;
    if (Ln::any(check)) {
        for (int i = 0; i < plan.pitchOnlyCount; ++i) {
            const int d = plan.pitchOnly[i];
            const M refresh = first ? (pitchChanged | (g.settingsChanged & g.stale[d])) : pitchChanged;
            if (Ln::any(refresh)) g.values[d] = refresh ? evaluate<L>(plan.destinations[d], g) : g.values[d];
        }
        g.pitchDestinationSource = check ? g.pitchSource : g.pitchDestinationSource;
        g.checked |= check;
    }
    for (int i = 0; i < plan.varyingCount; ++i) {
        const int d = plan.varying[i];
        g.values[d] = evaluate<L>(plan.destinations[d], g);
    }
}

}  // namespace detail

// Steps the group through samples from..frames-1 of the stretch. Stops after
// the first sample in which a live lane's level falls below cullLevel and
// returns that sample; returns frames - 1 when none does.
template <int L>
[[gnu::always_inline]] inline int runVoiceGroup(VoiceGroup<L>& g, const GroupContext& c, int from, int frames,
                                                double cullLevel) {
    using Ln = Lane<L>;
    using D = typename Ln::D;
    using M = typename Ln::M;
    using namespace voice_step;
    for (int s = from; s < frames; ++s) {
        detail::updateNote<L>(g, c, c.bend[s]);
        detail::stepEnvelope<L>(g, 0);
        detail::stepEnvelope<L>(g, 1);
        stepLfoLanes<L>(g.lfos[0], c.tables, Ln::broadcast(c.master1[s]));
        stepLfoLanes<L>(g.lfos[1], c.tables, Ln::broadcast(c.master2[s]));
        g.sources[kPitch] = g.pitchSource;
        g.sources[kEnvelope1] = g.envLevel[0];
        g.sources[kEnvelope2] = g.envLevel[1];
        g.sources[kLfo1] = g.lfos[0].output;
        g.sources[kLfo2] = g.lfos[1].output;
        g.sources[kVelocity] = g.velocity;
        detail::evaluateDestinations<L>(g, *c.plan, s == from && from == 0);

        const D* v = g.values;
        stepOscillatorLanes<L>(g.oscillator1, c.tables, kPitchScale * v[kV1Pitch], kPitchScale * v[kV1Spectrum],
                               kPitchScale * v[kFormantPitch], true);
        stepOscillatorLanes<L>(g.oscillator2, c.tables, kPitchScale * v[kV2Pitch], kPitchScale * v[kV2Spectrum],
                               D{}, false);
        const D mix = g.oscillator1.grainOutput * v[kV1Amplitude] + g.oscillator1.formantOutput * v[kFormantAmplitude] +
                      g.oscillator2.grainOutput * v[kV2Amplitude];

        // One-pole high-pass: the DC blocker.
        g.dcState = c.dcCoefficient * mix + c.dcRetain * g.dcState;
        const D y = mix - g.dcState;
        g.highPassed = y;

        stepPhazorLanes<L>(g.phazor, c.tables, y * c.sideGain, kPitchScale * v[kPhazorPitch], v[kPhazorFeedback]);
        const D out = c.middleGain * y + g.phazor.output;
        g.level = Ln::abs(out) * kLevelRise + g.level * kLevelRetain;

        const D p = v[kPanner];
        g.out[s] = out;
        g.leftOnly[s] = p < -1.0;
        g.rightOnly[s] = p > 1.0;
        g.left[s] = (1.0 - p) * out * kPanHalf;
        g.right[s] = (1.0 + p) * out * kPanHalf;

        const M culled = (g.level < cullLevel) & g.live;
        if (Ln::any(culled)) return s;
    }
    return frames - 1;
}

}  // namespace vortan::lanes
