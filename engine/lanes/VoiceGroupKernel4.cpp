// The voice group kernel for groups of 4 lanes, compiled for AVX2 (no FMA).
// Nothing but the kernel may be defined here (see Lanes.h).
#include "engine/lanes/VoiceGroupRun.h"

namespace vortan::lanes {

template <>
int runGroupKernel<4>(VoiceGroup<4>& g, const GroupContext& c, int from, int frames, double cullLevel) {
    return runVoiceGroup<4>(g, c, from, frames, cullLevel);
}

}  // namespace vortan::lanes
