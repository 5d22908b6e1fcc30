// The Phazor: a voice's tuned feedback comb, a delay line one period of the
// phazor pitch long whose length moves by at most one sample per sample.
#pragma once

#include <limits>

#include <cstdint>

#include "engine/EngineTables.h"

namespace vortan {

class Phazor;
namespace lanes {
template <int L>
struct PhazorLanes;
template <int L>
void gatherPhazor(PhazorLanes<L>&, int, const Phazor&);
template <int L>
void scatterPhazor(const PhazorLanes<L>&, int, Phazor&);
}  // namespace lanes

// wire() at construction, before the first step. Allocates nothing: its owner
// lends it a line of kLineSize values (256 KiB), which the owner keeps as one
// block for all its phazors. The phazor reads only slots it wrote itself since
// it was built or last reset; every other slot reads as 0.0.
class Phazor {
public:
    // 32768 samples: 0.74 s at 44.1 kHz, 0.17 s at 192 kHz. The delay never
    // exceeds kMaxDelay, so at high rates the lowest pitches all share the
    // longest delay instead of their own period.
    static constexpr int kLineSize = 32768;
    static constexpr int kLineMask = kLineSize - 1;  // indexes wrap by masking
    static_assert((kLineSize & kLineMask) == 0, "the line length is a power of two");
    static constexpr double kMaxDelay = 32765.0;
    static constexpr double kMaxPitch = 128.0;
    // One period of MIDI key 0, seconds.
    static constexpr double kKeyZeroPeriod = 0.1223122;
    // Before the first step, and after a reset, the delay jumps to its target.
    static constexpr double kInitialSlewLimit = 100000.0;
    // After that it moves by at most one sample per sample.
    static constexpr double kSlewLimit = 1.0;
    // Same floor as the oscillators; also keeps a zero or non-number rate
    // from the host out of the read position.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kDefaultSampleRate = 44100.0;

    // tables and line (kLineSize values) must outlive the phazor.
    void wire(const EngineTables* tables, double* line) {
        tables_ = tables;
        line_ = line;
    }

    // Hz; rates below kMinSampleRate (and non-numbers) count as kMinSampleRate.
    void setSampleRate(double sampleRate);

    // One sample. input: the voice's DC-free signal times the phazor input
    // gain. pitch: semitones, at most 128; every pitch below 0 gives the
    // longest delay. feedbackControl: -1..1 through the feedback curve, 0 no
    // feedback, +-0.5 gives +-0.9; values beyond use the curve's end entries.
    void stepPhazor(double input, double pitch, double feedbackControl);

    // Engine reset: silences the line and lets the next step jump straight
    // to its delay. Write index and delay are kept. A voice start does nothing
    // to the phazor: the old resonance rings into the new note. The line's
    // memory is not touched: a slot not written since the reset reads as 0.0,
    // exactly what a cleared line would give, so a reset costs the same
    // whatever the voice played.
    void reset() {
        slewLimit_ = kInitialSlewLimit;
        written_ = 0;
    }

    // The delayed sample of the last step.
    double output() const { return output_; }
    // Samples, 0..kMaxDelay once stepped.
    double delay() const { return delay_; }
    double feedback() const { return feedback_; }
    double slewLimit() const { return slewLimit_; }
    // Slot index of the line, 0..kLineSize-1: the value a read of the slot
    // gives, 0.0 for a slot not written since the last reset.
    double lineAt(int index) const { return slot(index); }
    // Slots written since the last reset, at most kLineSize.
    int32_t written() const { return written_; }

private:
    // The lane groups step several phazors at once on copies of this state.
    template <int L>
    friend void lanes::gatherPhazor(lanes::PhazorLanes<L>&, int, const Phazor&);
    template <int L>
    friend void lanes::scatterPhazor(const lanes::PhazorLanes<L>&, int, Phazor&);

    // The slots written since the last reset are the written_ slots just
    // before the write index; any other slot reads as 0.0.
    double slot(int index) const {
        const int32_t age = (writeIndex_ - 1 - index) & kLineMask;
        return age < written_ ? line_[index] : 0.0;
    }

    const EngineTables* tables_ = nullptr;
    double sampleRate_ = kDefaultSampleRate;

    // Initial values as a newly built voice has them.
    double pitch_ = 70;  // last pitch after the upper limit
    // The feedback a voice starts with is a single-precision value.
    double feedback_ = static_cast<double>(0.85f);
    // The feedback control the feedback was last derived from, and the last
    // pitch (0 and above) the delay target was looked up for; held notes keep
    // them (NaN never compares equal and is looked at afresh).
    double lastFeedbackControl_ = 0;
    bool feedbackDerived_ = false;
    static constexpr double kNotDerived = std::numeric_limits<double>::quiet_NaN();
    double lastTargetPitch_ = kNotDerived;
    // The whole-cent index the delay target was derived from; the target
    // depends on nothing else but the rate, so a pitch moving within a cent
    // keeps it. kNoCents matches no index.
    static constexpr int32_t kNoCents = -1;
    int32_t targetCents_ = kNoCents;
    double target_ = 0;
    double output_ = 0;
    int32_t writeIndex_ = 0;
    double delay_ = 0;
    double slewLimit_ = kInitialSlewLimit;
    // Steps since the last reset (or construction), counted up to kLineSize.
    int32_t written_ = 0;
    double* line_ = nullptr;
};

}  // namespace vortan
