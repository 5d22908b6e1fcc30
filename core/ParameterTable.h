// The one table that describes the 144 host parameters: index, names, kind,
// range and the program-record field each one is bound to.
#pragma once

#include <array>
#include <cstdint>

#include "core/ParameterIndex.h"
#include "core/ProgramRecord.h"

namespace vortan {

constexpr int kParameterCount = 144;
constexpr int32_t kMidiDepthMax = 15;

enum class ParameterKind : int32_t { Choice = 0, Continuous = 1, Companion = 2 };

// The record member a parameter reads and writes. `unit` is the envelope or
// LFO number, the destination (DestinationId) or the MIDI controller number;
// `slot` the modulation slot.
enum class FieldMember : uint8_t {
    Attack, AttackMidi, Decay, DecayMidi, Sustain, SustainMidi, Release, ReleaseMidi,
    Speed, SpeedMidi, FadeIn, FadeInMidi, Waveform, Mode,
    Amount, AmountMidi, Source,
    Portamento, PortamentoMidi, Detune, DetuneMidi,
    PanChorusMix, PanChorusMixMidi, VortanPhazorMix, VortanPhazorMixMidi,
    ChorusDepth, ChorusDepthMidi, ChorusSpeed, ChorusSpeedMidi,
    Transpose, BendRange, KeyboardMode, Mangler, MidiController,
};

struct FieldRef {
    FieldMember member;
    int8_t unit;
    int8_t slot;
};

struct ParameterRow {
    int32_t index;
    const char* longName;
    const char* shortName;
    ParameterKind kind;
    int32_t maxChoice;  // Choice only; companions run 0..kMidiDepthMax
    int32_t master;     // Companion: the continuous parameter it belongs to; others -1
    FieldRef field;
};

// Rows in index order: kParameterTable[i].index == i (Param::Index names them).
extern const std::array<ParameterRow, kParameterCount> kParameterTable;

// The source parameter of the modulation slot whose amount is parameter
// index; -1 when index is not a slot amount.
int32_t slotSourceParameter(int32_t index);

// The order in which the descriptors are created and linked; every walk of
// the parameter list visits them in this order.
extern const std::array<int32_t, kParameterCount> kCreationOrder;

// The order in which a program's values are applied (every index once).
extern const std::array<int32_t, kParameterCount> kApplyOrder;

}  // namespace vortan
