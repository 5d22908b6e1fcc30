// The arithmetic of the parameter laws: how a normalised knob or choice value
// becomes an engine quantity (times, rates, coefficients, gains, depths).
#pragma once

#include <cmath>
#include <cstdint>

namespace vortan {

// All functions here are pure: they read nothing but their arguments and these
// constants, so any thread may call them. x is a normalised value (nominally
// 0..1, but any double is computed without a fault); fs is the sample rate in Hz
// in force when the law runs.

// The shortest time of the exponential time laws: 0.01 s rounded to single
// precision. The rounding is part of the law: T(0) lies just below 0.01 s and
// so reads "10.0ms", not "10ms".
inline constexpr double kTimeBase = static_cast<double>(0.01f);
// ln 1000 evaluated in single precision: the time laws span a factor of 1000.
inline const double kTimeSpan = static_cast<double>(std::log(1000.0f));
// Slope of the tangent from the origin to T(x); it meets T at x = kAttackKnee.
inline const double kAttackSlope = std::exp(1.0) * kTimeSpan * kTimeBase;
inline const double kAttackKnee = 1 / kTimeSpan;

// Attacks shorter than this (seconds) are instant: the envelope jumps to full.
inline constexpr double kInstantAttackTime = 0.00002;
// Envelope 1 restarts the oscillators on a note when its attack is shorter than
// this, the single-precision 0.02 s, so a sharp attack always starts in phase.
inline constexpr double kOscillatorRestartTime = static_cast<double>(0.02f);

// Portamento at 0 turns gliding off: the keyboard gets this fixed rate
// instead of one computed from the time law.
inline constexpr double kGlideRateOff = 128;

// Chorus depth runs over a factor of 5000 up from 0.1 ms; the modulation
// period over a factor of 1000 up from 0.05 s (20 Hz).
inline constexpr double kChorusDepthBase = 0.0001;
inline const double kChorusDepthSpan = std::log(5000.0);
inline constexpr double kChorusSpeedBase = 0.05;
inline const double kChorusSpeedSpan = std::log(1000.0);
// The chorus centre delay stays at least this many samples beyond the depth
// once the depth is large, so long delays keep a fixed margin.
inline constexpr double kChorusCentreMargin = 440;

// Transpose choice 24 is "no transposition" (choices 0..48 are -24..+24).
inline constexpr int kTransposeCentre = 24;

// Controller slot 0 is the modulation wheel, 1..4 the assignable controllers.
inline constexpr int kNoControllerSlot = -1;

// T(x): 0.01 s at x = 0 to 10 s at x = 1, in seconds.
double exponentialTime(double x);
// A(x): linear from 0 up to the knee, then T(x); seconds.
double attackTime(double x);
// Envelope level increment per sample during attack; 1 means instant.
double attackStep(double x, double fs);
// True when Envelope 1's attack is short enough to restart the oscillators
// (knob values below about 0.1065).
bool envelope1Restarts(double x);
// Per-sample coefficient of the exponential decay and release stages.
double decayCoefficient(double x, double fs);
inline double releaseCoefficient(double x, double fs) { return decayCoefficient(x, fs); }

// LFO period in seconds: 10 s at x = 0 down to 0.01 s at x = 1.
double lfoPeriod(double x);
// LFO phase increment per sample (phase runs 0..1).
double lfoPhaseStep(double x, double fs);
// LFO fade-in increment per sample.
double fadeStep(double x, double fs);

// Modulation slot depth -1..+1 and its magnitude.
double slotDepth(double x);
double slotDepthMagnitude(double x);

// Keyboard glide rate; kGlideRateOff exactly at x = 0.
double portamentoGlideRate(double x, double fs);
// Detune in semitones, -1..+1.
double detuneSemitones(double x);
// Transpose in semitones for a choice; any integer is used unchanged.
double transposeSemitones(int32_t choice);

// Chorus modulation depth in seconds and in samples.
double chorusDepthTime(double x);
double chorusDepthSamples(double x, double fs);
// Chorus centre delay in samples for a depth in samples.
double chorusCentre(double depthSamples);
// Chorus modulation rate in Hz: 0.02 Hz at x = 0 to 20 Hz at x = 1.
double chorusSpeedHz(double x);
// Chorus phase increment per sample in radians.
double chorusPhaseStep(double x, double fs);

// Pan / Chorus Mix: the chorus share and the panned dry share.
double chorusGain(double x);
double panGain(double x);
// Vortan Phazor Mix: weights of the three signal paths (see the render loop).
double middleGain(double x);
double sideGain(double x);

// MidiDepth v: window width 1.0, 0.5 or 0.2, and 0 for "None". Values outside
// 0..15 behave as "None": width 0, no controller slot and an empty mask, so a
// corrupt value never makes its parameter follow a controller.
double midiDepthWidth(int32_t v);
// Controller slot 0..4 of a MidiDepth, or kNoControllerSlot.
int32_t midiDepthSlot(int32_t v);
// The companion's choiceMask: 1 shifted left by v, 0 outside 0..15.
int32_t midiDepthMask(int32_t v);

}  // namespace vortan
