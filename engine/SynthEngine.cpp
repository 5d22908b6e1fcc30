// Engine set-up and the per-sample voice, chorus and mangler stage.
#include "engine/SynthEngine.h"

#include <cmath>

#include "engine/lanes/VoiceGroupRun.h"

namespace vortan {

namespace {
constexpr int kMasterLfoCount = 2;
}

SynthEngine::SynthEngine()
    : keyboard(pool, tables), groups_(std::make_unique<lanes::GroupWorkspace>()), laneWidth_(lanes::widestLaneWidth()) {
    for (int n = 0; n < kMasterLfoCount; ++n) masterLfos[n].wire(&tables, &random, nullptr);
    pool.wire(tables, random, masterLfos[0], masterLfos[1]);
    chorus.init();
}

SynthEngine::~SynthEngine() = default;

bool SynthEngine::laneWidthSupported(int lanes) { return lanes == 0 || lanes::laneWidthSupported(lanes); }

bool SynthEngine::setLaneWidth(int lanes) {
    if (!laneWidthSupported(lanes)) return false;
    laneWidth_ = lanes;
    return true;
}

// Seeding comes first, so whatever the later steps draw from the random source follows from the
// given seed.
void SynthEngine::initEngine(double sampleRate, uint32_t seed) {
    random.seed(seed);
    keyboard.init();
    for (Lfo& lfo : masterLfos) lfo.init();
    pool.init(sampleRate);
    modulation.init();
    chorus.init();
    mangler.selectMangler(0);
    mangler.clearRings();
    setSampleRate(sampleRate);
}

// The two coefficients add up to 1, as the DC blocker's running average in renderVoice needs. The
// rate is a divisor and must not be 0.
void SynthEngine::setSampleRate(double sampleRate) {
    pool.setSampleRate(sampleRate);
    dcFilterCoefficient = kDcCornerHz / sampleRate;
    dcFilterRetain = 1 - dcFilterCoefficient;
}

void SynthEngine::resetEngine() {
    // A note-off releases the envelopes of an idle voice too: every voice is
    // turned off.
    pool.turnEveryVoiceOff();
    // The phazor, oscillators and DC blocker; a voice off the active list
    // takes this when it is next reached or started.
    pool.resetEveryVoice();
    chorus.clearLine();
    mangler.clearRings();
}

int SynthEngine::activeVoiceCount() const {
    int n = 0;
    for (const Voice* v = pool.activeHead(); v != nullptr; v = v->nextActive) ++n;
    return n;
}

// Advances one voice by one sample and adds its output to sum and mono. Envelopes and LFOs step
// first, so the modulation sees this sample's values. The voice's note state must be up to date
// beforehand.
void SynthEngine::renderVoice(Voice& v, StereoOutput& sum, double& mono, double master1, double master2) const {
    using D = VoiceDestination;
    v.envelopes[0].stepEnvelope();
    v.envelopes[1].stepEnvelope();
    v.lfos[0].stepLfo(master1);
    v.lfos[1].stepLfo(master2);
    const NoteState& note = *v.noteState;
    ModSourceValues& s = v.sources;
    s.setPitch(note.pitchSource);
    s.setEnvelope1(v.envelopes[0].level());
    s.setEnvelope2(v.envelopes[1].level());
    s.setLfo1(v.lfos[0].output());
    s.setLfo2(v.lfos[1].output());
    s.setVelocity(note.velocity);
    // The eleven destinations; those that read only the key pitch are taken
    // from the voice's last evaluation while its pitch stays the same.
    double* values = v.destinationValues.data();
    const bool pitchChanged = v.pitchDestinationSource != note.pitchSource;
    // The overall generation is a quick test: while neither it nor the pitch has changed, the
    // whole group is skipped.
    if (pitchChanged || v.settingsGeneration != modulation.generation()) {
        for (int i = 0; i < modulation.pitchOnlyCount(); ++i) {
            const int d = modulation.pitchOnlyDestination(i);
            // After a settings change only the recompiled destinations are evaluated again. One
            // that has just moved over from the varying group was recompiled too, so its
            // generation differs and its value is refreshed.
            if (pitchChanged || v.destinationGenerations[d] != modulation.generation(d)) {
                values[d] = modulation.evaluate(d, s);
                v.destinationGenerations[d] = modulation.generation(d);
            }
        }
        v.pitchDestinationSource = note.pitchSource;
        v.settingsGeneration = modulation.generation();
    }
    for (int i = 0; i < modulation.varyingCount(); ++i) {
        const int d = modulation.varyingDestination(i);
        values[d] = modulation.evaluate(d, s);
    }
    auto value = [values](D d) { return values[static_cast<int>(d)]; };

    v.oscillator1.stepVortan(kPitchScale * value(D::Vortan1Pitch), kPitchScale * value(D::Vortan1Spectrum),
                             kPitchScale * value(D::FormantPitch));
    // Only the first oscillator has a modulated formant; the second gets 0 and its formant output
    // is not mixed.
    v.oscillator2.stepVortan(kPitchScale * value(D::Vortan2Pitch), kPitchScale * value(D::Vortan2Spectrum), 0);
    const double mix = v.oscillator1.grainOutput() * value(D::Vortan1Amplitude) +
                       v.oscillator1.formantOutput() * value(D::FormantAmplitude) +
                       v.oscillator2.grainOutput() * value(D::Vortan2Amplitude);

    // One-pole high-pass: the DC blocker.
    v.dcBlockerState = dcFilterCoefficient * mix + dcFilterRetain * v.dcBlockerState;
    // The state is a running average of the mix. Under a constant mix it approaches that value,
    // and y goes to 0.
    const double y = mix - v.dcBlockerState;
    v.highPassedOutput = y;

    // The filtered signal reaches the output by two ways: through the phazor at sideGain and
    // directly at middleGain.
    v.phazor.stepPhazor(y * sideGain, kPitchScale * value(D::PhazorPitch), value(D::PhazorFeedback));
    const double out = middleGain * y + v.phazor.output();
    // A smoothed level of the voice's output, which the render loops compare with kCullLevel. It
    // includes the phazor, so a voice stays on the list while its resonance still rings.
    v.level = std::fabs(out) * kLevelRise + v.level * kLevelRetain;

    const double p = value(D::Panner);
    // Beyond either end the whole output goes to one side, without kPanHalf. Within -1..1 the
    // weights always add up to 2: p = 0.5 gives 0.5 left and 1.5 right, each times kPanHalf.
    if (p < -1) {
        sum.left = sum.left + out;
    } else if (p > 1) {
        sum.right = sum.right + out;
    } else {
        sum.left = sum.left + (1 - p) * out * kPanHalf;
        sum.right = sum.right + (1 + p) * out * kPanHalf;
    }
    // Taken before panning, so a voice's pan position does not change what it sends to the chorus.
    mono = mono + out;
}

// Steps the master LFOs once, before any voice reads them. The keyboard's bend and note updates
// are not part of this call, whereas renderStretch makes them itself.
StereoOutput SynthEngine::renderSample() {
    masterLfos[0].stepLfo();
    masterLfos[1].stepLfo();
    const double master1 = masterLfos[0].value();
    const double master2 = masterLfos[1].value();
    StereoOutput sum;
    double mono = 0;
    Voice* previous = nullptr;
    for (Voice* v = pool.activeHead(); v != nullptr;) {
        renderVoice(*v, sum, mono, master1, master2);
        if (v->level < kCullLevel) {
            // The voice's last sample is already in the sum. The list links only forwards, so
            // removal needs the previous voice, which stays the same while the walk goes on from
            // the returned one.
            v = pool.removeActive(previous, *v);
        } else {
            previous = v;
            v = v->nextActive;
        }
    }
    return mixSample(sum, mono);
}

StereoOutput SynthEngine::mixSample(const StereoOutput& sum, double mono) {
    const ChorusOutput chorused = chorus.stepChorus(mono);
    StereoOutput out;
    out.left = panGain * sum.left + chorusGain * chorused.left;
    out.right = chorusGain * chorused.right + panGain * sum.right;
    if (holdMangler)
        mangler.holdSample(out.left, out.right);
    else
        mangler.stepMangler(out.left, out.right);
    return out;
}

int SynthEngine::takeHeldSamples(StereoOutput* out) {
    const int n = mangler.heldCount();
    mangler.takeHeld(stretchLeft_.data(), stretchRight_.data());
    for (int s = 0; s < n; ++s) out[s] = StereoOutput{stretchLeft_[s], stretchRight_[s]};
    return n;
}

int SynthEngine::renderableStretch(int frames) const {
    // A voice that falls silent within the stretch is counted as if it ran
    // through it: the stretch may end sooner than it needs to, never later.
    for (const Voice* v = pool.activeHead(); v != nullptr && frames > 0; v = v->nextActive) {
        frames = v->lfos[0].drawFreeSteps(frames);
        frames = v->lfos[1].drawFreeSteps(frames);
    }
    return frames;
}

void SynthEngine::renderStretch(StereoOutput* out, int frames) {
    // Everything shared by the voices first: the bend and the master LFOs
    // draw from nothing the voices touch (the master LFOs may draw random
    // numbers, but no voice does during a stretch).
    for (int s = 0; s < frames; ++s) {
        stretchBend_[s] = keyboard.stepBend();
        masterLfos[0].stepLfo();
        masterLfos[1].stepLfo();
        stretchMaster_[0][s] = masterLfos[0].value();
        stretchMaster_[1][s] = masterLfos[1].value();
        stretchSum_[s] = StereoOutput{};
        stretchMono_[s] = 0;
    }
    switch (laneWidth_) {
        case 2: renderVoiceGroups<2>(frames); break;
#if VORTAN_LANES_WIDE
        case 4: renderVoiceGroups<4>(frames); break;
        case 8: renderVoiceGroups<8>(frames); break;
#endif
        default: renderVoicesInTurn(frames); break;
    }
    mixStretch(out, frames);
}

void SynthEngine::renderVoicesInTurn(int frames) {
    const int last = frames - 1;
    int32_t oldest = 0;
    int32_t bestAge = 0;
    Voice* previous = nullptr;
    for (Voice* v = pool.activeHead(); v != nullptr;) {
        bool culled = false;
        for (int s = 0; s < frames; ++s) {
            keyboard.updateNote(v->index, stretchBend_[s]);
            // The keyboard's choice of the oldest held voice is the one of
            // the last sample, among the voices still on the list then.
            if (s == last) {
                const NoteState& n = *v->noteState;
                if (n.held && n.age > bestAge) {
                    bestAge = n.age;
                    oldest = n.voiceIndex;
                }
            }
            renderVoice(*v, stretchSum_[s], stretchMono_[s], stretchMaster_[0][s], stretchMaster_[1][s]);
            if (v->level < kCullLevel) {
                culled = true;
                break;
            }
        }
        if (culled) {
            v = pool.removeActive(previous, *v);
        } else {
            previous = v;
            v = v->nextActive;
        }
    }
    keyboard.setOldestHeldVoice(oldest);
}

void SynthEngine::mixStretch(StereoOutput* out, int frames) {
    // The chorus and the mangler share nothing, so the chorus can run through
    // the stretch before the mangler does.
    for (int s = 0; s < frames; ++s) {
        const ChorusOutput chorused = chorus.stepChorus(stretchMono_[s]);
        stretchLeft_[s] = panGain * stretchSum_[s].left + chorusGain * chorused.left;
        stretchRight_[s] = chorusGain * chorused.right + panGain * stretchSum_[s].right;
    }
    mangler.stepManglerStretch(stretchLeft_.data(), stretchRight_.data(), frames);
    for (int s = 0; s < frames; ++s) out[s] = StereoOutput{stretchLeft_[s], stretchRight_[s]};
}

}  // namespace vortan
