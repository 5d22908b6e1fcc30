// The Vortan grain oscillator: one raised-cosine grain at the start of every
// period of the pitch, and (in the first oscillator of a voice) a formant output.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/EngineTables.h"

namespace vortan {

class VortanOscillator;
namespace lanes {
template <int L>
struct OscillatorLanes;
template <int L>
void gatherOscillator(OscillatorLanes<L>&, int, const VortanOscillator&);
template <int L>
void scatterOscillator(const OscillatorLanes<L>&, int, VortanOscillator&);
}  // namespace lanes

// One of a voice's two oscillators. At each period of the pitch it emits one
// grain lasting one period of the spectrum pitch, then stays silent until the
// next period. With the formant output enabled it also gives the grain times
// a sine at the formant pitch, restarted with every period.
//
// wire() at construction, before the first step. Allocates nothing.
class VortanOscillator {
public:
    // Frequency of MIDI key 0, Hz.
    static constexpr double kKeyZeroFrequency = 8.175798916;
    static constexpr double kMaxPitch = 100.0;
    static constexpr double kMaxSpectrumPitch = 105.0;
    // Below this rate the highest pitches would step a whole period or more
    // per sample and carry the phases past the sine table.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kDefaultSampleRate = 44100.0;

    // tables must outlive the oscillator. withFormant is true for the first
    // oscillator of a voice, the only one whose formant output is used.
    void wire(const EngineTables* tables, bool withFormant);

    // Hz; rates below kMinSampleRate (and non-numbers) count as kMinSampleRate.
    void setSampleRate(double sampleRate);

    // One sample. Pitches are semitones on the MIDI key scale: pitch is
    // limited to 0..100, spectrumPitch and formantPitch to pitch..105, and
    // each is quantised down to whole cents. formantPitch is ignored without
    // the formant output.
    void stepVortan(double pitch, double spectrumPitch, double formantPitch);

    // Engine reset: all three phases to 0.
    void reset() { restart(); }
    // Voice start with Envelope 1's oscillator restart: all three phases to
    // 0, so the next step begins a new grain.
    void restart();

    // 0..1, the raised-cosine grain.
    double grainOutput() const { return grainOutput_; }
    // -1..1; stays 0 without the formant output.
    double formantOutput() const { return formantOutput_; }
    // Fundamental phase 0..1 and its increment per sample.
    double phase() const { return phase_; }
    double phaseStep() const { return phaseStep_; }

private:
    // The lane groups step several oscillators at once on copies of this state.
    template <int L>
    friend void lanes::gatherOscillator(lanes::OscillatorLanes<L>&, int, const VortanOscillator&);
    template <int L>
    friend void lanes::scatterOscillator(const lanes::OscillatorLanes<L>&, int, VortanOscillator&);

    const EngineTables* tables_ = nullptr;
    bool withFormant_ = false;
    double sampleRate_ = kDefaultSampleRate;

    // Initial values as a newly built voice has them; the first grain of a
    // new voice begins halfway through.
    double grainOutput_ = 0;
    double formantOutput_ = 0;
    double phase_ = 0;
    double phaseStep_ = 0.01;
    // The three pitches of the last step; held notes keep them, so even the
    // cent indexes are skipped (NaN never compares equal and is always looked
    // at afresh).
    static constexpr double kNotDerived = std::numeric_limits<double>::quiet_NaN();
    double lastPitch_ = kNotDerived;
    double lastSpectrumPitch_ = kNotDerived;
    double lastFormantPitch_ = kNotDerived;
    // The whole-cent indexes the steps and ratios were derived from: the pitch
    // and the spectrum and formant intervals above it. They are all the
    // derived values depend on (with the rate), so a pitch moving within a
    // cent skips the table reads and the division. kNoCents matches no index.
    static constexpr int32_t kNoCents = -1;
    int32_t pitchCents_ = kNoCents;
    int32_t spectrumCents_ = kNoCents;
    int32_t formantCents_ = kNoCents;
    double grainPhase_ = 0.5;  // stops at 1 when the grain is over
    double grainStep_ = 0;
    double spectrumRatio_ = 0;  // spectrum frequency / pitch frequency, >= 1
    double formantPhase_ = 0.5;
    double formantStep_ = 0;
    double formantRatio_ = 0;  // formant frequency / pitch frequency, >= 1
};

}  // namespace vortan
