// The parameter laws: from a descriptor's value to the engine and to its text.
#include "core/Laws.h"

#include <bit>
#include <cstdint>

#include "core/DisplayText.h"
#include "core/LawMath.h"
#include "core/ParameterX.h"
#include "engine/SynthEngine.h"

namespace vortan {

namespace {

// Destinations whose amounts are shown in semitones unless the slot's source
// is "Pitch".
bool isSemitoneDestination(DestinationId id) {
    switch (id) {
        case DestinationId::Vortan1Pitch:
        case DestinationId::Vortan2Pitch:
        case DestinationId::Vortan1Spectrum:
        case DestinationId::Vortan2Spectrum:
        case DestinationId::FormantPitch:
        case DestinationId::PhazorPitch: return true;
        default: return false;
    }
}

// Works from the shown state (shownTarget, choice, shownSource), whereas applyLaw works from
// current and engineChoice, so the text can differ from what the engine holds at that moment. A
// companion is handled before the switch, since its text depends on its choice alone and not on
// the field's member. A member without a case gives an empty text.
ValueText textOf(const ParameterX& d) {
    const double y = d.shownTarget;
    const int32_t c = d.choice;
    const FieldRef f = d.row.field;
    if (d.isCompanion()) return midiDepthText(c);
    switch (f.member) {
        case FieldMember::Attack: return attackText(y);
        case FieldMember::Decay: return decayText(y);
        case FieldMember::Sustain: return sustainText(y);
        case FieldMember::Release: return releaseText(y);
        case FieldMember::Speed: return lfoSpeedText(y);
        case FieldMember::FadeIn: return fadeText(y);
        case FieldMember::Waveform: return waveformText(c);
        case FieldMember::Mode: return lfoModeText(c);
        case FieldMember::Amount:
            // For an amount, the field's unit is the number of the modulation destination, which
            // decides between semitones and percent.
            return amountText(y, isSemitoneDestination(static_cast<DestinationId>(f.unit)), d.shownSource);
        case FieldMember::Source: return sourceText(c);
        case FieldMember::Portamento: return portamentoText(y);
        case FieldMember::Detune: return detuneText(y);
        case FieldMember::PanChorusMix: return panChorusMixText(y);
        case FieldMember::VortanPhazorMix: return vortanPhazorMixText(y);
        case FieldMember::ChorusDepth: return chorusDepthText(y);
        case FieldMember::ChorusSpeed: return chorusSpeedText(y);
        case FieldMember::Transpose: return transposeText(c);
        case FieldMember::BendRange: return bendRangeText(c);
        case FieldMember::KeyboardMode: return keyboardModeText(c);
        case FieldMember::Mangler: return manglerText(c);
        case FieldMember::MidiController: return controllerText(c);
        default: return ValueText{};
    }
}

// The envelope and LFO settings are kept once by the pool; the voices take
// them from there (see VoicePool).
void applyVoiceSetting(SynthEngine& engine, const FieldRef& f, double x, int32_t c, double fs) {
    const int n = f.unit;
    VoicePool& pool = engine.pool;
    switch (f.member) {
        case FieldMember::Attack: {
            const double step = attackStep(x, fs);
            // Only Envelope 1's short attacks restart the oscillators.
            const bool restart = n == 0 && envelope1Restarts(x);
            pool.changeSettings(
                [&](VoiceUnitSettings& s) {
                    s.envelopes[n].attackStep = step;
                    s.envelopes[n].oscillatorRestart = restart;
                },
                [&](Voice& v) {
                    v.envelopes[n].setAttackStep(step);
                    v.envelopes[n].setOscillatorRestart(restart);
                });
            break;
        }
        case FieldMember::Decay: {
            const double k = decayCoefficient(x, fs);
            pool.changeSettings([&](VoiceUnitSettings& s) { s.envelopes[n].decayCoefficient = k; },
                                [&](Voice& v) { v.envelopes[n].setDecayCoefficient(k); });
            break;
        }
        case FieldMember::Sustain:
            pool.changeSettings([&](VoiceUnitSettings& s) { s.envelopes[n].sustainLevel = x; },
                                [&](Voice& v) { v.envelopes[n].setSustainLevel(x); });
            break;
        case FieldMember::Release: {
            const double k = releaseCoefficient(x, fs);
            pool.changeSettings([&](VoiceUnitSettings& s) { s.envelopes[n].releaseCoefficient = k; },
                                [&](Voice& v) { v.envelopes[n].setReleaseCoefficient(k); });
            break;
        }
        case FieldMember::Speed: {
            const double step = lfoPhaseStep(x, fs);
            engine.masterLfos[n].setPhaseStep(step);
            pool.changeSettings([&](VoiceUnitSettings& s) { s.lfos[n].phaseStep = step; },
                                [&](Voice& v) { v.lfos[n].setPhaseStep(step); });
            break;
        }
        case FieldMember::FadeIn: {
            const double step = fadeStep(x, fs);
            engine.masterLfos[n].setFadeStep(step);
            pool.changeSettings([&](VoiceUnitSettings& s) { s.lfos[n].fadeStep = step; },
                                [&](Voice& v) { v.lfos[n].setFadeStep(step); });
            break;
        }
        case FieldMember::Waveform:
            engine.masterLfos[n].setWaveform(c);
            pool.changeSettings([&](VoiceUnitSettings& s) { s.lfos[n].waveform = c; },
                                [&](Voice& v) { v.lfos[n].setWaveform(c); });
            break;
        case FieldMember::Mode:
            // The master LFOs keep their own mode.
            pool.changeSettings([&](VoiceUnitSettings& s) { s.lfos[n].mode = c; },
                                [&](Voice& v) { v.lfos[n].setMode(c); });
            break;
        case FieldMember::Amount: {
            const double depth = slotDepth(x);
            engine.modulation.setSlotDepth(n, f.slot, depth);
            break;
        }
        case FieldMember::Source:
            engine.modulation.setSlotSource(n, f.slot, static_cast<ModSource>(c));
            break;
        default: break;
    }
}

// The voice and modulation settings, and the keyboard's, chorus's and mix's
// values, are plain stores of values worked out from x, c and fs alone, into
// fields that nothing but these laws writes after the engine's initialisation
// (the pool's envelope and LFO settings, those of the master LFOs, the slot
// settings of the shared matrix, the keyboard's glide rate, detune, transpose
// and bend range, the chorus's depth and step, and the four mix gains); so is
// a MIDI depth's law, into the depth's own window width and mask.
// Given the same three inputs as last time, such a law would store again what
// the fields already hold, so it is skipped: a program switch that keeps most
// of these values then does not redo their stores. The
// inputs are compared bit for bit, so 0.0 and -0.0, or NaNs, always rerun it.
// Returns whether the inputs are those of the last run, and records them.
bool sameSettingInputs(ParameterX& d, double x, int32_t c, double fs) {
    const bool same = d.settingApplied && std::bit_cast<uint64_t>(d.settingValue) == std::bit_cast<uint64_t>(x) &&
                      d.settingChoice == c && std::bit_cast<uint64_t>(d.settingRate) == std::bit_cast<uint64_t>(fs);
    d.settingApplied = true;
    d.settingValue = x;
    d.settingChoice = c;
    d.settingRate = fs;
    return same;
}

}  // namespace

void applyLaw(ParameterOwner& owner, ParameterX& d) { applyLaw(owner, d, owner.sampleRateHz()); }

void applyLaw(ParameterOwner& owner, ParameterX& d, double sampleRate) {
    // Read in place: a copy of the three small fields would be stored and
    // read back byte by byte.
    const FieldRef& f = d.row.field;
    if (d.isCompanion()) {
        const int32_t depth = d.engineChoice;
        // Only this law writes the two fields below.
        if (sameSettingInputs(d, 0, depth, 0)) return;
        d.windowWidth = midiDepthWidth(depth);
        d.choiceMask = midiDepthMask(depth);
        return;
    }
    SynthEngine& engine = owner.engine();
    const double x = d.current;
    const int32_t c = d.engineChoice;
    const double fs = sampleRate;
    // These laws run every time: a keyboard mode silences the voices of the
    // old mode, the mangler takes its held samples first, and MIDI learning
    // writes the controller numbers too.
    switch (f.member) {
        case FieldMember::KeyboardMode: engine.keyboard.setKeyboardMode(c); return;
        case FieldMember::Mangler: engine.mangler.selectMangler(c); return;
        case FieldMember::MidiController:
            // Slot 0 is the modulation wheel; these parameters set slots 1..4.
            owner.setControllerNumber(f.unit + 1, c);
            return;
        default: break;
    }
    if (sameSettingInputs(d, x, c, fs)) return;
    switch (f.member) {
        case FieldMember::Portamento: engine.keyboard.setGlideRate(portamentoGlideRate(x, fs)); break;
        case FieldMember::Detune: engine.keyboard.setDetune(detuneSemitones(x)); break;
        case FieldMember::PanChorusMix:
            engine.chorusGain = chorusGain(x);
            engine.panGain = panGain(x);
            break;
        case FieldMember::VortanPhazorMix:
            engine.middleGain = middleGain(x);
            engine.sideGain = sideGain(x);
            break;
        case FieldMember::ChorusDepth: engine.chorus.setDepth(chorusDepthSamples(x, fs)); break;
        case FieldMember::ChorusSpeed: engine.chorus.setPhaseStep(chorusPhaseStep(x, fs)); break;
        case FieldMember::Transpose: engine.keyboard.setTranspose(transposeSemitones(c)); break;
        case FieldMember::BendRange: engine.keyboard.setBendRange(c); break;
        default: applyVoiceSetting(engine, f, x, c, fs); break;
    }
}

// This list has to match the laws that are given fs in applyLaw and applyVoiceSetting. A law that
// starts using the rate needs its member added here, or its engine value would stay computed for
// the old rate.
bool lawReadsSampleRate(const ParameterX& d) {
    switch (d.row.field.member) {
        case FieldMember::Attack:
        case FieldMember::Decay:
        case FieldMember::Release:
        case FieldMember::Speed:
        case FieldMember::FadeIn:
        case FieldMember::Portamento:
        case FieldMember::ChorusDepth:
        case FieldMember::ChorusSpeed: return true;
        default: return false;
    }
}

// Has to run again when the slot's source changes, not only when the amount does, because the
// source selects the unit: on a semitone destination an amount of 0.44 reads "-12.0%" with "Pitch"
// and "-12.00smi" with any other source. For members other than Amount, shownSource is left as it
// was.
void updateShownSource(ParameterX& d) {
    if (d.row.field.member != FieldMember::Amount) return;
    d.shownSource = d.owner->parameter(slotSourceParameter(d.index))->choice.load();
}

void formatDisplayText(const ParameterOwner&, const ParameterX& d, char* text, int size) {
    static_assert(ValueText::kCapacity == kDisplayTextSize);
    // Must come before the cast: a negative size would turn into a huge unsigned one, and copyTo
    // would no longer cut the text to the caller's buffer. In that case text is left unwritten,
    // without even a terminator.
    if (size <= 0) return;
    textOf(d).copyTo(text, static_cast<size_t>(size));
}

}  // namespace vortan
