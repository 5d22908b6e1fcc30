// Moving phazors into and out of their lanes (baseline instruction set; only
// the step runs in the wider units).
#include "engine/lanes/PhazorLanes.h"

#include "engine/Phazor.h"

namespace vortan::lanes {

// Copies a phazor's scalar state into one lane and back around a run of stepPhazorLanes. The delay
// line is not copied: the step writes through the gathered pointer into the phazor's own memory,
// so the line must stay allocated during the run. Its contents and the phazor's write position
// agree again only after the scatter.
static_assert(phazor_lanes::kLineSize == Phazor::kLineSize && phazor_lanes::kMaxDelay == Phazor::kMaxDelay &&
                  phazor_lanes::kMaxPitch == Phazor::kMaxPitch &&
                  phazor_lanes::kKeyZeroPeriod == Phazor::kKeyZeroPeriod &&
                  phazor_lanes::kSlewLimit == Phazor::kSlewLimit,
              "the lanes use the phazor's own constants");

template <int L>
void gatherPhazor(PhazorLanes<L>& lanes, int lane, const Phazor& p) {
    lanes.output[lane] = p.output_;
    lanes.pitch[lane] = p.pitch_;
    lanes.feedback[lane] = p.feedback_;
    lanes.lastFeedbackControl[lane] = p.lastFeedbackControl_;
    // -1 sets every bit, so the step's ~feedbackDerived is 0 once derived; a 1 would give -2 and
    // read the curve again on every sample.
    lanes.feedbackDerived[lane] = p.feedbackDerived_ ? -1 : 0;
    lanes.lastTargetPitch[lane] = p.lastTargetPitch_;
    lanes.targetCents[lane] = p.targetCents_;
    lanes.target[lane] = p.target_;
    lanes.delay[lane] = p.delay_;
    lanes.slewLimit[lane] = p.slewLimit_;
    lanes.sampleRate[lane] = p.sampleRate_;
    lanes.writeIndex[lane] = p.writeIndex_;
    lanes.written[lane] = p.written_;
    lanes.line[lane] = p.line_;
}

// The line pointer is the phazor's own and does not go back.
template <int L>
void scatterPhazor(const PhazorLanes<L>& lanes, int lane, Phazor& p) {
    p.output_ = lanes.output[lane];
    p.pitch_ = lanes.pitch[lane];
    p.feedback_ = lanes.feedback[lane];
    p.lastFeedbackControl_ = lanes.lastFeedbackControl[lane];
    p.feedbackDerived_ = lanes.feedbackDerived[lane] != 0;
    p.lastTargetPitch_ = lanes.lastTargetPitch[lane];
    p.targetCents_ = static_cast<int32_t>(lanes.targetCents[lane]);
    p.target_ = lanes.target[lane];
    p.delay_ = lanes.delay[lane];
    // The step uses the limit once, then sets it to 1.0: with delay 100, target 200 and limit 50
    // the delay goes to 150, then 151.
    p.slewLimit_ = lanes.slewLimit[lane];
    // These two belong together: with both at 3, slots 0 to 2 count as written and slot 3 reads as
    // 0.0.
    p.writeIndex_ = lanes.writeIndex[lane];
    p.written_ = lanes.written[lane];
}

template void gatherPhazor<2>(PhazorLanes<2>&, int, const Phazor&);
template void gatherPhazor<4>(PhazorLanes<4>&, int, const Phazor&);
template void gatherPhazor<8>(PhazorLanes<8>&, int, const Phazor&);
template void scatterPhazor<2>(const PhazorLanes<2>&, int, Phazor&);
template void scatterPhazor<4>(const PhazorLanes<4>&, int, Phazor&);
template void scatterPhazor<8>(const PhazorLanes<8>&, int, Phazor&);

}  // namespace vortan::lanes
