// The modulation settings compiled into plain steps for the voice groups:
// the same steps as the matrix's own compiled form, kept as numbers so the
// group kernels can read them without calling into the matrix.
#pragma once

#include <cstdint>

namespace vortan::lanes {

inline constexpr int kGroupDestinationCount = 11;  // kVoiceDestinationCount

// Rebuilt by the matrix with every change of the settings.
struct PlanStep {
    int32_t rule;          // ModCombine
    int32_t sourceIndex;   // 0..7
    double depth;
    double magnitude;
    double centredBase;
};
struct PlanDestination {
    bool isConstant;
    double constantValue;
    bool firstIsConstant;
    double firstConstant;
    PlanStep first;
    int32_t laterCount;
    PlanStep later[2];
};
struct DestinationPlan {
    PlanDestination destinations[kGroupDestinationCount];
    int32_t pitchOnly[kGroupDestinationCount];
    int32_t pitchOnlyCount;
    int32_t varying[kGroupDestinationCount];
    int32_t varyingCount;
};

// The ModCombine values the plan uses.
inline constexpr int32_t kRuleAdd = 2;
inline constexpr int32_t kRuleOffsetScale = 4;
inline constexpr int32_t kRuleCentredScale = 6;

}  // namespace vortan::lanes
