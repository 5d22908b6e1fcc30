// Every program's demo song, played through its own program: it starts, ends,
// leaves every note released, fades, and neither clips nor stays silent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/PluginFixture.h"

namespace vortan::test {
namespace {

constexpr int kShards = 8;
constexpr int kProgramsPerShard = 128 / kShards;
constexpr int32_t kBlock = 512;
constexpr double kRate = 44100;
constexpr double kMaxSongSeconds = 40;
constexpr double kFadeSeconds = 10;      // the longest release time
constexpr float kSilentPeak = 0.001f;    // -60 dBFS
constexpr float kFadeRatio = 0.5f;
constexpr uint32_t kSeed = 20261218;       // released notes fall at least 6 dB in kFadeSeconds

class DemoSongsPlay : public PluginObjectTest, public ::testing::WithParamInterface<int> {
protected:
    float renderPeak() {
        render(kBlock);
        float peak = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        return peak;
    }
    // A key still down, or a sounding voice whose envelopes were never released.
    bool anyNoteHeld() {
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) {
            if (plugin->engine().keyboard.noteState(v).held) return true;
            for (const Envelope& e : plugin->engine().pool.voice(v).envelopes)
                if (e.level() > 0 && e.stage() != EnvelopeStage::Release && e.stage() != EnvelopeStage::Off) return true;
        }
        return false;
    }
};

TEST_P(DemoSongsPlay, DemoOfEveryProgramPlaysCleanly) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "rendering every demo adds nothing under ThreadSanitizer";
#endif
    for (int program = GetParam() * kProgramsPerShard; program < (GetParam() + 1) * kProgramsPerShard; ++program) {
        SCOPED_TRACE("program " + std::to_string(program));
        // Random LFO phases and sample-and-hold steps come from a generator
        // seeded from the clock; a fixed seed makes every run the same.
        plugin->engine().random.seed(kSeed);
        plugin->setProgram(program);
        render(kBlock);  // the reset block
        ASSERT_EQ(plugin->vendorSpecific(kUniqueId, kVendorToggleDemo, nullptr, 0), 1);
        float peak = 0;
        double seconds = 0;
        while (plugin->vendorSpecific(kUniqueId, kVendorIsDemoPlaying, nullptr, 0) == 1 || seconds == 0) {
            peak = std::max(peak, renderPeak());
            seconds += kBlock / kRate;
            ASSERT_LT(seconds, kMaxSongSeconds) << "the song does not end";
        }
        EXPECT_FALSE(anyNoteHeld()) << "a note is still held after the song";
        const float endPeak = renderPeak();
        float fadedPeak = endPeak;
        for (double tail = 0; tail < kFadeSeconds; tail += kBlock / kRate) fadedPeak = renderPeak();
        EXPECT_LE(fadedPeak, endPeak * kFadeRatio + kSilentPeak) << "the demo does not fade after its end";
        EXPECT_LE(peak, 1.0f) << "the demo clips: peak " << peak;
        EXPECT_GT(peak, kSilentPeak) << "the demo is silent";
        EXPECT_GT(seconds, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DemoSongsPlay, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vortan::test
