// The parameter table's rows and the orders in which parameters are walked.
#include "core/ParameterTable.h"

namespace vortan {

namespace {
using M = FieldMember;
namespace P = Param;
// Destination rows put this value in the unit place of their field reference, where the envelope
// and LFO rows write a plain 0 or 1, so the enum id has to become a small integer first. It must
// be constexpr because the table calling it is a compile-time constant. The cast checks no range:
// an id above 127 would not keep its value in an int8_t, and two destinations could then no longer
// be told apart by unit.
constexpr int8_t D(DestinationId id) { return static_cast<int8_t>(id); }

// clang-format off
constexpr std::array<ParameterRow, kParameterCount> kRows = {{
    {P::Env1Attack, "Env 1 Attack", "Env 1 Attack", ParameterKind::Continuous, 0, -1, {M::Attack, 0, 0}},
    {P::Env1Decay, "Env 1 Decay", "Env 1 Decay", ParameterKind::Continuous, 0, -1, {M::Decay, 0, 0}},
    {P::Env1Sustain, "Env 1 Sustain", "Env 1 Sustain", ParameterKind::Continuous, 0, -1, {M::Sustain, 0, 0}},
    {P::Env1Release, "Env 1 Release", "Env 1 Release", ParameterKind::Continuous, 0, -1, {M::Release, 0, 0}},
    {P::Env1AttackMidi, "Env 1 Attack MIDI", "Env 1 Attack MIDI", ParameterKind::Companion, 0, P::Env1Attack, {M::AttackMidi, 0, 0}},
    {P::Env1DecayMidi, "Env 1 Decay MIDI", "Env 1 Decay MIDI", ParameterKind::Companion, 0, P::Env1Decay, {M::DecayMidi, 0, 0}},
    {P::Env1SustainMidi, "Env 1 Sustain MIDI", "Env 1 Sustain MIDI", ParameterKind::Companion, 0, P::Env1Sustain, {M::SustainMidi, 0, 0}},
    {P::Env1ReleaseMidi, "Env 1 Release MIDI", "Env 1 Release MIDI", ParameterKind::Companion, 0, P::Env1Release, {M::ReleaseMidi, 0, 0}},
    {P::Env2Attack, "Env 2 Attack", "Env 2 Attack", ParameterKind::Continuous, 0, -1, {M::Attack, 1, 0}},
    {P::Env2Decay, "Env 2 Decay", "Env 2 Decay", ParameterKind::Continuous, 0, -1, {M::Decay, 1, 0}},
    {P::Env2Sustain, "Env 2 Sustain", "Env 2 Sustain", ParameterKind::Continuous, 0, -1, {M::Sustain, 1, 0}},
    {P::Env2Release, "Env 2 Release", "Env 2 Release", ParameterKind::Continuous, 0, -1, {M::Release, 1, 0}},
    {P::Env2AttackMidi, "Env 2 Attack MIDI", "Env 2 Attack MIDI", ParameterKind::Companion, 0, P::Env2Attack, {M::AttackMidi, 1, 0}},
    {P::Env2DecayMidi, "Env 2 Decay MIDI", "Env 2 Decay MIDI", ParameterKind::Companion, 0, P::Env2Decay, {M::DecayMidi, 1, 0}},
    {P::Env2SustainMidi, "Env 2 Sustain MIDI", "Env 2 Sustain MIDI", ParameterKind::Companion, 0, P::Env2Sustain, {M::SustainMidi, 1, 0}},
    {P::Env2ReleaseMidi, "Env 2 Release MIDI", "Env 2 Release MIDI", ParameterKind::Companion, 0, P::Env2Release, {M::ReleaseMidi, 1, 0}},
    {P::Lfo1Speed, "LFO 1 Speed", "LFO 1 Speed", ParameterKind::Continuous, 0, -1, {M::Speed, 0, 0}},
    {P::Lfo1FadeIn, "LFO 1 Fade in", "LFO 1 Fade", ParameterKind::Continuous, 0, -1, {M::FadeIn, 0, 0}},
    {P::Lfo1SpeedMidi, "LFO 1 Speed MIDI", "LFO 1 Speed MIDI", ParameterKind::Companion, 0, P::Lfo1Speed, {M::SpeedMidi, 0, 0}},
    {P::Lfo1FadeInMidi, "LFO 1 Fade In MIDI", "LFO 1 Fade MIDI", ParameterKind::Companion, 0, P::Lfo1FadeIn, {M::FadeInMidi, 0, 0}},
    {P::Lfo1Waveform, "LFO 1 Waveform", "LFO 1 Waveform", ParameterKind::Choice, 4, -1, {M::Waveform, 0, 0}},
    {P::Lfo1Mode, "LFO 1 Mode", "LFO 1 Mode", ParameterKind::Choice, 3, -1, {M::Mode, 0, 0}},
    {P::Lfo2Speed, "LFO 2 Speed", "LFO 2 Speed", ParameterKind::Continuous, 0, -1, {M::Speed, 1, 0}},
    {P::Lfo2FadeIn, "LFO 2 Fade in", "LFO 2 Fade", ParameterKind::Continuous, 0, -1, {M::FadeIn, 1, 0}},
    {P::Lfo2SpeedMidi, "LFO 2 Speed MIDI", "LFO 2 Speed MIDI", ParameterKind::Companion, 0, P::Lfo2Speed, {M::SpeedMidi, 1, 0}},
    {P::Lfo2FadeInMidi, "LFO 2 Fade in MIDI", "LFO 2 Fade MIDI", ParameterKind::Companion, 0, P::Lfo2FadeIn, {M::FadeInMidi, 1, 0}},
    {P::Lfo2Waveform, "LFO 2 Waveform", "LFO 2 Waveform", ParameterKind::Choice, 4, -1, {M::Waveform, 1, 0}},
    {P::Lfo2Mode, "LFO 2 Mode", "LFO 2 Mode", ParameterKind::Choice, 3, -1, {M::Mode, 1, 0}},
    {P::Vortan1Pitch1, "Vortan 1 Pitch 1st", "Vort 1 Pitch 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Pitch), 0}},
    {P::Vortan1Pitch1Midi, "Vortan 1 Pitch 1st MIDI", "Vort 1 Pitch 1 MIDI", ParameterKind::Companion, 0, P::Vortan1Pitch1, {M::AmountMidi, D(DestinationId::Vortan1Pitch), 0}},
    {P::Vortan1Pitch1Source, "Vortan 1 Pitch 1st Src", "Vort 1 Pitch 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Pitch), 0}},
    {P::Vortan1Pitch2, "Vortan 1 Pitch 2nd", "Vort 1 Pitch 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Pitch), 1}},
    {P::Vortan1Pitch2Midi, "Vortan 1 Pitch 2nd MIDI", "Vort 1 Pitch 2 MIDI", ParameterKind::Companion, 0, P::Vortan1Pitch2, {M::AmountMidi, D(DestinationId::Vortan1Pitch), 1}},
    {P::Vortan1Pitch2Source, "Vortan 1 Pitch 2nd Src", "Vort 1 Pitch 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Pitch), 1}},
    {P::Vortan1Pitch3, "Vortan 1 Pitch 3rd", "Vort 1 Pitch 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Pitch), 2}},
    {P::Vortan1Pitch3Midi, "Vortan 1 Pitch 3rd MIDI", "Vort 1 Pitch 3 MIDI", ParameterKind::Companion, 0, P::Vortan1Pitch3, {M::AmountMidi, D(DestinationId::Vortan1Pitch), 2}},
    {P::Vortan1Pitch3Source, "Vortan 1 Pitch 3rd Src", "Vort 1 Pitch 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Pitch), 2}},
    {P::Vortan1Spectrum1, "Vortan 1 Spectrum 1st", "Vort 1 Spect 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Spectrum), 0}},
    {P::Vortan1Spectrum1Midi, "Vortan 1 Spectrum 1st MIDI", "Vort 1 Spect 1 MIDI", ParameterKind::Companion, 0, P::Vortan1Spectrum1, {M::AmountMidi, D(DestinationId::Vortan1Spectrum), 0}},
    {P::Vortan1Spectrum1Source, "Vortan 1 Spectrum 1st Src", "Vort 1 Spect 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Spectrum), 0}},
    {P::Vortan1Spectrum2, "Vortan 1 Spectrum 2nd", "Vort 1 Spect 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Spectrum), 1}},
    {P::Vortan1Spectrum2Midi, "Vortan 1 Spectrum 2nd MIDI", "Vort 1 Spect 2 MIDI", ParameterKind::Companion, 0, P::Vortan1Spectrum2, {M::AmountMidi, D(DestinationId::Vortan1Spectrum), 1}},
    {P::Vortan1Spectrum2Source, "Vortan 1 Spectrum 2nd Src", "Vort 1 Spect 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Spectrum), 1}},
    {P::Vortan1Spectrum3, "Vortan 1 Spectrum 3rd", "Vort 1 Spect 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Spectrum), 2}},
    {P::Vortan1Spectrum3Midi, "Vortan 1 Spectrum 3rd MIDI", "Vort 1 Spect 3 MIDI", ParameterKind::Companion, 0, P::Vortan1Spectrum3, {M::AmountMidi, D(DestinationId::Vortan1Spectrum), 2}},
    {P::Vortan1Spectrum3Source, "Vortan 1 Spectrum 3rd Src", "Vort 1 Spect 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Spectrum), 2}},
    {P::Vortan1Amplitude1, "Vortan 1 Amplitude 1st", "Vort 1 Ampl 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Amplitude), 0}},
    {P::Vortan1Amplitude1Midi, "Vortan 1 Amplitude 1st MIDI", "Vort 1 Ampl 1 MIDI", ParameterKind::Companion, 0, P::Vortan1Amplitude1, {M::AmountMidi, D(DestinationId::Vortan1Amplitude), 0}},
    {P::Vortan1Amplitude1Source, "Vortan 1 Amplitude 1st Src", "Vort 1 Ampl 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Amplitude), 0}},
    {P::Vortan1Amplitude2, "Vortan 1 Amplitude 2nd", "Vort 1 Ampl 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Amplitude), 1}},
    {P::Vortan1Amplitude2Midi, "Vortan 1 Amplitude 2nd MIDI", "Vort 1 Ampl 2 MIDI", ParameterKind::Companion, 0, P::Vortan1Amplitude2, {M::AmountMidi, D(DestinationId::Vortan1Amplitude), 1}},
    {P::Vortan1Amplitude2Source, "Vortan 1 Amplitude 2nd Src", "Vort 1 Ampl 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Amplitude), 1}},
    {P::Vortan1Amplitude3, "Vortan 1 Amplitude 3rd", "Vort 1 Ampl 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan1Amplitude), 2}},
    {P::Vortan1Amplitude3Midi, "Vortan 1 Amplitude 3rd MIDI", "Vort 1 Ampl 3 MIDI", ParameterKind::Companion, 0, P::Vortan1Amplitude3, {M::AmountMidi, D(DestinationId::Vortan1Amplitude), 2}},
    {P::Vortan1Amplitude3Source, "Vortan 1 Amplitude 3rd Src", "Vort 1 Ampl 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan1Amplitude), 2}},
    {P::FormantPitch1, "Formant Pitch 1st", "Fmt Pitch 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantPitch), 0}},
    {P::FormantPitch1Midi, "Formant Pitch 1st MIDI", "Fmt Pitch 1 MIDI", ParameterKind::Companion, 0, P::FormantPitch1, {M::AmountMidi, D(DestinationId::FormantPitch), 0}},
    {P::FormantPitch1Source, "Formant Pitch 1st Src", "Fmt Pitch 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantPitch), 0}},
    {P::FormantPitch2, "Formant Pitch 2nd", "Fmt Pitch 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantPitch), 1}},
    {P::FormantPitch2Midi, "Formant Pitch 2nd MIDI", "Fmt Pitch 2 MIDI", ParameterKind::Companion, 0, P::FormantPitch2, {M::AmountMidi, D(DestinationId::FormantPitch), 1}},
    {P::FormantPitch2Source, "Formant Pitch 2nd Src", "Fmt Pitch 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantPitch), 1}},
    {P::FormantPitch3, "Formant Pitch 3rd", "Fmt Pitch 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantPitch), 2}},
    {P::FormantPitch3Midi, "Formant Pitch 3rd MIDI", "Fmt Pitch 3 MIDI", ParameterKind::Companion, 0, P::FormantPitch3, {M::AmountMidi, D(DestinationId::FormantPitch), 2}},
    {P::FormantPitch3Source, "Formant Pitch 3rd Src", "Fmt Pitch 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantPitch), 2}},
    {P::FormantAmplitude1, "Formant Amplitude 1st", "Fmt Ampl 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantAmplitude), 0}},
    {P::FormantAmplitude1Midi, "Formant Amplitude 1st MIDI", "Fmt Ampl 1 MIDI", ParameterKind::Companion, 0, P::FormantAmplitude1, {M::AmountMidi, D(DestinationId::FormantAmplitude), 0}},
    {P::FormantAmplitude1Source, "Formant Amplitude 1st Src", "Fmt Ampl 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantAmplitude), 0}},
    {P::FormantAmplitude2, "Formant Amplitude 2nd", "Fmt Ampl 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantAmplitude), 1}},
    {P::FormantAmplitude2Midi, "Formant Amplitude 2nd MIDI", "Fmt Ampl 2 MIDI", ParameterKind::Companion, 0, P::FormantAmplitude2, {M::AmountMidi, D(DestinationId::FormantAmplitude), 1}},
    {P::FormantAmplitude2Source, "Formant Amplitude 2nd Src", "Fmt Ampl 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantAmplitude), 1}},
    {P::FormantAmplitude3, "Formant Amplitude 3rd", "Fmt Ampl 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::FormantAmplitude), 2}},
    {P::FormantAmplitude3Midi, "Formant Amplitude 3rd MIDI", "Fmt Ampl 3 MIDI", ParameterKind::Companion, 0, P::FormantAmplitude3, {M::AmountMidi, D(DestinationId::FormantAmplitude), 2}},
    {P::FormantAmplitude3Source, "Formant Amplitude 3rd Src", "Fmt Ampl 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::FormantAmplitude), 2}},
    {P::Vortan2Pitch1, "Vortan 2 Pitch 1st", "Vort 2 Pitch 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Pitch), 0}},
    {P::Vortan2Pitch1Midi, "Vortan 2 Pitch 1st MIDI", "Vort 2 Pitch 1 MIDI", ParameterKind::Companion, 0, P::Vortan2Pitch1, {M::AmountMidi, D(DestinationId::Vortan2Pitch), 0}},
    {P::Vortan2Pitch1Source, "Vortan 2 Pitch 1st Src", "Vort 2 Pitch 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Pitch), 0}},
    {P::Vortan2Pitch2, "Vortan 2 Pitch 2nd", "Vort 2 Pitch 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Pitch), 1}},
    {P::Vortan2Pitch2Midi, "Vortan 2 Pitch 2nd MIDI", "Vort 2 Pitch 2 MIDI", ParameterKind::Companion, 0, P::Vortan2Pitch2, {M::AmountMidi, D(DestinationId::Vortan2Pitch), 1}},
    {P::Vortan2Pitch2Source, "Vortan 2 Pitch 2nd Src", "Vort 2 Pitch 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Pitch), 1}},
    {P::Vortan2Pitch3, "Vortan 2 Pitch 3rd", "Vort 2 Pitch 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Pitch), 2}},
    {P::Vortan2Pitch3Midi, "Vortan 2 Pitch 3rd MIDI", "Vort 2 Pitch 3 MIDI", ParameterKind::Companion, 0, P::Vortan2Pitch3, {M::AmountMidi, D(DestinationId::Vortan2Pitch), 2}},
    {P::Vortan2Pitch3Source, "Vortan 2 Pitch 3rd Src", "Vort 2 Pitch 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Pitch), 2}},
    {P::Vortan2Spectrum1, "Vortan 2 Spectrum 1st", "Vort 2 Spect 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Spectrum), 0}},
    {P::Vortan2Spectrum1Midi, "Vortan 2 Spectrum 1st MIDI", "Vort 2 Spect 1 MIDI", ParameterKind::Companion, 0, P::Vortan2Spectrum1, {M::AmountMidi, D(DestinationId::Vortan2Spectrum), 0}},
    {P::Vortan2Spectrum1Source, "Vortan 2 Spectrum 1st Src", "Vort 2 Spect 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Spectrum), 0}},
    {P::Vortan2Spectrum2, "Vortan 2 Spectrum 2nd", "Vort 2 Spect 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Spectrum), 1}},
    {P::Vortan2Spectrum2Midi, "Vortan 2 Spectrum 2nd MIDI", "Vort 2 Spect 2 MIDI", ParameterKind::Companion, 0, P::Vortan2Spectrum2, {M::AmountMidi, D(DestinationId::Vortan2Spectrum), 1}},
    {P::Vortan2Spectrum2Source, "Vortan 2 Spectrum 2nd Src", "Vort 2 Spect 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Spectrum), 1}},
    {P::Vortan2Spectrum3, "Vortan 2 Spectrum 3rd", "Vort 2 Spect 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Spectrum), 2}},
    {P::Vortan2Spectrum3Midi, "Vortan 2 Spectrum 3rd MIDI", "Vort 2 Spect 3 MIDI", ParameterKind::Companion, 0, P::Vortan2Spectrum3, {M::AmountMidi, D(DestinationId::Vortan2Spectrum), 2}},
    {P::Vortan2Spectrum3Source, "Vortan 2 Spectrum 3rd Src", "Vort 2 Spect 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Spectrum), 2}},
    {P::Vortan2Amplitude1, "Vortan 2 Amplitude 1st", "Vort 2 Ampl 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Amplitude), 0}},
    {P::Vortan2Amplitude1Midi, "Vortan 2 Amplitude 1st MIDI", "Vort 2 Ampl 1 MIDI", ParameterKind::Companion, 0, P::Vortan2Amplitude1, {M::AmountMidi, D(DestinationId::Vortan2Amplitude), 0}},
    {P::Vortan2Amplitude1Source, "Vortan 2 Amplitude 1st Src", "Vort 2 Ampl 1 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Amplitude), 0}},
    {P::Vortan2Amplitude2, "Vortan 2 Amplitude 2nd", "Vort 2 Ampl 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Amplitude), 1}},
    {P::Vortan2Amplitude2Midi, "Vortan 2 Amplitude 2nd MIDI", "Vort 2 Ampl 2 MIDI", ParameterKind::Companion, 0, P::Vortan2Amplitude2, {M::AmountMidi, D(DestinationId::Vortan2Amplitude), 1}},
    {P::Vortan2Amplitude2Source, "Vortan 2 Amplitude 2nd Src", "Vort 2 Ampl 2 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Amplitude), 1}},
    {P::Vortan2Amplitude3, "Vortan 2 Amplitude 3rd", "Vort 2 Ampl 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Vortan2Amplitude), 2}},
    {P::Vortan2Amplitude3Midi, "Vortan 2 Amplitude 3rd MIDI", "Vort 2 Ampl 3 MIDI", ParameterKind::Companion, 0, P::Vortan2Amplitude3, {M::AmountMidi, D(DestinationId::Vortan2Amplitude), 2}},
    {P::Vortan2Amplitude3Source, "Vortan 2 Amplitude 3rd Src", "Vort 2 Ampl 3 S", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Vortan2Amplitude), 2}},
    {P::PhazorPitch1, "Phazor Pitch 1st", "Phaz Pitch 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorPitch), 0}},
    {P::PhazorPitch1Midi, "Phazor Pitch 1st MIDI", "Phaz Pitch 1 MIDI", ParameterKind::Companion, 0, P::PhazorPitch1, {M::AmountMidi, D(DestinationId::PhazorPitch), 0}},
    {P::PhazorPitch1Source, "Phazor Pitch 1st Src", "Phaz Pitch 1 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorPitch), 0}},
    {P::PhazorPitch2, "Phazor Pitch 2nd", "Phaz Pitch 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorPitch), 1}},
    {P::PhazorPitch2Midi, "Phazor Pitch 2nd MIDI", "Phaz Pitch 2 MIDI", ParameterKind::Companion, 0, P::PhazorPitch2, {M::AmountMidi, D(DestinationId::PhazorPitch), 1}},
    {P::PhazorPitch2Source, "Phazor Pitch 2nd Src", "Phaz Pitch 2 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorPitch), 1}},
    {P::PhazorPitch3, "Phazor Pitch 3rd", "Phaz Pitch 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorPitch), 2}},
    {P::PhazorPitch3Midi, "Phazor Pitch 3rd MIDI", "Phaz Pitch 3 MIDI", ParameterKind::Companion, 0, P::PhazorPitch3, {M::AmountMidi, D(DestinationId::PhazorPitch), 2}},
    {P::PhazorPitch3Source, "Phazor Pitch 3rd Src", "Phaz Pitch 3 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorPitch), 2}},
    {P::PhazorFeedback1, "Phazor f/b 1st", "Phaz f/b 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorFeedback), 0}},
    {P::PhazorFeedback1Midi, "Phazor f/b 1st MIDI", "Phaz f/b 1 MIDI", ParameterKind::Companion, 0, P::PhazorFeedback1, {M::AmountMidi, D(DestinationId::PhazorFeedback), 0}},
    {P::PhazorFeedback1Source, "Phazor f/b 1st Src", "Phaz f/b 1 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorFeedback), 0}},
    {P::PhazorFeedback2, "Phazor f/b 2nd", "Phaz f/b 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorFeedback), 1}},
    {P::PhazorFeedback2Midi, "Phazor f/b 2nd MIDI", "Phaz f/b 2 MIDI", ParameterKind::Companion, 0, P::PhazorFeedback2, {M::AmountMidi, D(DestinationId::PhazorFeedback), 1}},
    {P::PhazorFeedback2Source, "Phazor f/b 2nd Src", "Phaz f/b 2 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorFeedback), 1}},
    {P::PhazorFeedback3, "Phazor f/b 3rd", "Phaz f/b 3", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::PhazorFeedback), 2}},
    {P::PhazorFeedback3Midi, "Phazor f/b 3rd MIDI", "Phaz f/b 3 MIDI", ParameterKind::Companion, 0, P::PhazorFeedback3, {M::AmountMidi, D(DestinationId::PhazorFeedback), 2}},
    {P::PhazorFeedback3Source, "Phazor f/b 3rd Src", "Phaz f/b 3 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::PhazorFeedback), 2}},
    {P::Panner1, "Panner 1st", "Panner 1", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Panner), 0}},
    {P::Panner1Midi, "Panner 1st MIDI", "Panner 1 MIDI", ParameterKind::Companion, 0, P::Panner1, {M::AmountMidi, D(DestinationId::Panner), 0}},
    {P::Panner1Source, "Panner 1st Src", "Panner 1 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Panner), 0}},
    {P::Panner2, "Panner 2nd", "Panner 2", ParameterKind::Continuous, 0, -1, {M::Amount, D(DestinationId::Panner), 1}},
    {P::Panner2Midi, "Panner 2nd MIDI", "Panner 2 MIDI", ParameterKind::Companion, 0, P::Panner2, {M::AmountMidi, D(DestinationId::Panner), 1}},
    {P::Panner2Source, "Panner 2nd Src", "Panner 2 Src", ParameterKind::Choice, 7, -1, {M::Source, D(DestinationId::Panner), 1}},
    {P::Portamento, "Portamento", "Portamento", ParameterKind::Continuous, 0, -1, {M::Portamento, 0, 0}},
    {P::PortamentoMidi, "Portamento MIDI", "Porta MIDI", ParameterKind::Companion, 0, P::Portamento, {M::PortamentoMidi, 0, 0}},
    {P::Detune, "Detune", "Detune", ParameterKind::Continuous, 0, -1, {M::Detune, 0, 0}},
    {P::DetuneMidi, "Detune MIDI", "Detune MIDI", ParameterKind::Companion, 0, P::Detune, {M::DetuneMidi, 0, 0}},
    {P::PanChorusMix, "Pan / Chorus Mix", "Pan/chr Mix", ParameterKind::Continuous, 0, -1, {M::PanChorusMix, 0, 0}},
    {P::PanChorusMixMidi, "Pan / Chorus Mix MIDI", "Pan/chr Mix MIDI", ParameterKind::Companion, 0, P::PanChorusMix, {M::PanChorusMixMidi, 0, 0}},
    {P::VortanPhazorMix, "Vortan Phazor Mix", "Vrt/phz Mix", ParameterKind::Continuous, 0, -1, {M::VortanPhazorMix, 0, 0}},
    {P::VortanPhazorMixMidi, "Vortan Phazor Mix MIDI", "Vrt/phz Mix MIDI", ParameterKind::Companion, 0, P::VortanPhazorMix, {M::VortanPhazorMixMidi, 0, 0}},
    {P::ChorusDepth, "Chorus Depth", "Chrs Dpth", ParameterKind::Continuous, 0, -1, {M::ChorusDepth, 0, 0}},
    {P::ChorusDepthMidi, "Chorus Depth MIDI", "Chrs Dpth MIDI", ParameterKind::Companion, 0, P::ChorusDepth, {M::ChorusDepthMidi, 0, 0}},
    {P::ChorusSpeed, "Chorus Speed", "Chrs Spd", ParameterKind::Continuous, 0, -1, {M::ChorusSpeed, 0, 0}},
    {P::ChorusSpeedMidi, "Chorus Speed MIDI", "Chrs Spd MIDI", ParameterKind::Companion, 0, P::ChorusSpeed, {M::ChorusSpeedMidi, 0, 0}},
    {P::Transpose, "Transpose", "Transpose", ParameterKind::Choice, 48, -1, {M::Transpose, 0, 0}},
    {P::BendRange, "Bend Range", "Bend Range", ParameterKind::Choice, 12, -1, {M::BendRange, 0, 0}},
    {P::KeyboardMode, "Keyboard Mode", "Keyboard Mode", ParameterKind::Choice, 3, -1, {M::KeyboardMode, 0, 0}},
    {P::SpectralMangler, "Spectral Mangler", "Mangler", ParameterKind::Choice, 20, -1, {M::Mangler, 0, 0}},
    {P::MidiController1, "MIDI Controller 1", "MIDI Cont 1", ParameterKind::Choice, 127, -1, {M::MidiController, 0, 0}},
    {P::MidiController2, "MIDI Controller 2", "MIDI Cont 2", ParameterKind::Choice, 127, -1, {M::MidiController, 1, 0}},
    {P::MidiController3, "MIDI Controller 3", "MIDI Cont 3", ParameterKind::Choice, 127, -1, {M::MidiController, 2, 0}},
    {P::MidiController4, "MIDI Controller 4", "MIDI Cont 4", ParameterKind::Choice, 127, -1, {M::MidiController, 3, 0}},
}};
// clang-format on

constexpr bool rowsInIndexOrder() {
    // Compares each row's position with the index written in its first column. The rows are laid
    // out by hand, so a row that is inserted, dropped or swapped shows up here. With the rows of
    // Env1Attack (0) and Env1Decay (1) exchanged, position 0 would hold index 1 and the loop would
    // stop at once. A row dropped in the middle moves the later ones up by one, and the first row
    // after the gap fails.
    for (int32_t i = 0; i < kParameterCount; ++i)
        if (kRows[i].index != i) return false;
    // Getting here means position and index agree for all 144 rows, so no index is missing or used
    // twice. A row can then be fetched by subscript with the parameter index, with no search.
    return true;
}
// Evaluated while compiling, so a misplaced row stops the build and costs nothing at run time. The
// code below relies on it: findSlotSources files its answer under the row position i but stores
// row.index as the answer, and slotSourceParameter subscripts with a parameter index. It also ties
// MidiController1 to MidiController4 to 140 through 143, the numbers that MIDI learning reaches as
// 140 + slot - 1 for slots 1 to 4. A new parameter therefore needs its row at the position its
// constant gives.
static_assert(rowsInIndexOrder(), "row i of the parameter table must be parameter i");

// For each slot amount, the row of the source of the same destination and slot.
constexpr std::array<int32_t, kParameterCount> findSlotSources() {
    // The braces set the elements to zero, because a constexpr function under the language rules
    // before C++20 may not declare an uninitialised variable. Zero is no usable "none" here, since
    // 0 is the index of Env1Attack, so the loop overwrites each element with -1 or a real source
    // index.
    std::array<int32_t, kParameterCount> sources{};
    // One pass over the table, with a second full pass for each amount found. There are 32
    // amounts, three for each of ten destinations and two for the panner, so about 32 * 144 = 4608
    // rows are compared. That work is done by the compiler, which is why a plain search is good
    // enough and no sorted or hashed lookup is needed.
    for (int32_t i = 0; i < kParameterCount; ++i) {
        // Written before the test that may skip the rest of the body, so that rows of other kinds
        // end up with -1 too. An amount whose search finds nothing also keeps -1, and
        // everyAmountHasItsSource looks for exactly that case.
        sources[i] = -1;
        // The field reference says what the parameter stands for: the member, the unit (here a
        // destination) and the slot within it, counted from 0. The variable is named for the case
        // that matters, but at this point it can still be the field of any row; the next line
        // sorts out the others.
        const FieldRef amount = kRows[i].field;
        // Unit and slot mean something only together with the member. Env1Attack, for example, has
        // unit 0 and slot 0, where 0 is the first envelope and not a destination, so without this
        // test such a row could be paired with a source it has nothing to do with. AmountMidi and
        // Source rows leave here as well: the table answers for the amount itself, not for its
        // MIDI depth or for the source.
        if (amount.member != M::Amount) continue;
        // The partner is found by what it refers to and not by its distance from the amount, so
        // the pairing does not depend on the rows of a slot standing together. Traced: row 28,
        // Vortan1Pitch1, has destination Vortan1Pitch and slot 0, and the Source row with the same
        // pair is 30, so sources[28] becomes 30; in the same way sources[31] becomes 33 and
        // sources[121] becomes 123. The loop does not stop at a match, so a later one would
        // replace an earlier one; the table holds one Source row for each pair, which leaves
        // nothing to replace.
        for (const ParameterRow& row : kRows)
            if (row.field.member == M::Source && row.field.unit == amount.unit && row.field.slot == amount.slot)
                sources[i] = row.index;
    }
    // With the present rows, 32 entries hold the index of a Source row and the other 112 hold -1.
    return sources;
}
// Declaring the result constexpr forces the search to run in the compiler and lets the
// static_assert below read it. It also means the values are in place before any code runs, so a
// lookup made while other global objects are being constructed already sees them. The array is
// private to this translation unit; slotSourceParameter is the way in from outside.
constexpr std::array<int32_t, kParameterCount> kSlotSources = findSlotSources();

// Confirms the result of the search and not the rows themselves, so it covers both a mistake in a
// row's field reference and a change to findSlotSources that breaks the pairing. It must stay
// below kSlotSources, because it reads that constant.
constexpr bool everyAmountHasItsSource() {
    // Both sides are true-or-false answers, so "differs" catches two cases at once: an amount that
    // has no source, and a row that is not an amount but was given one. The comparison is >= 0 and
    // not > 0 because 0 is a valid parameter index. Row 28 passes as true and true (its entry is
    // 30), and row 29, its MIDI depth, passes as false and false (its entry is -1).
    for (int32_t i = 0; i < kParameterCount; ++i)
        if ((kRows[i].field.member == M::Amount) != (kSlotSources[i] >= 0)) return false;
    // From here on, an entry of -1 can be read as "this parameter is not a slot amount", since an
    // amount with a missing source has been ruled out.
    return true;
}
// An amount is shown according to its source, which is also why kApplyOrder places the source
// ahead of it, so an unpaired amount must not get past the build. If the Panner2Source row were
// given slot 0 in place of 1, the search for Panner2 (121) would find no partner, its entry would
// stay -1 and compilation would stop here. Adding a slot or a destination therefore means adding
// its Amount and Source rows together, with the same unit and slot.
static_assert(everyAmountHasItsSource(), "every slot amount needs the source of its slot");

}  // namespace

// The table the rest of the program reads, a copy of kRows; the rows are kept as a constexpr array
// above so that the checks can run on them, and what they prove holds for the copy too. Subscript
// it with a parameter index. Choice rows have a number other than 0 after the kind, while
// Continuous and Companion rows have 0 there. Companion rows then name the parameter they
// accompany, and the others have -1. The two order arrays below hold indexes into this table, so
// walking it in one of those orders takes one more lookup per step.
const std::array<ParameterRow, kParameterCount> kParameterTable = kRows;

// The range test comes first, and && and ?: evaluate the subscript only when it passed, so
// negative numbers and numbers from 144 up never reach the array. Such an index gives the same -1
// as a parameter that is not a slot amount, so callers have one value to test before they use the
// result as an index. For example, 28 (Vortan1Pitch1) gives 30, while 29 (its MIDI depth), 30 (the
// source itself), -1 and 144 all give -1. It only reads constant data, so it can be called from
// any thread.
int32_t slotSourceParameter(int32_t index) { return index >= 0 && index < kParameterCount ? kSlotSources[index] : -1; }

// clang-format off
const std::array<int32_t, kParameterCount> kCreationOrder = {
    P::Env1Attack, P::Env1AttackMidi, P::Env1Decay, P::Env1DecayMidi, P::Env1Sustain, P::Env1SustainMidi,
    P::Env1Release, P::Env1ReleaseMidi, P::Env2Attack, P::Env2AttackMidi, P::Env2Decay, P::Env2DecayMidi,
    P::Env2Sustain, P::Env2SustainMidi, P::Env2Release, P::Env2ReleaseMidi, P::Lfo1Speed, P::Lfo1SpeedMidi,
    P::Lfo1FadeIn, P::Lfo1FadeInMidi, P::Lfo1Waveform, P::Lfo1Mode, P::Lfo2Speed, P::Lfo2SpeedMidi,
    P::Lfo2FadeIn, P::Lfo2FadeInMidi, P::Lfo2Waveform, P::Lfo2Mode, P::Vortan1Pitch1, P::Vortan1Pitch1Midi,
    P::Vortan1Pitch1Source, P::Vortan1Pitch2, P::Vortan1Pitch2Midi, P::Vortan1Pitch2Source, P::Vortan1Pitch3,
    P::Vortan1Pitch3Midi, P::Vortan1Pitch3Source, P::Vortan1Spectrum1, P::Vortan1Spectrum1Midi,
    P::Vortan1Spectrum1Source, P::Vortan1Spectrum2, P::Vortan1Spectrum2Midi, P::Vortan1Spectrum2Source,
    P::Vortan1Spectrum3, P::Vortan1Spectrum3Midi, P::Vortan1Spectrum3Source, P::Vortan1Amplitude1,
    P::Vortan1Amplitude1Midi, P::Vortan1Amplitude1Source, P::Vortan1Amplitude2, P::Vortan1Amplitude2Midi,
    P::Vortan1Amplitude2Source, P::Vortan1Amplitude3, P::Vortan1Amplitude3Midi, P::Vortan1Amplitude3Source,
    P::FormantPitch1, P::FormantPitch1Midi, P::FormantPitch1Source, P::FormantPitch2, P::FormantPitch2Midi,
    P::FormantPitch2Source, P::FormantPitch3, P::FormantPitch3Midi, P::FormantPitch3Source,
    P::FormantAmplitude1, P::FormantAmplitude1Midi, P::FormantAmplitude1Source, P::FormantAmplitude2,
    P::FormantAmplitude2Midi, P::FormantAmplitude2Source, P::FormantAmplitude3, P::FormantAmplitude3Midi,
    P::FormantAmplitude3Source, P::Vortan2Pitch1, P::Vortan2Pitch1Midi, P::Vortan2Pitch1Source,
    P::Vortan2Pitch2, P::Vortan2Pitch2Midi, P::Vortan2Pitch2Source, P::Vortan2Pitch3, P::Vortan2Pitch3Midi,
    P::Vortan2Pitch3Source, P::Vortan2Spectrum1, P::Vortan2Spectrum1Midi, P::Vortan2Spectrum1Source,
    P::Vortan2Spectrum2, P::Vortan2Spectrum2Midi, P::Vortan2Spectrum2Source, P::Vortan2Spectrum3,
    P::Vortan2Spectrum3Midi, P::Vortan2Spectrum3Source, P::Vortan2Amplitude1, P::Vortan2Amplitude1Midi,
    P::Vortan2Amplitude1Source, P::Vortan2Amplitude2, P::Vortan2Amplitude2Midi, P::Vortan2Amplitude2Source,
    P::Vortan2Amplitude3, P::Vortan2Amplitude3Midi, P::Vortan2Amplitude3Source, P::PhazorPitch1,
    P::PhazorPitch1Midi, P::PhazorPitch1Source, P::PhazorPitch2, P::PhazorPitch2Midi, P::PhazorPitch2Source,
    P::PhazorPitch3, P::PhazorPitch3Midi, P::PhazorPitch3Source, P::PhazorFeedback1, P::PhazorFeedback1Midi,
    P::PhazorFeedback1Source, P::PhazorFeedback2, P::PhazorFeedback2Midi, P::PhazorFeedback2Source,
    P::PhazorFeedback3, P::PhazorFeedback3Midi, P::PhazorFeedback3Source, P::Panner1, P::Panner1Midi,
    P::Panner1Source, P::Panner2, P::Panner2Midi, P::Panner2Source, P::Portamento, P::PortamentoMidi,
    P::Detune, P::DetuneMidi, P::ChorusDepth, P::ChorusDepthMidi, P::ChorusSpeed, P::ChorusSpeedMidi,
    P::PanChorusMix, P::PanChorusMixMidi, P::VortanPhazorMix, P::VortanPhazorMixMidi, P::Transpose,
    P::BendRange, P::KeyboardMode, P::SpectralMangler, P::MidiController1, P::MidiController2,
    P::MidiController3, P::MidiController4
};

// Each modulation slot is applied as source, amount, then the amount's MIDI
// depth: the amount's text depends on the source.
const std::array<int32_t, kParameterCount> kApplyOrder = {
    P::Env1Attack, P::Env1Decay, P::Env1Sustain, P::Env1Release, P::Env1AttackMidi, P::Env1DecayMidi,
    P::Env1SustainMidi, P::Env1ReleaseMidi, P::Env2Attack, P::Env2Decay, P::Env2Sustain, P::Env2Release,
    P::Env2AttackMidi, P::Env2DecayMidi, P::Env2SustainMidi, P::Env2ReleaseMidi, P::Lfo1Speed, P::Lfo1FadeIn,
    P::Lfo1SpeedMidi, P::Lfo1FadeInMidi, P::Lfo1Waveform, P::Lfo1Mode, P::Lfo2Speed, P::Lfo2FadeIn,
    P::Lfo2SpeedMidi, P::Lfo2FadeInMidi, P::Lfo2Waveform, P::Lfo2Mode, P::Vortan1Pitch1Source,
    P::Vortan1Pitch1, P::Vortan1Pitch1Midi, P::Vortan1Pitch2Source, P::Vortan1Pitch2, P::Vortan1Pitch2Midi,
    P::Vortan1Pitch3Source, P::Vortan1Pitch3, P::Vortan1Pitch3Midi, P::Vortan1Spectrum1Source,
    P::Vortan1Spectrum1, P::Vortan1Spectrum1Midi, P::Vortan1Spectrum2Source, P::Vortan1Spectrum2,
    P::Vortan1Spectrum2Midi, P::Vortan1Spectrum3Source, P::Vortan1Spectrum3, P::Vortan1Spectrum3Midi,
    P::Vortan1Amplitude1Source, P::Vortan1Amplitude1, P::Vortan1Amplitude1Midi, P::Vortan1Amplitude2Source,
    P::Vortan1Amplitude2, P::Vortan1Amplitude2Midi, P::Vortan1Amplitude3Source, P::Vortan1Amplitude3,
    P::Vortan1Amplitude3Midi, P::FormantPitch1Source, P::FormantPitch1, P::FormantPitch1Midi,
    P::FormantPitch2Source, P::FormantPitch2, P::FormantPitch2Midi, P::FormantPitch3Source, P::FormantPitch3,
    P::FormantPitch3Midi, P::FormantAmplitude1Source, P::FormantAmplitude1, P::FormantAmplitude1Midi,
    P::FormantAmplitude2Source, P::FormantAmplitude2, P::FormantAmplitude2Midi, P::FormantAmplitude3Source,
    P::FormantAmplitude3, P::FormantAmplitude3Midi, P::Vortan2Pitch1Source, P::Vortan2Pitch1,
    P::Vortan2Pitch1Midi, P::Vortan2Pitch2Source, P::Vortan2Pitch2, P::Vortan2Pitch2Midi,
    P::Vortan2Pitch3Source, P::Vortan2Pitch3, P::Vortan2Pitch3Midi, P::Vortan2Spectrum1Source,
    P::Vortan2Spectrum1, P::Vortan2Spectrum1Midi, P::Vortan2Spectrum2Source, P::Vortan2Spectrum2,
    P::Vortan2Spectrum2Midi, P::Vortan2Spectrum3Source, P::Vortan2Spectrum3, P::Vortan2Spectrum3Midi,
    P::Vortan2Amplitude1Source, P::Vortan2Amplitude1, P::Vortan2Amplitude1Midi, P::Vortan2Amplitude2Source,
    P::Vortan2Amplitude2, P::Vortan2Amplitude2Midi, P::Vortan2Amplitude3Source, P::Vortan2Amplitude3,
    P::Vortan2Amplitude3Midi, P::PhazorPitch1Source, P::PhazorPitch1, P::PhazorPitch1Midi,
    P::PhazorPitch2Source, P::PhazorPitch2, P::PhazorPitch2Midi, P::PhazorPitch3Source, P::PhazorPitch3,
    P::PhazorPitch3Midi, P::PhazorFeedback1Source, P::PhazorFeedback1, P::PhazorFeedback1Midi,
    P::PhazorFeedback2Source, P::PhazorFeedback2, P::PhazorFeedback2Midi, P::PhazorFeedback3Source,
    P::PhazorFeedback3, P::PhazorFeedback3Midi, P::Panner1Source, P::Panner1, P::Panner1Midi,
    P::Panner2Source, P::Panner2, P::Panner2Midi, P::ChorusDepth, P::ChorusDepthMidi, P::ChorusSpeed,
    P::ChorusSpeedMidi, P::PanChorusMix, P::PanChorusMixMidi, P::VortanPhazorMix, P::VortanPhazorMixMidi,
    P::Portamento, P::PortamentoMidi, P::Transpose, P::Detune, P::DetuneMidi, P::BendRange, P::KeyboardMode,
    P::SpectralMangler, P::MidiController1, P::MidiController2, P::MidiController3, P::MidiController4
};
// clang-format on

}  // namespace vortan
