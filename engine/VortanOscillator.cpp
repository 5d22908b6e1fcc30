// The Vortan grain oscillator's per-sample step: cent-quantised pitches,
// grain and formant phases, raised cosine and formant sine from the sine table.
#include "engine/VortanOscillator.h"

#include <cstdint>

#include "engine/Cents.h"

namespace vortan {

namespace {
using cents::kCentsPerSemitone;
using cents::kCentTruncationGuard;
// Shifts the sine read a quarter cycle: 1 - sin(2 pi (x + 1/4)) = 1 - cos(2 pi x).
constexpr double kQuarterCycle = 0.25;

// Whole cents of a pitch already limited to the table's range; clamped anyway
// so no read can leave the table.
int centIndex(double semitones) {
    return EngineTables::clampCents(
        static_cast<int64_t>(kCentsPerSemitone * semitones + kCentTruncationGuard));
}

// Written so that a non-number falls to the lower limit instead of reaching
// the integer conversion.
double limit(double x, double low, double high) {
    if (!(x >= low)) return low;
    if (x > high) return high;
    return x;
}
}  // namespace

void VortanOscillator::wire(const EngineTables* tables, bool withFormant) {
    tables_ = tables;
    withFormant_ = withFormant;
}

void VortanOscillator::setSampleRate(double sampleRate) {
    sampleRate_ = sampleRate >= kMinSampleRate ? sampleRate : kMinSampleRate;
    // The steps depend on the rate: derive them again.
    lastPitch_ = kNotDerived;
    pitchCents_ = kNoCents;
}

void VortanOscillator::restart() {
    phase_ = 0;
    grainPhase_ = 0;
    formantPhase_ = 0;
}

void VortanOscillator::stepVortan(double pitch, double spectrumPitch, double formantPitch) {
    const EngineTables& t = *tables_;
    if (pitch != lastPitch_ || spectrumPitch != lastSpectrumPitch_ || formantPitch != lastFormantPitch_) {
        lastPitch_ = pitch;
        lastSpectrumPitch_ = spectrumPitch;
        lastFormantPitch_ = formantPitch;
        // The spectrum and formant pitches are limited against the pitch
        // after its own limit.
        const double p = limit(pitch, 0, kMaxPitch);
        const int pitchCents = centIndex(p);
        const int spectrumCents = centIndex(limit(spectrumPitch, p, kMaxSpectrumPitch) - p);
        const int formantCents = centIndex(limit(formantPitch, p, kMaxSpectrumPitch) - p);
        if (pitchCents != pitchCents_ || spectrumCents != spectrumCents_ || formantCents != formantCents_) {
            pitchCents_ = pitchCents;
            spectrumCents_ = spectrumCents;
            formantCents_ = formantCents;
            phaseStep_ = t.ratioUp[pitchCents] * kKeyZeroFrequency / sampleRate_;
            spectrumRatio_ = t.ratioUp[spectrumCents];
            grainStep_ = phaseStep_ * spectrumRatio_;
            formantRatio_ = t.ratioUp[formantCents];
            formantStep_ = phaseStep_ * formantRatio_;
        }
    }

    phase_ += phaseStep_;
    if (phase_ >= 1) {
        // A new period: the grain and the formant sine restart at the moment
        // within this sample where the period began.
        phase_ -= 1;
        grainPhase_ = phase_ * spectrumRatio_;
        if (withFormant_) formantPhase_ = phase_ * formantRatio_;
    } else {
        grainPhase_ += grainStep_;
        if (grainPhase_ >= 1) grainPhase_ = 1;
        if (withFormant_) {
            // The formant sine runs on after the grain ends; the grain mutes it.
            formantPhase_ += formantStep_;
            if (formantPhase_ >= 1) formantPhase_ -= 1;
        }
    }

    grainOutput_ = (1 - t.sineAt(grainPhase_ + kQuarterCycle)) / 2;
    if (withFormant_) formantOutput_ = grainOutput_ * t.sineAt(formantPhase_);
}

}  // namespace vortan
