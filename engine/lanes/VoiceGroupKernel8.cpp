// The voice group kernel for groups of 8 lanes, compiled for AVX-512 F and DQ (no FMA).
// Nothing but the kernel may be defined here (see Lanes.h).
#include "engine/lanes/VoiceGroupRun.h"

namespace vortan::lanes {

template <>
int runGroupKernel<8>(VoiceGroup<8>& g, const GroupContext& c, int from, int frames, double cullLevel) {
    return runVoiceGroup<8>(g, c, from, frames, cullLevel);
}

}  // namespace vortan::lanes
