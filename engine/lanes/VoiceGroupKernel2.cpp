// The voice group kernel for groups of 2 lanes, compiled for the baseline instruction set (SSE2).
// Nothing but the kernel may be defined here (see Lanes.h).
#include "engine/lanes/VoiceGroupRun.h"

namespace vortan::lanes {

template <>
int runGroupKernel<2>(VoiceGroup<2>& g, const GroupContext& c, int from, int frames, double cullLevel) {
    return runVoiceGroup<2>(g, c, from, frames, cullLevel);
}

}  // namespace vortan::lanes
