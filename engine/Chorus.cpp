// The chorus step: three interpolated taps read before the new sample is
// written, panned right, two-thirds right and left.
#include "engine/Chorus.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vortan {

namespace {
constexpr double kInitialPhaseStep = 0.00022;
constexpr double kInitialDepth = 500;
constexpr double kInitialCentre = 750;

// Share of the dry input on the right; the rest goes left.
constexpr double kDryRight = 0.33;

// Pan of each tap, 1 = all right: the first, second and third tap.
constexpr std::array<double, 3> kTapPan = {1.0, 0.67, 0.0};
}  // namespace

void Chorus::init() {
    phases_ = {0, kTwoPi / 3, 2 * kTwoPi / 3};
    phaseStep_ = kInitialPhaseStep;
    output_ = {};
    depth_ = kInitialDepth;
    centre_ = kInitialCentre;
    writeIndex_ = 0;
    clearLine();
}

void Chorus::clearLine() { freshSlots_ = 0; }

void Chorus::setDepth(double samples) {
    // Written so that NaN falls to the shallow end.
    const double d = samples > kMaxDepth ? kMaxDepth : (samples >= kMinDepth ? samples : kMinDepth);
    depth_ = d;
    centre_ = d + std::min(0.5 * d, kCentreOffsetLimit);
}

void Chorus::setPhaseStep(double radiansPerSample) {
    if (std::isfinite(radiansPerSample)) phaseStep_ = radiansPerSample;
}

ChorusOutput Chorus::stepChorus(double x) {
    // Once the whole line was written after the last clear, every slot reads
    // what it holds; the step then skips asking.
    return freshSlots_ == kLineSize ? stepChorusOn<true>(x) : stepChorusOn<false>(x);
}

template <bool wholeLineFresh>
ChorusOutput Chorus::stepChorusOn(double x) {
    const auto read = [this](int index) { return wholeLineFresh ? line_[index] : slot(index); };
    const double step = phaseStep_;
    const double depth = depth_;
    const double centre = centre_;
    const double write = writeIndex_;

    double left = x * (1 - kDryRight);
    double right = x * kDryRight;
    // An interpolated read between two +0 slots is +0 (the weights are
    // 0..1), so a silent line gives every tap +0 without a sine.
    const bool silentLine = silentSlots_ >= freshSlots_;
    for (int tap = 0; tap < kTapCount; ++tap) {
        double phase = phases_[tap] + step;
        if (phase >= kTwoPi) phase -= kTwoPi;
        phases_[tap] = phase;

        const double pan = kTapPan[tap];
        if (silentLine) {
            left = left + 0.0 * (1 - pan);
            right = right + 0.0 * pan;
            continue;
        }

        // Delays lie in 1 .. kLineSize - 1 (see kMaxDepth), so one wrap is
        // enough. Rounding can land the wrapped position on kLineSize, and a
        // NaN phase would fail every comparison; both read the last slot.
        double position = write - (std::sin(phase) * depth + centre);
        if (position < 0) position += kLineSize;
        double v;
        if (!(position >= 0 && position < kLineSize)) {
            v = read(kLineSize - 1);
        } else {
            const int i = static_cast<int>(position);
            const double f = position - i;
            v = (1 - f) * read(i) + f * read((i + 1) & kLineMask);
        }

        left = left + v * (1 - pan);
        right = right + v * pan;
    }
    // The dry share is scaled down with the taps.
    output_ = {left / kTapCount, right / kTapCount};

    line_[writeIndex_] = x;
    writeIndex_ = (writeIndex_ + 1) & kLineMask;
    if (freshSlots_ < kLineSize) ++freshSlots_;
    if (std::bit_cast<uint64_t>(x) != 0)
        silentSlots_ = 0;
    else if (silentSlots_ < kLineSize)
        ++silentSlots_;
    return output_;
}

}  // namespace vortan
