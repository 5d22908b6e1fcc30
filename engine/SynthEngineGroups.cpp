// The voices of a stretch stepped several at a time: groups of L voices in
// active-list order, each run through the stretch in the lanes of one
// register, their outputs then added to each sample's sums in list order.
#include <cstdint>

#include "engine/SynthEngine.h"
#include "engine/lanes/VoiceGroupRun.h"

namespace vortan {

static_assert(lanes::kGroupStretch == SynthEngine::kMaxStretch);
static_assert(lanes::voice_step::kPitchScale == SynthEngine::kPitchScale &&
              lanes::voice_step::kLevelRise == SynthEngine::kLevelRise &&
              lanes::voice_step::kLevelRetain == SynthEngine::kLevelRetain &&
              lanes::voice_step::kPanHalf == SynthEngine::kPanHalf);

template <int L>
void SynthEngine::renderVoiceGroups(int frames) {
    lanes::VoiceGroup<L>& g = groups_->group<L>();
    lanes::GroupContext c{};
    c.tables = lanes::LaneTables{tables.sine.data(), tables.feedbackCurve.data(), tables.ratioUp.data(),
                                 tables.ratioDown.data()};
    c.plan = &modulation.lanePlan();
    c.bend = stretchBend_.data();
    c.master1 = stretchMaster_[0].data();
    c.master2 = stretchMaster_[1].data();
    c.glideRate = keyboard.glideRate();
    c.transpose = keyboard.transpose();
    c.detune = keyboard.detune();
    c.dcCoefficient = dcFilterCoefficient;
    c.dcRetain = dcFilterRetain;
    c.sideGain = sideGain;
    c.middleGain = middleGain;

    const int last = frames - 1;
    int32_t oldest = 0;
    int32_t bestAge = 0;
    Voice* previous = nullptr;
    for (Voice* v = pool.activeHead(); v != nullptr;) {
        Voice* members[L];
        int memberCount = 0;
        for (Voice* w = v; w != nullptr && memberCount < L; w = w->nextActive) members[memberCount++] = w;
        Voice* const next = members[memberCount - 1]->nextActive;

        // The lanes still running, in list order. A voice whose level falls
        // below the cull level ends the run after that sample; the others
        // go on from the next one without it.
        Voice* running[L];
        int runningCount = memberCount;
        for (int k = 0; k < memberCount; ++k) running[k] = members[k];
        for (int from = 0;;) {
            lanes::loadVoiceGroup<L>(g, running, runningCount, modulation);
            const int end = lanes::runGroupKernel<L>(g, c, from, frames, kCullLevel);
            lanes::storeVoiceGroup<L>(g, modulation, end - from + 1);
            for (int s = from; s <= end; ++s) {
                // The sums of the sample stay in registers across the lanes.
                double left = stretchSum_[s].left;
                double right = stretchSum_[s].right;
                double mono = stretchMono_[s];
                for (int k = 0; k < runningCount; ++k) {
                    const double out = g.out[s][k];
                    if (g.leftOnly[s][k] != 0) {
                        left = left + out;
                    } else if (g.rightOnly[s][k] != 0) {
                        right = right + out;
                    } else {
                        left = left + g.left[s][k];
                        right = right + g.right[s][k];
                    }
                    mono = mono + out;
                }
                stretchSum_[s] = StereoOutput{left, right};
                stretchMono_[s] = mono;
            }
            if (end == last) {
                // The keyboard's choice of the oldest held voice is the one
                // of the last sample, among the voices still on the list then.
                for (int k = 0; k < runningCount; ++k) {
                    const NoteState& n = *running[k]->noteState;
                    if (n.held && n.age > bestAge) {
                        bestAge = n.age;
                        oldest = n.voiceIndex;
                    }
                }
            }
            int kept = 0;
            for (int k = 0; k < runningCount; ++k)
                if (!(running[k]->level < kCullLevel)) running[kept++] = running[k];
            runningCount = kept;
            if (end == last || runningCount == 0) break;
            from = end + 1;
        }
        for (int k = 0; k < memberCount; ++k) {
            Voice& m = *members[k];
            if (m.level < kCullLevel)
                pool.removeActive(previous, m);
            else
                previous = &m;
        }
        v = next;
    }
    keyboard.setOldestHeldVoice(oldest);
}

template void SynthEngine::renderVoiceGroups<2>(int);
#if VORTAN_LANES_WIDE
template void SynthEngine::renderVoiceGroups<4>(int);
template void SynthEngine::renderVoiceGroups<8>(int);
#endif

}  // namespace vortan
