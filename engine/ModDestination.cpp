// Modulation routing: slot construction, the combine rule for each destination
// kind and source, source wiring and the voice's destination order.
#include "engine/ModDestination.h"

namespace vortan {

namespace {

// Where in ModSourceValues a source reads. Out-of-range sources read the
// constant 1.0, like "Unused" and "Base".
int sourceIndexFor(ModSource source) {
    switch (source) {
        case ModSource::Pitch:
        case ModSource::Envelope1:
        case ModSource::Envelope2:
        case ModSource::Lfo1:
        case ModSource::Lfo2:
        case ModSource::Velocity: return static_cast<int>(source);
        // Base lands here too, although it has an entry of its own, so ModMatrix::compile can
        // recognise every constant source by the single index of Unused.
        default: return static_cast<int>(ModSource::Unused);
    }
}

// Tells a damaged source value from Base. Both read 1.0, but source 9 gets the rule None, while
// Base at depth 0.5 adds 0.5 to a pitch.
bool isKnownSource(ModSource source) {
    const int value = static_cast<int>(source);
    return value >= static_cast<int>(ModSource::Unused) && value <= static_cast<int>(ModSource::Velocity);
}

}  // namespace

// Starts as Inactive whatever the kind. The kind's own rule arrives with the first setSource,
// which turns an unused amplitude slot into Unity.
ModSlot::ModSlot(ModDestinationKind kind, int oscillatorIndex, int slotNumber)
    : routing_(packRouting(ModCombine::Inactive, sourceIndexFor(ModSource::Unused))),
      kind_(kind),
      oscillatorIndex_(oscillatorIndex),
      slotNumber_(slotNumber) {}

ModDestination::ModDestination(ModDestinationKind kind, int oscillatorIndex)
    : slots_{ModSlot(kind, oscillatorIndex, 0), ModSlot(kind, oscillatorIndex, 1),
             ModSlot(kind, oscillatorIndex, 2)} {}

ModCombine combineFor(ModDestinationKind kind, ModSource source) {
    if (!isKnownSource(source)) return ModCombine::None;
    switch (kind) {
        case ModDestinationKind::VortanPitch:
        case ModDestinationKind::VortanSpectrum:
        case ModDestinationKind::FormantPitch:
        case ModDestinationKind::PhazorPitch:
        case ModDestinationKind::PhazorFeedback:
        case ModDestinationKind::Panner:
            // Base counts as a real source here and adds its depth as a fixed offset.
            return source == ModSource::Unused ? ModCombine::Inactive : ModCombine::Add;
        case ModDestinationKind::VortanAmplitude:
        case ModDestinationKind::FormantAmplitude:
            // Amplitude slots scale instead of adding. At depth 0.5 an LFO value of 1 gives the
            // factor 0.75 + 0.25 = 1 and -1 gives 0.5; velocity 0 gives 0 + 1 - 0.5 = 0.5 and
            // velocity 1 gives 1.
            switch (source) {
                case ModSource::Unused: return ModCombine::Unity;
                case ModSource::Lfo1:
                case ModSource::Lfo2: return ModCombine::CentredScale;
                case ModSource::Velocity: return ModCombine::OffsetScale;
                default: return ModCombine::Multiply;  // Base, Pitch, envelopes
            }
        default: return ModCombine::None;
    }
}

// Keeps the raw source, even one out of range, so source() returns what was set. Rule and index
// are replaced together; the depth stays.
void ModSlot::setSource(ModSource source) {
    source_ = source;
    routing_ = packRouting(combineFor(kind_, source), sourceIndexFor(source));
}

int voiceDestinationIndex(ModDestinationKind kind, int oscillatorIndex) {
    const int oscillator = oscillatorIndex == 1 ? 1 : 0;
    for (int i = 0; i < kVoiceDestinationCount; ++i) {
        const ModDestinationPlace& place = kVoiceDestinationLayout[i];
        const bool perOscillator = place.kind == ModDestinationKind::VortanPitch ||
                                   place.kind == ModDestinationKind::VortanSpectrum ||
                                   place.kind == ModDestinationKind::VortanAmplitude;
        // The oscillator index matters only for the Vortan kinds: Spectrum with oscillator 1 gives
        // 3, while Formant Pitch gives 6 for either oscillator.
        if (place.kind == kind && (!perOscillator || place.oscillatorIndex == oscillator)) return i;
    }
    return oscillator;  // Vortan Pitch of that oscillator
}

}  // namespace vortan
