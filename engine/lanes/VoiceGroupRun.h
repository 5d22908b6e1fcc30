// What the render loop needs to run voice groups: loading and storing the
// voices, the kernel of each width and the widths this CPU can run.
#pragma once

#include "engine/lanes/VoiceGroup.h"

namespace vortan {
class ModMatrix;
}

namespace vortan::lanes {

// Loads count (1..L) voices into the lanes, in order.
template <int L>
void loadVoiceGroup(VoiceGroup<L>& g, Voice* const* voices, int count, const ModMatrix& m);
// Stores the lanes back into their voices after steps samples.
template <int L>
void storeVoiceGroup(const VoiceGroup<L>& g, const ModMatrix& m, int steps);

// runVoiceGroup for one width, compiled with that width's instruction set.
template <int L>
int runGroupKernel(VoiceGroup<L>& g, const GroupContext& c, int from, int frames, double cullLevel);
template <>
int runGroupKernel<2>(VoiceGroup<2>& g, const GroupContext& c, int from, int frames, double cullLevel);
#if VORTAN_LANES_WIDE
template <>
int runGroupKernel<4>(VoiceGroup<4>& g, const GroupContext& c, int from, int frames, double cullLevel);
template <>
int runGroupKernel<8>(VoiceGroup<8>& g, const GroupContext& c, int from, int frames, double cullLevel);
#endif

// Whether this build and this CPU can run groups of width lanes (2, 4 or 8).
bool laneWidthSupported(int lanes);
// The widest of them.
int widestLaneWidth();

// The groups of every width, kept by the engine.
struct GroupWorkspace {
    VoiceGroup<2> two;
    VoiceGroup<4> four;
    VoiceGroup<8> eight;
    template <int L>
    VoiceGroup<L>& group() {
        if constexpr (L == 2) return two;
        else if constexpr (L == 4) return four;
        else return eight;
    }
};

}  // namespace vortan::lanes
