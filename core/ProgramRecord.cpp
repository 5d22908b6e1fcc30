// Program record defaults and the binding of parameter indexes to record fields.
#include "core/ProgramRecord.h"

#include <cstring>
#include <type_traits>

#include "core/CopyText.h"
#include "core/ParameterTable.h"

namespace vortan {

namespace {

// Defaults are single-precision constants widened to double.
constexpr double single(float v) { return static_cast<double>(v); }

// midiDepth is not touched and keeps its default of 0. Slots that are never set stay at source
// Unused with amount 0.5, the point of no modulation.
void setSlot(ModDestinationSettings& destination, int slot, ModSource source, double amount) {
    destination.slot[slot].source = static_cast<int32_t>(source);
    destination.slot[slot].amount = amount;
}

// 0.5 needs no widening because it is exact in both precisions, while 0.3f widened differs from
// the double 0.3.
void setEnvelope(EnvelopeSettings& envelope) {
    envelope.attack = single(0.3f);
    envelope.decay = single(0.7f);
    envelope.sustain = single(0.2f);
    envelope.release = 0.5;
}

// The LFO 2 defaults are LFO 1's speed plus and fade minus this step.
constexpr double kLfo2DefaultOffset = 0.2;

}  // namespace

// Fills in what the member initialisers leave at zero or unused, so a new record is a complete
// program even before a file or bank is read into it. The name stays empty and owner stays null. A
// patch file read over a record keeps the fields it leaves out, so these numbers can survive into
// a loaded program.
ProgramRecord::ProgramRecord() {
    portamento = single(0.1f);
    // The four controller fields start as 16, 17, 18 and 19.
    for (int k = 0; k < 4; ++k) midiController[k] = 16 + k;

    setSlot(vortanPitch[0], 0, ModSource::Pitch, 1.0);
    setSlot(vortanPitch[1], 0, ModSource::Pitch, 1.0);
    // Amounts count from the centre at 0.5, so 0.44 is a small negative offset of 0.06, while the
    // 1.0 in slot 0 is as far above the centre as the range goes.
    setSlot(vortanPitch[1], 1, ModSource::Base, single(0.44f));
    setSlot(vortanSpectrum[0], 0, ModSource::Base, single(0.57f));
    setSlot(vortanSpectrum[0], 1, ModSource::Pitch, 1.0);
    setSlot(vortanSpectrum[1], 0, ModSource::Base, single(0.6f));
    setSlot(vortanSpectrum[1], 1, ModSource::Pitch, single(0.9f));
    setSlot(formantPitch, 0, ModSource::Base, single(0.62f));
    setSlot(formantPitch, 1, ModSource::Pitch, 1.0);
    setSlot(phazorPitch, 0, ModSource::Base, single(0.53f));
    setSlot(phazorPitch, 1, ModSource::Pitch, 1.0);
    setSlot(phazorFeedback, 0, ModSource::Base, single(0.45f));
    setSlot(panner, 0, ModSource::Base, single(0.65f));

    setEnvelope(envelope[0]);
    setEnvelope(envelope[1]);

    lfo[0].speed = single(0.4f);
    lfo[0].fadeIn = single(0.7f);
    lfo[0].waveform = 2;  // Ramp
    lfo[0].mode = 2;      // Sync. To Note
    // The sum is done in double on the widened float, giving about 0.600000006 and not the
    // 0.600000024 that single(0.6f) would give. Replacing it with a literal would change the
    // stored default slightly.
    lfo[1].speed = single(0.4f) + kLfo2DefaultOffset;
    lfo[1].fadeIn = single(0.7f) - kLfo2DefaultOffset;
    lfo[1].waveform = 1;  // Square
    lfo[1].mode = 3;      // Random
}

namespace {

// One lookup for const and writable records: Field is Relaxed<T> with the
// record's constness.
template <typename Record, typename T>
using FieldOf = std::conditional_t<std::is_const_v<Record>, const Relaxed<T>, Relaxed<T>>;

// The return type follows the record's constness, so one switch serves both destination()
// overloads and both field lookups.
template <typename Record>
auto& destinationOf(Record& r, DestinationId id) {
    switch (id) {
        case DestinationId::Vortan1Pitch: return r.vortanPitch[0];
        case DestinationId::Vortan2Pitch: return r.vortanPitch[1];
        case DestinationId::Vortan1Spectrum: return r.vortanSpectrum[0];
        case DestinationId::Vortan2Spectrum: return r.vortanSpectrum[1];
        case DestinationId::Vortan1Amplitude: return r.vortanAmplitude[0];
        case DestinationId::Vortan2Amplitude: return r.vortanAmplitude[1];
        case DestinationId::FormantPitch: return r.formantPitch;
        case DestinationId::FormantAmplitude: return r.formantAmplitude;
        case DestinationId::PhazorPitch: return r.phazorPitch;
        case DestinationId::PhazorFeedback: return r.phazorFeedback;
        // Panner leaves the switch and shares the final return, which gives every path a result.
        // An id outside the enumeration would therefore also end at the panner.
        case DestinationId::Panner: break;
    }
    return r.panner;
}

// Finds the double field in two steps: the index selects a table row, and the row's member, unit
// and slot select the field. Only the index is range checked. unit and slot are used as array
// positions as they stand, so the table must keep envelope and LFO units at 0 or 1 and slots at 0
// to 2.
template <typename Record>
FieldOf<Record, double>* valueFieldOf(Record& r, int32_t index) {
    if (index < 0 || index >= kParameterCount) return nullptr;
    const FieldRef f = kParameterTable[index].field;
    switch (f.member) {
        case FieldMember::Attack: return &r.envelope[f.unit].attack;
        case FieldMember::Decay: return &r.envelope[f.unit].decay;
        case FieldMember::Sustain: return &r.envelope[f.unit].sustain;
        case FieldMember::Release: return &r.envelope[f.unit].release;
        case FieldMember::Speed: return &r.lfo[f.unit].speed;
        case FieldMember::FadeIn: return &r.lfo[f.unit].fadeIn;
        // For slot amounts, unit is a DestinationId rather than an array position, so it goes
        // through destinationOf before the slot is picked.
        case FieldMember::Amount: return &destinationOf(r, static_cast<DestinationId>(f.unit)).slot[f.slot].amount;
        case FieldMember::Portamento: return &r.portamento;
        case FieldMember::Detune: return &r.detune;
        case FieldMember::PanChorusMix: return &r.panChorusMix;
        case FieldMember::VortanPhazorMix: return &r.vortanPhazorMix;
        case FieldMember::ChorusDepth: return &r.chorusDepth;
        case FieldMember::ChorusSpeed: return &r.chorusSpeed;
        // Members held as integers end here. Each FieldMember is handled by exactly one of the two
        // lookups, so a valid index gives a field from one and null from the other; a new member
        // needs a case in the one that matches its type.
        default: return nullptr;
    }
}

// The integer counterpart of valueFieldOf, covering choices, slot sources and the MIDI depths of
// companions, with the same demands on the table's unit and slot.
template <typename Record>
FieldOf<Record, int32_t>* choiceFieldOf(Record& r, int32_t index) {
    if (index < 0 || index >= kParameterCount) return nullptr;
    const FieldRef f = kParameterTable[index].field;
    switch (f.member) {
        case FieldMember::AttackMidi: return &r.envelope[f.unit].attackMidi;
        case FieldMember::DecayMidi: return &r.envelope[f.unit].decayMidi;
        case FieldMember::SustainMidi: return &r.envelope[f.unit].sustainMidi;
        case FieldMember::ReleaseMidi: return &r.envelope[f.unit].releaseMidi;
        case FieldMember::SpeedMidi: return &r.lfo[f.unit].speedMidi;
        case FieldMember::FadeInMidi: return &r.lfo[f.unit].fadeInMidi;
        case FieldMember::Waveform: return &r.lfo[f.unit].waveform;
        case FieldMember::Mode: return &r.lfo[f.unit].mode;
        case FieldMember::AmountMidi:
            return &destinationOf(r, static_cast<DestinationId>(f.unit)).slot[f.slot].midiDepth;
        case FieldMember::Source: return &destinationOf(r, static_cast<DestinationId>(f.unit)).slot[f.slot].source;
        case FieldMember::PortamentoMidi: return &r.portamentoMidi;
        case FieldMember::DetuneMidi: return &r.detuneMidi;
        case FieldMember::PanChorusMixMidi: return &r.panChorusMixMidi;
        case FieldMember::VortanPhazorMixMidi: return &r.vortanPhazorMixMidi;
        case FieldMember::ChorusDepthMidi: return &r.chorusDepthMidi;
        case FieldMember::ChorusSpeedMidi: return &r.chorusSpeedMidi;
        case FieldMember::Transpose: return &r.transpose;
        case FieldMember::BendRange: return &r.bendRange;
        case FieldMember::KeyboardMode: return &r.keyboardMode;
        case FieldMember::Mangler: return &r.mangler;
        // unit is the position 0 to 3 in the array; the controller number itself is the value
        // stored there.
        case FieldMember::MidiController: return &r.midiController[f.unit];
        default: return nullptr;
    }
}

}  // namespace

ModDestinationSettings& ProgramRecord::destination(DestinationId id) { return destinationOf(*this, id); }

const ModDestinationSettings& ProgramRecord::destination(DestinationId id) const { return destinationOf(*this, id); }

// The cut at 24 characters leaves room for the terminator in the 32-byte array.
void ProgramRecord::setName(const char* text) { copyCut(name, text, kProgramNameLength); }

// The pointer leads into the record itself, so a write through it changes the program without
// marking it edited. Use storeValue or storeChoice where the edit must be noticed.
Relaxed<double>* valueField(ProgramRecord& r, int32_t index) { return valueFieldOf(r, index); }
const Relaxed<double>* valueField(const ProgramRecord& r, int32_t index) { return valueFieldOf(r, index); }
Relaxed<int32_t>* choiceField(ProgramRecord& r, int32_t index) { return choiceFieldOf(r, index); }
const Relaxed<int32_t>* choiceField(const ProgramRecord& r, int32_t index) { return choiceFieldOf(r, index); }

// A set that leaves the field as it was is no edit: hosts restoring a session
// write back every value they read.
void storeValue(ProgramRecord& record, int32_t index, double value) {
    Relaxed<double>* field = valueField(record, index);
    // The comparison is exact, so even the smallest difference counts as an edit. A null field
    // does not return here: the program is still marked edited, though nothing is stored.
    if (field != nullptr && field->load() == value) return;
    // A record without an owner takes the value silently.
    if (record.owner != nullptr) record.owner->markProgramEdited();
    if (field != nullptr) *field = value;
}

// No range check is made, so a choice out of range is stored as it is, which lets setNormalized
// write back an odd value from a file unchanged.
void storeChoice(ProgramRecord& record, int32_t index, int32_t value) {
    Relaxed<int32_t>* field = choiceField(record, index);
    if (field != nullptr && field->load() == value) return;
    if (record.owner != nullptr) record.owner->markProgramEdited();
    if (field != nullptr) *field = value;
}

}  // namespace vortan
