// The Phazor's per-sample step: feedback from the curve, delay from the
// cent-indexed period table with slew limiting, one interpolated read and write.
#include "engine/Phazor.h"

#include "engine/Cents.h"

namespace vortan {

namespace {
using cents::kCentsPerSemitone;
using cents::kCentTruncationGuard;
// The feedback curve spans controls -1..1 over its 1000 entries.
constexpr double kFeedbackEntriesPerUnit = 500.0;

// Entry of the feedback curve for a control; the clamp works on the double so
// that any value, a non-number included, lands on an end entry.
int feedbackIndex(double control) {
    const double position = (control + 1) * kFeedbackEntriesPerUnit;
    if (!(position >= 0)) return 0;
    if (position >= EngineTables::kFeedbackSize) return EngineTables::kFeedbackSize - 1;
    return static_cast<int>(position);
}
}  // namespace

void Phazor::setSampleRate(double sampleRate) {
    sampleRate_ = sampleRate >= kMinSampleRate ? sampleRate : kMinSampleRate;
    // The delay target depends on the rate: derive it again.
    lastTargetPitch_ = kNotDerived;
    targetCents_ = kNoCents;
}

void Phazor::stepPhazor(double input, double pitch, double feedbackControl) {
    const EngineTables& t = *tables_;
    pitch_ = pitch > kMaxPitch ? kMaxPitch : pitch;
    if (!feedbackDerived_ || feedbackControl != lastFeedbackControl_) {
        feedback_ = t.feedbackCurve[feedbackIndex(feedbackControl)];
        lastFeedbackControl_ = feedbackControl;
        feedbackDerived_ = true;
    }

    // Negative pitches lie below the period table; all of them take the
    // longest delay at once, as a target beyond it does.
    if (!(pitch_ >= 0)) {
        delay_ = kMaxDelay;
    } else {
        if (pitch_ != lastTargetPitch_) {
            const int cents = EngineTables::clampCents(
                static_cast<int64_t>(kCentsPerSemitone * pitch_ + kCentTruncationGuard));
            if (cents != targetCents_) {
                target_ = t.ratioDown[cents] * sampleRate_ * kKeyZeroPeriod;
                targetCents_ = cents;
            }
            lastTargetPitch_ = pitch_;
        }
        const double target = target_;
        if (target > kMaxDelay) {
            delay_ = kMaxDelay;
        } else {
            const double low = delay_ - slewLimit_;
            const double high = delay_ + slewLimit_;
            delay_ = target < low ? low : (target > high ? high : target);
        }
    }
    slewLimit_ = kSlewLimit;

    // The delay lies in 0..kMaxDelay, so one wrap makes the position non-negative.
    double position = writeIndex_ - delay_;
    if (position < 0) position += kLineSize;
    const int i = static_cast<int>(position);
    double h;
    if (i >= kLineSize) {
        // A position a rounding error below 0 becomes exactly kLineSize.
        h = slot(kLineSize - 1);
    } else {
        const double f = position - i;
        h = (1 - f) * slot(i) + f * slot((i + 1) & kLineMask);
    }

    line_[writeIndex_] = input + feedback_ * h;
    writeIndex_ = (writeIndex_ + 1) & kLineMask;
    if (written_ < kLineSize) ++written_;
    output_ = h;
}

}  // namespace vortan
