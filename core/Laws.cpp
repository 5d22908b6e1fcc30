// The parameter laws: from a descriptor's value to the engine and to its text.
#include "core/Laws.h"

#include "core/DisplayText.h"
#include "core/LawMath.h"
#include "core/ParameterX.h"
#include "core/TarvexVst.h"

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

ValueText textOf(const ParameterX& d) {
    const double y = d.shownTarget;
    const int32_t c = d.choice;
    const FieldRef f = d.spec.field;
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

}  // namespace

void applyLaw(TarvexVst& plugin, ParameterX& d) {
    if (d.isCompanion()) {
        const int32_t depth = d.choice;
        d.windowWidth = midiDepthWidth(depth);
        d.choiceMask = midiDepthMask(depth);
        return;
    }
    if (d.spec.field.member == FieldMember::MidiController) {
        // Slot 0 is the modulation wheel; parameters set slots 1..4.
        plugin.controllerNumber[d.spec.field.unit + 1] = d.choice.load();
        return;
    }
}

void updateShownSource(ParameterX& d) {
    if (d.spec.field.member != FieldMember::Amount) return;
    // Each amount's source parameter follows it at index + 2.
    d.shownSource = d.owner->parameter(d.index + 2)->choice.load();
}

void formatDisplayText(const TarvexVst&, const ParameterX& d, char* text, int size) {
    static_assert(ValueText::kCapacity == kDisplayTextSize);
    if (size <= 0) return;
    textOf(d).copyTo(text, static_cast<size_t>(size));
}

}  // namespace vortan
