// Loading voices into a group's lanes and storing them back, and the widths
// this CPU runs. Compiled with the baseline flags for every width: lanes are
// read and written one element at a time, so nothing here needs the wider
// instruction sets.
#include "engine/lanes/VoiceGroupRun.h"

#include <cstdint>
#include <limits>

#include "engine/Keyboard.h"
#include "engine/ModMatrix.h"
#include "engine/Voice.h"

namespace vortan::lanes {

// Moves voice state between Voice objects and the lane vectors of a VoiceGroup, on either side of
// a kernel run. loadVoiceGroup fills the lanes, runGroupKernel steps them, and storeVoiceGroup
// writes the live lanes back. The group itself keeps the voice pointers and the count between the
// two calls. Both calls need the same ModMatrix settings, because loading compares settings
// generations and storing stamps the current ones on the voices. The assertions tie the kernel
// headers' copied numbers to the engine's enums, and the width queries at the end say which
// kernels may be called.
static_assert(kGroupDestinationCount == kVoiceDestinationCount);
static_assert(kGroupSourceCount == kModSourceCount);
namespace {
constexpr int index(VoiceDestination d) { return static_cast<int>(d); }
constexpr int index(ModSource s) { return static_cast<int>(s); }
}  // namespace
// loadLane copies destination values by plain index, so a reordered VoiceDestination would compile
// and feed, say, the panner value to a pitch. These checks stop the build instead.
static_assert(voice_step::kV1Pitch == index(VoiceDestination::Vortan1Pitch) &&
              voice_step::kV2Pitch == index(VoiceDestination::Vortan2Pitch) &&
              voice_step::kV1Spectrum == index(VoiceDestination::Vortan1Spectrum) &&
              voice_step::kV2Spectrum == index(VoiceDestination::Vortan2Spectrum) &&
              voice_step::kV1Amplitude == index(VoiceDestination::Vortan1Amplitude) &&
              voice_step::kV2Amplitude == index(VoiceDestination::Vortan2Amplitude) &&
              voice_step::kFormantPitch == index(VoiceDestination::FormantPitch) &&
              voice_step::kFormantAmplitude == index(VoiceDestination::FormantAmplitude) &&
              voice_step::kPhazorPitch == index(VoiceDestination::PhazorPitch) &&
              voice_step::kPhazorFeedback == index(VoiceDestination::PhazorFeedback) &&
              voice_step::kPanner == index(VoiceDestination::Panner));
// Sources 2 to 7 are the ones runVoiceGroup writes by number every sample and storeLane hands
// back. Sources 0 and 1 are loaded and stay as they were.
static_assert(voice_step::kPitch == index(ModSource::Pitch) && voice_step::kEnvelope1 == index(ModSource::Envelope1) &&
              voice_step::kEnvelope2 == index(ModSource::Envelope2) && voice_step::kLfo1 == index(ModSource::Lfo1) &&
              voice_step::kLfo2 == index(ModSource::Lfo2) && voice_step::kVelocity == index(ModSource::Velocity));
// applyStep multiplies for any rule it does not recognise, so a number that drifted from
// ModCombine would change the sound without an error.
static_assert(kRuleAdd == static_cast<int32_t>(ModCombine::Add));
static_assert(kRuleOffsetScale == static_cast<int32_t>(ModCombine::OffsetScale));
static_assert(kRuleCentredScale == static_cast<int32_t>(ModCombine::CentredScale));
static_assert(kStageAttack == static_cast<int64_t>(EnvelopeStage::Attack));
static_assert(kStageHold == static_cast<int64_t>(EnvelopeStage::Hold));
static_assert(kStageDecay == static_cast<int64_t>(EnvelopeStage::Decay));
static_assert(kStageRelease == static_cast<int64_t>(EnvelopeStage::Release));
// Off is 5, not 4: a lane in stage 4 would match none of stepEnvelope's tests and keep its level
// and stage.
static_assert(kStageOff == static_cast<int64_t>(EnvelopeStage::Off));

// Exchanges one envelope e with lane k. Loading takes settings and running state; storing returns
// just level, hold position and stage, the three things stepEnvelope changes.
struct EnvelopeAccess {
    template <int L>
    static void load(VoiceGroup<L>& g, int e, int k, const Envelope& from) {
        g.envLevel[e][k] = from.level_;
        g.envAttackStep[e][k] = from.attackStep_;
        g.envHoldStep[e][k] = from.holdStep_;
        g.envHoldPosition[e][k] = from.holdPosition_;
        g.envDecay[e][k] = from.decayCoefficient_;
        g.envSustain[e][k] = from.sustainLevel_;
        g.envRelease[e][k] = from.releaseCoefficient_;
        // Masks are all bits set or zero, the form vector comparisons give, so they combine with &
        // and |.
        g.envHoldEnabled[e][k] = from.holdEnabled_ ? -1 : 0;
        g.envStage[e][k] = static_cast<int64_t>(from.stage_);
    }
    template <int L>
    static void store(const VoiceGroup<L>& g, int e, int k, Envelope& to) {
        to.level_ = g.envLevel[e][k];
        to.holdPosition_ = g.envHoldPosition[e][k];
        to.stage_ = static_cast<EnvelopeStage>(g.envStage[e][k]);
    }
};

namespace {

template <int L>
void loadLane(VoiceGroup<L>& g, int k, const Voice& v, const ModMatrix& m) {
    for (int e = 0; e < Voice::kEnvelopeCount; ++e) EnvelopeAccess::load(g, e, k, v.envelopes[e]);
    const NoteState& n = *v.noteState;
    g.targetPitch[k] = n.targetPitch;
    g.currentPitch[k] = n.currentPitch;
    g.pitchSource[k] = n.pitchSource;
    g.glidePosition[k] = n.glidePosition;
    g.glideHalfSpan[k] = n.glideHalfSpan;
    g.velocityTarget[k] = n.velocityTarget;
    g.velocity[k] = n.velocity;
    g.velocitySmoothing[k] = n.velocitySmoothing;
    for (int i = 0; i < kModSourceCount; ++i) g.sources[i][k] = v.sources.at(i);
    for (int d = 0; d < kVoiceDestinationCount; ++d) {
        g.values[d][k] = v.destinationValues[d];
        // With the voice at generation 3 and the matrix at 4 the mask is set, and
        // evaluateDestinations may recompute the value on sample 0 of the stretch even if the
        // pitch has not moved.
        g.stale[d][k] = v.destinationGenerations[d] != m.generation(d) ? -1 : 0;
    }
    g.pitchDestinationSource[k] = v.pitchDestinationSource;
    g.settingsChanged[k] = v.settingsGeneration != m.generation() ? -1 : 0;
    // Starts clear; evaluateDestinations sets it in lanes where it checks the pitch-only
    // destinations, and storeLane reads it.
    g.checked[k] = 0;
    g.dcState[k] = v.dcBlockerState;
    g.highPassed[k] = v.highPassedOutput;
    g.level[k] = v.level;
    for (int l = 0; l < Voice::kLfoCount; ++l) gatherLfo(g.lfos[l], k, v.lfos[l]);
    gatherOscillator(g.oscillator1, k, v.oscillator1);
    gatherOscillator(g.oscillator2, k, v.oscillator2);
    gatherPhazor(g.phazor, k, v.phazor);
}

// Writes back what the kernel steps. Inputs it merely reads, such as the target pitch, glide span
// and envelope rates, are left alone in the voice.
template <int L>
void storeLane(const VoiceGroup<L>& g, int k, Voice& v, const ModMatrix& m, int steps) {
    for (int e = 0; e < Voice::kEnvelopeCount; ++e) EnvelopeAccess::store(g, e, k, v.envelopes[e]);
    NoteState& n = *v.noteState;
    n.currentPitch = g.currentPitch[k];
    n.pitchSource = g.pitchSource[k];
    n.glidePosition = g.glidePosition[k];
    n.velocity = g.velocity[k];
    // The age saturates as it does sample by sample.
    const int64_t age = static_cast<int64_t>(n.age) + steps;
    const int64_t maxAge = std::numeric_limits<int32_t>::max();
    n.age = static_cast<int32_t>(age < maxAge ? age : maxAge);
    ModSourceValues& s = v.sources;
    s.setPitch(g.sources[static_cast<int>(ModSource::Pitch)][k]);
    s.setEnvelope1(g.sources[static_cast<int>(ModSource::Envelope1)][k]);
    s.setEnvelope2(g.sources[static_cast<int>(ModSource::Envelope2)][k]);
    s.setLfo1(g.sources[static_cast<int>(ModSource::Lfo1)][k]);
    s.setLfo2(g.sources[static_cast<int>(ModSource::Lfo2)][k]);
    s.setVelocity(g.sources[static_cast<int>(ModSource::Velocity)][k]);
    for (int d = 0; d < kVoiceDestinationCount; ++d) v.destinationValues[d] = g.values[d][k];
    v.pitchDestinationSource = g.pitchDestinationSource[k];
    // An unchecked lane keeps its old generations, so the next load compares them again.
    if (g.checked[k] != 0) {
        // Checked with the current settings: every pitch-only value is now
        // of the current generation, as the sample-by-sample check leaves it.
        for (int i = 0; i < m.pitchOnlyCount(); ++i) {
            const int d = m.pitchOnlyDestination(i);
            v.destinationGenerations[d] = m.generation(d);
        }
        v.settingsGeneration = m.generation();
    }
    scatterOscillator(g.oscillator1, k, v.oscillator1);
    scatterOscillator(g.oscillator2, k, v.oscillator2);
    for (int l = 0; l < Voice::kLfoCount; ++l) scatterLfo(g.lfos[l], k, v.lfos[l]);
    scatterPhazor(g.phazor, k, v.phazor);
    v.dcBlockerState = g.dcState[k];
    v.highPassedOutput = g.highPassed[k];
    v.level = g.level[k];
}

}  // namespace

// With L = 4 and count = 3, lanes 0 to 2 take voices 0 to 2, and lane 3 copies voice 0 with a null
// voice pointer. At least one voice is required, since voices[0] is what idle lanes copy.
template <int L>
void loadVoiceGroup(VoiceGroup<L>& g, Voice* const* voices, int count, const ModMatrix& m) {
    g.count = count;
    for (int k = 0; k < L; ++k) {
        g.voices[k] = k < count ? voices[k] : nullptr;
        // The kernel ands this mask into its cull test, so an idle lane's falling level cannot end
        // the stretch.
        g.live[k] = k < count ? -1 : 0;
        // Idle lanes step a copy of the first voice, so every table read
        // stays inside its table; nothing of them is stored.
        loadLane(g, k, *voices[k < count ? k : 0], m);
        // An idle lane's phazor has no line: it reads silence and writes nothing.
        if (k >= count) g.phazor.line[k] = nullptr;
    }
}

// steps is a number of samples, whereas the kernel returns the index of its last sample: a run
// from 0 that returns 9 made 10 steps.
template <int L>
void storeVoiceGroup(const VoiceGroup<L>& g, const ModMatrix& m, int steps) {
    for (int k = 0; k < g.count; ++k) storeLane(g, k, *g.voices[k], m, steps);
}

#define VORTAN_GROUP_WIDTH(L)                                                                  \
    template void loadVoiceGroup<L>(VoiceGroup<L>&, Voice* const*, int, const ModMatrix&);    \
    template void storeVoiceGroup<L>(const VoiceGroup<L>&, const ModMatrix&, int);
// The template bodies are visible in this file alone, so a width that is not instantiated here
// fails to link elsewhere.
VORTAN_GROUP_WIDTH(2)
VORTAN_GROUP_WIDTH(4)
VORTAN_GROUP_WIDTH(8)
#undef VORTAN_GROUP_WIDTH

}  // namespace vortan::lanes

namespace vortan::lanes {

// Width 2 needs no test because its kernel uses the baseline set. The wider ones need both a build
// that contains their kernels and a CPU with their instructions; any other number gives false.
bool laneWidthSupported(int lanes) {
    switch (lanes) {
        case 2: return true;
#if VORTAN_LANES_WIDE
        case 4:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
        case 8:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#endif
        default: return false;
    }
}

int widestLaneWidth() {
    // Tried from wide to narrow, so a CPU with AVX2 but no AVX-512 gets 4 in a wide build; 2 is
    // the fallback.
    for (int lanes : {8, 4}) if (laneWidthSupported(lanes)) return lanes;
    return 2;
}

}  // namespace vortan::lanes
