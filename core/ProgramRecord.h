// One program: the name and the value of every host parameter in native form.
#pragma once

#include <array>
#include <cstdint>

#include "core/Relaxed.h"
#include "engine/ModDestination.h"

namespace vortan {

// Whoever owns a bank of records: told when the current program is changed.
class ProgramOwner {
public:
    virtual void markProgramEdited() = 0;

protected:
    ~ProgramOwner() = default;
};

// Bank A (programs 0..127) holds the factory programs, bank B (128..255) the user's.
constexpr int kProgramsPerBank = 128;
constexpr int kProgramCount = 2 * kProgramsPerBank;
constexpr int kFirstUserProgram = kProgramsPerBank;

constexpr int kProgramNameLength = 24;  // characters used of the name, terminator after them
constexpr int kProgramNameStorage = 32;
constexpr int kSlotsPerDestination = 3;

// A program's destinations are stored in the order of a voice's.
using DestinationId = VoiceDestination;

struct ModSlotSettings {
    Relaxed<int32_t> source = static_cast<int32_t>(ModSource::Unused);
    Relaxed<int32_t> midiDepth = 0;
    Relaxed<double> amount = 0.5;  // 0.5 is no modulation
};

struct ModDestinationSettings {
    std::array<ModSlotSettings, kSlotsPerDestination> slot;
};

struct EnvelopeSettings {
    Relaxed<double> attack;
    Relaxed<int32_t> attackMidi = 0;
    Relaxed<double> decay;
    Relaxed<int32_t> decayMidi = 0;
    Relaxed<double> sustain;
    Relaxed<int32_t> sustainMidi = 0;
    Relaxed<double> release;
    Relaxed<int32_t> releaseMidi = 0;
};

struct LfoSettings {
    Relaxed<double> speed;
    Relaxed<int32_t> speedMidi = 0;
    Relaxed<double> fadeIn;
    Relaxed<int32_t> fadeInMidi = 0;
    Relaxed<int32_t> waveform = 0;
    Relaxed<int32_t> mode = 0;
};

// Numbers are Relaxed so that the audio thread (MIDI learn) and host threads
// may store into the current program while another thread reads it. The name
// is written and read on the host's user-interface thread only.
struct ProgramRecord {
    ProgramRecord();

    char name[kProgramNameStorage] = {};
    Relaxed<double> detune = 0.5;
    Relaxed<int32_t> detuneMidi = 0;
    Relaxed<double> portamento;
    Relaxed<int32_t> portamentoMidi = 0;
    Relaxed<int32_t> transpose = 24;  // 24 is no transposition
    Relaxed<int32_t> bendRange = 12;
    Relaxed<int32_t> keyboardMode = 0;
    Relaxed<int32_t> mangler = 0;
    std::array<Relaxed<int32_t>, 4> midiController;
    Relaxed<double> chorusDepth = 0.5;
    Relaxed<double> chorusSpeed = 0.5;
    Relaxed<int32_t> chorusDepthMidi = 0;
    Relaxed<int32_t> chorusSpeedMidi = 0;
    Relaxed<double> panChorusMix = 0.5;
    Relaxed<double> vortanPhazorMix = 0.0;
    Relaxed<int32_t> panChorusMixMidi = 0;
    Relaxed<int32_t> vortanPhazorMixMidi = 0;
    std::array<ModDestinationSettings, 2> vortanPitch;
    std::array<ModDestinationSettings, 2> vortanSpectrum;
    std::array<ModDestinationSettings, 2> vortanAmplitude;
    ModDestinationSettings formantPitch;
    ModDestinationSettings formantAmplitude;
    ModDestinationSettings phazorPitch;
    ModDestinationSettings phazorFeedback;
    ModDestinationSettings panner;
    std::array<EnvelopeSettings, 2> envelope;
    std::array<LfoSettings, 2> lfo;
    ProgramOwner* owner = nullptr;  // never written to files

    ModDestinationSettings& destination(DestinationId id);
    const ModDestinationSettings& destination(DestinationId id) const;
    void setName(const char* text);  // at most 24 characters are kept
};

// A whole bank of programs: the working bank or the stored bank.
using ProgramBank = std::array<ProgramRecord, kProgramCount>;

// The field of a record that a parameter index is bound to, or null when the
// index has no field of that type.
Relaxed<double>* valueField(ProgramRecord& record, int32_t index);
const Relaxed<double>* valueField(const ProgramRecord& record, int32_t index);
Relaxed<int32_t>* choiceField(ProgramRecord& record, int32_t index);
const Relaxed<int32_t>* choiceField(const ProgramRecord& record, int32_t index);

// Store one parameter value into the record, marking the owner's program as
// edited first when the stored value changes (and when the index has no field
// of that type).
void storeValue(ProgramRecord& record, int32_t index, double value);
void storeChoice(ProgramRecord& record, int32_t index, int32_t value);

}  // namespace vortan
