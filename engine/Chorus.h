// The instrument's single stereo chorus: three sine-modulated taps on a long
// delay line fed with the mono sum of the voices, plus a left-heavy dry share.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>

#include "engine/ZeroedBlock.h"

namespace vortan {

// Left and right result of one chorus step.
struct ChorusOutput {
    double left = 0;
    double right = 0;
};

// setDepth and setPhaseStep are called by the "Chorus Depth" and "Chorus
// Speed" laws; init runs at construction.
//
// The 2 MiB line is a block of its own; a slot is written before it is
// ever read, so its pages become resident only as the chorus runs.
class Chorus {
public:
    // Constants of the "Chorus Depth" and "Chorus Speed" laws:
    // depth = kDepthBase * exp(kDepthSpan * x) seconds (0.1 ms .. 0.5 s),
    // rate = 1 / (kSpeedBase * exp((1 - x) * kSpeedSpan)) Hz (0.02 .. 20 Hz).
    static constexpr double kDepthBase = 0.0001;
    static constexpr double kDepthSpan = 8.5171931914162382;  // ln 5000
    static constexpr double kSpeedBase = 0.05;
    static constexpr double kSpeedSpan = 6.9077552789821368;  // ln 1000

    // The deepest setting is 0.5 s, 96000 samples at 192 kHz; its centre is
    // 96440, so a tap reaches 192440 samples back. 2^18 is the next power of
    // two, which lets the indexes wrap with a mask.
    static constexpr int kLineBits = 18;
    static constexpr int kLineSize = 1 << kLineBits;
    static constexpr int kLineMask = kLineSize - 1;

    // The centre sits half a depth beyond the depth, but never more than this
    // many samples beyond it.
    static constexpr double kCentreOffsetLimit = 440;

    // Depths are clamped so that every tap delay lies in 1 .. kLineSize - 1:
    // a tap never reads the slot about to be overwritten (which holds the
    // oldest sample) and never reaches past the line. At rates up to 192 kHz
    // the law's whole range lies inside; only values outside the parameter
    // range, or rates below 20 kHz at the shallowest setting, are clamped.
    static constexpr double kMinDepth = 2;
    static constexpr double kMaxDepth = (kLineSize - 1 - kCentreOffsetLimit) / 2;

    static constexpr double kTwoPi = 2 * std::numbers::pi;

    // Phases a third of a cycle apart, phase step 0.00022, depth 500 samples,
    // centre 750, outputs 0, write index 0, line cleared.
    void init();

    // One sample: reads the three taps, then writes x. x is the mono sum of
    // the voices before panning. Returns the same value as output().
    ChorusOutput stepChorus(double x);

    // Silences the line; phases and write index are kept. Costs nothing
    // however much was written: from here on a slot that has not been
    // written again reads as silence, so the old samples are never read.
    void clearLine();

    // Depth in samples (law: kDepthBase * exp(kDepthSpan * x) * sample rate);
    // the centre becomes depth + min(depth / 2, kCentreOffsetLimit). Values
    // outside kMinDepth .. kMaxDepth, and NaN, are clamped.
    void setDepth(double samples);

    // Radians per sample (law: 2 pi * rate / sample rate). A step that is not
    // finite is ignored: it would turn the phases into NaN for good.
    void setPhaseStep(double radiansPerSample);

    ChorusOutput output() const { return output_; }
    double depth() const { return depth_; }
    double centre() const { return centre_; }
    double phaseStep() const { return phaseStep_; }
    double phase(int tap) const { return phases_[tap]; }
    int32_t writeIndex() const { return writeIndex_; }
    // What a tap reads from slot index (0..kLineSize-1).
    double slot(int index) const {
        return ((writeIndex_ - 1 - index) & kLineMask) < freshSlots_ ? line_[index] : 0.0;
    }

private:
    static constexpr int kTapCount = 3;

    template <bool wholeLineFresh>
    ChorusOutput stepChorusOn(double x);

    std::array<double, kTapCount> phases_{};
    double phaseStep_ = 0;
    ChorusOutput output_;
    double depth_ = 0;
    double centre_ = 0;
    int32_t writeIndex_ = 0;
    // How many of the newest slots were written since the line was last
    // cleared (at most kLineSize); older slots count as silent.
    int32_t freshSlots_ = 0;
    // How many of the newest slots hold +0 (at most kLineSize). Once every
    // slot a tap can read does, each tap reads +0 wherever it points, and
    // the step skips working out where.
    int32_t silentSlots_ = 0;
    ZeroedBlock lineBlock_{kLineSize};
    double* line_ = lineBlock_.data();
};

}  // namespace vortan
