// Fills the engine's lookup tables once, at plug-in construction.
#include "engine/EngineTables.h"

#include <cmath>

namespace vortan {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kCentsPerOctave = 1200.0;
// The feedback curve's base is a single-precision constant.
constexpr double kFeedbackBase = static_cast<double>(0.01f);

double feedbackShape(double x) {
    return x < 0 ? std::pow(kFeedbackBase, -x) - 1 : 1 - std::pow(kFeedbackBase, x);
}
}  // namespace

void EngineTables::buildTables() {
    for (int i = 0; i < kSineSize; ++i)
        sine[i] = std::sin(kTwoPi * i / kSinePerCycle);
    for (int i = 0; i < kFeedbackSize; ++i)
        feedbackCurve[i] = feedbackShape(2.0 * i / kFeedbackSize - 1);
    for (int i = 0; i < kRatioSize; ++i) {
        ratioUp[i] = std::pow(2.0, i / kCentsPerOctave);
        ratioDown[i] = 1 / ratioUp[i];
    }
}

const EngineTables& EngineTables::shared() {
    static const EngineTables tables = [] {
        EngineTables t;
        t.buildTables();
        return t;
    }();
    return tables;
}

}  // namespace vortan
