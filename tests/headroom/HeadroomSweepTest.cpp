// Headroom under any seed: the demo song of every factory program and the
// survey phrase of every program but the first, each under many seeds of the
// random generators (LFO phases, sample & hold, wander), peak at or below
// -0.3 dBFS. A release-build sweep: it renders about 2000 songs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/DemoRender.h"
#include "tools/render/PluginHost.h"
#include "tools/render/RandomSeed.h"
#include "tools/render/Renderer.h"
#include "tools/render/SoundAnalysis.h"
#include "tools/render/SurveyPhrase.h"

namespace vortan::render {
namespace {

constexpr int kFactoryPrograms = 128;
constexpr int kShards = 16;
constexpr int kProgramsPerShard = kFactoryPrograms / kShards;
constexpr uint64_t kSeeds = 16;
constexpr uint64_t kFirstSeed = 1;
constexpr double kCeilingDbfs = -0.3;
constexpr int kRate = 44100;
constexpr int kBlock = 512;
// Program 0's values are the record defaults the tests rely on; its survey
// phrase is left as it is.
constexpr int kFixedProgram = 0;

std::string pluginPath() {
    const char* path = std::getenv("VORTAN_PLUGIN");
    return path ? path : "";
}

double peakDbfs(const std::vector<float>& interleaved) { return toDbfs(measureLevels(interleaved).peak); }

class Headroom : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (pluginPath().empty()) GTEST_SKIP() << "VORTAN_PLUGIN is not set";
    }
    // A fresh instance for every render, seeded before anything else.
    std::unique_ptr<PluginHost> instance(uint64_t seed) {
        auto host = std::make_unique<PluginHost>(pluginPath(), kRate, kBlock);
        EXPECT_TRUE(seedPlugin(*host, seed));
        return host;
    }
    int firstProgram() const { return GetParam() * kProgramsPerShard; }
};

// The loudest peak of a render over the seeds, and the seed that gave it.
// When the first two seeds give the same samples, the program draws no random
// number that reaches the output, and further seeds would repeat them.
struct Loudest {
    double peakDbfs = -INFINITY;
    uint64_t seed = 0;
};

template <typename Render>
Loudest loudestOverSeeds(const Render& render) {
    Loudest loudest;
    std::vector<float> first;
    for (uint64_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
        const std::vector<float> audio = render(seed);
        const double peak = peakDbfs(audio);
        if (peak > loudest.peakDbfs) {
            loudest.peakDbfs = peak;
            loudest.seed = seed;
        }
        if (seed == kFirstSeed) {
            first = audio;
        } else if (seed == kFirstSeed + 1 && audio == first) {
            break;
        }
    }
    return loudest;
}

TEST_P(Headroom, DemoSongsUnderEverySeed) {
    for (int program = firstProgram(); program < firstProgram() + kProgramsPerShard; ++program) {
        const Loudest loudest = loudestOverSeeds([&](uint64_t seed) {
            const std::unique_ptr<PluginHost> host = instance(seed);
            DemoRender demo = renderDemo(*host, program);
            EXPECT_TRUE(demo.started);
            return std::move(demo.interleaved);
        });
        EXPECT_LE(loudest.peakDbfs, kCeilingDbfs) << "the demo of program " << program << " peaks at "
                                                  << loudest.peakDbfs << " dBFS with seed " << loudest.seed;
        RecordProperty("demo" + std::to_string(program), std::to_string(loudest.peakDbfs));
    }
}

TEST_P(Headroom, SurveyPhraseUnderEverySeed) {
    const SurveyPhrase phrase = makeSurveyPhrase(kRate);
    for (int program = firstProgram(); program < firstProgram() + kProgramsPerShard; ++program) {
        if (program == kFixedProgram) continue;
        const Loudest loudest = loudestOverSeeds([&](uint64_t seed) {
            const std::unique_ptr<PluginHost> host = instance(seed);
            selectProgram(*host, program);
            std::vector<float> audio;
            renderSong(*host, phrase.events, phrase.marks.totalFrames, [&audio](const float* samples, int32_t frames) {
                audio.insert(audio.end(), samples, samples + static_cast<std::ptrdiff_t>(frames) * kWavChannels);
            });
            return audio;
        });
        EXPECT_LE(loudest.peakDbfs, kCeilingDbfs) << "the survey phrase of program " << program << " peaks at "
                                                  << loudest.peakDbfs << " dBFS with seed " << loudest.seed;
        RecordProperty("phrase" + std::to_string(program), std::to_string(loudest.peakDbfs));
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, Headroom, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vortan::render
