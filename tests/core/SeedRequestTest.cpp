// The private seed request: after it, the same host calls give the same
// samples, whatever the generator held before and whatever programs, suspends
// and resumes follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/PluginFixture.h"
#include "core/vst/VstAbi.h"

namespace vortan::test {
namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kBlocksPerPart = 16;       // about a fifth of a second
constexpr int32_t kRandomProgram = 5;        // "slow drone": its LFOs draw random numbers from the first note
constexpr int32_t kOtherRandomProgram = 7;   // "chatter"
constexpr uint32_t kTestsSeed = 20261218;    // the seed the other tests give the engine directly

intptr_t requestSeed(TarvexVst& plugin, uint64_t seed) {
    return plugin.dispatch(vst::effVendorSpecific, kUniqueId, kVendorSeedRandom, &seed, 0.0f);
}

// A host session after the seed: programs, the demo song, a suspend and a resume.
std::vector<float> playSession(TarvexVst& plugin) {
    std::vector<float> out;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    const auto part = [&] {
        for (int b = 0; b < kBlocksPerPart; ++b) {
            plugin.processReplacing(nullptr, outputs, kBlock);
            out.insert(out.end(), left.begin(), left.end());
            out.insert(out.end(), right.begin(), right.end());
        }
    };
    plugin.dispatch(vst::effSetProgram, 0, kRandomProgram, nullptr, 0.0f);
    plugin.dispatch(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    plugin.processReplacing(nullptr, outputs, kBlock);  // the reset block
    plugin.vendorSpecific(kUniqueId, kVendorToggleDemo, nullptr, 0.0f);
    part();
    plugin.dispatch(vst::effMainsChanged, 0, 0, nullptr, 0.0f);
    plugin.dispatch(vst::effSetProgram, 0, kOtherRandomProgram, nullptr, 0.0f);
    plugin.dispatch(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    plugin.processReplacing(nullptr, outputs, kBlock);
    plugin.vendorSpecific(kUniqueId, kVendorToggleDemo, nullptr, 0.0f);
    part();
    return out;
}

// The first sample at which two sessions part, -1 when they do not.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// An instance whose generator starts where a clock might have left it.
std::unique_ptr<TarvexVst> pluginFromClock(uint32_t clock) {
    auto plugin = std::make_unique<TarvexVst>(nullptr);
    plugin->engine().random.seed(clock);
    return plugin;
}

TEST(SeedRequestTest, TheSameSeedGivesTheSameSamplesWhateverTheClockSaid) {
    const auto first = pluginFromClock(1);
    const auto second = pluginFromClock(1766000000);
    ASSERT_EQ(requestSeed(*first, kTestsSeed), 1);
    ASSERT_EQ(requestSeed(*second, kTestsSeed), 1);
    const std::vector<float> heard = playSession(*first);
    EXPECT_EQ(firstDifference(heard, playSession(*second)), -1);

    // The request seeds exactly as the tests seed the engine.
    const auto direct = pluginFromClock(kTestsSeed);
    EXPECT_EQ(firstDifference(heard, playSession(*direct)), -1);

    // The programs do draw numbers: another seed, another sound; a seed with
    // the same low 32 bits, the same sound.
    const auto other = pluginFromClock(1);
    ASSERT_EQ(requestSeed(*other, kTestsSeed + 1), 1);
    EXPECT_NE(firstDifference(heard, playSession(*other)), -1);
    const auto high = pluginFromClock(1);
    ASSERT_EQ(requestSeed(*high, (uint64_t{1} << 40) | kTestsSeed), 1);
    EXPECT_EQ(firstDifference(heard, playSession(*high)), -1);
}

TEST(SeedRequestTest, RequestsWithoutASeedOrForAnotherPlugInAreRefused) {
    TarvexVst plugin(nullptr);
    EXPECT_EQ(plugin.dispatch(vst::effVendorSpecific, kUniqueId, kVendorSeedRandom, nullptr, 0.0f), 0);
    uint64_t seed = 1;
    EXPECT_EQ(plugin.dispatch(vst::effVendorSpecific, kUniqueId + 1, kVendorSeedRandom, &seed, 0.0f), 0);
}

}  // namespace
}  // namespace vortan::test
