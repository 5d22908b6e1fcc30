// What rendering costs: per sounding voice, with no voice at all, and what
// building the plug-in object costs. Rendering runs in host-sized blocks.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchPlugin.h"

namespace vortan::bench {
namespace {

// Long enough for the attack and the envelope-1 hold to be over: from then on
// the held voices do the same work every sample.
constexpr double kAttackSeconds = 0.5;
constexpr double kPercent = 100.0;
constexpr double kNanosecondsPerSecond = 1e9;

// CPU time of the benchmark thread, as the "CPU" column counts it.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / kNanosecondsPerSecond;
}

// Renders one block per iteration; returns the CPU seconds per block.
double renderBlocks(benchmark::State& state, BenchPlugin& synth) {
    const double start = threadSeconds();
    for (auto _ : state) {
        synth.renderBlock();
        benchmark::DoNotOptimize(synth.left().data());
    }
    const double iterations = static_cast<double>(state.iterations());
    return iterations > 0 ? (threadSeconds() - start) / iterations : 0;
}

// A knob the host automates: a new value every block keeps its glide running.
constexpr double kAutomatedCentre = 0.504388;  // the program's own value
constexpr double kAutomatedSwing = 0.01;

// The render loop of a benchmark: stretches 0 renders every voice sample by
// sample (the reference loop); in stretches, lanes voices side by side (0 one
// after the other, -1 the widest this CPU runs). False when the CPU cannot.
bool chooseLoop(benchmark::State& state, BenchPlugin& synth, int64_t stretches, int64_t lanes) {
    synth.plugin().setVoiceStretches(stretches != 0);
    if (lanes < 0 || synth.plugin().engine().setLaneWidth(static_cast<int>(lanes))) return true;
    state.SkipWithError(("this CPU does not run " + std::to_string(lanes) + " lanes").c_str());
    return false;
}

// Sounding voices of the benchmark program, keys held for the whole run;
// with automated, the host moves the first oscillator's spectrum knob every
// block; stretches and lanes choose the loop (chooseLoop).
void soundingVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const bool automated = state.range(1) != 0;
    BenchPlugin synth;
    if (!chooseLoop(state, synth, state.range(2), state.range(3))) return;
    synth.settle();
    const std::vector<int> keys = spreadKeys(voices);
    synth.press(keys);
    synth.renderSeconds(kAttackSeconds);
    if (synth.activeVoices() != voices) {
        state.SkipWithError(("voices sounding before the run: " + std::to_string(synth.activeVoices())).c_str());
        return;
    }
    const int32_t knob = findParameter(FieldMember::Amount, static_cast<int>(DestinationId::Vortan1Spectrum), 0);
    double swing = kAutomatedSwing;
    const double start = threadSeconds();
    for (auto _ : state) {
        if (automated) {
            synth.plugin().setParameter(knob, static_cast<float>(kAutomatedCentre + swing));
            swing = -swing;
        }
        synth.renderBlock();
        benchmark::DoNotOptimize(synth.left().data());
    }
    const double blockSeconds = (threadSeconds() - start) / static_cast<double>(state.iterations());
    if (synth.activeVoices() != voices) {
        state.SkipWithError(("voices sounding after the run: " + std::to_string(synth.activeVoices())).c_str());
        return;
    }
    state.counters["ns_per_voice_sample"] = blockSeconds * kNanosecondsPerSecond / (kBlockFrames * voices);
    state.counters["x_real_time"] = kBlockSeconds / blockSeconds;
}
BENCHMARK(soundingVoices)->Name("SoundingVoices")->ArgNames({"voices", "automated", "stretches", "lanes"})
    ->Args({1, 0, 1, -1})->Args({8, 0, 1, -1})->Args({32, 0, 1, -1})->Args({88, 1, 1, -1})
    ->Args({88, 0, 0, 0})->Args({88, 1, 0, 0})
    ->ArgsProduct({{88}, {0}, {1}, {0, 2, 4, 8}})
    ->Unit(benchmark::kMicrosecond);

// Keys held on a factory program as it stands (its own mangler setting), at
// a sample rate in Hz; voices that fall silent are not counted.
void factoryKeys(benchmark::State& state, int keys) {
    BenchPlugin synth(FactorySetup{static_cast<int>(state.range(0)), static_cast<double>(state.range(1))});
    if (!chooseLoop(state, synth, state.range(2), state.range(3))) return;
    synth.settle();
    synth.press(spreadKeys(keys));
    synth.renderSeconds(kAttackSeconds);
    const double blockSeconds = renderBlocks(state, synth);
    const int voices = synth.activeVoices();
    state.counters["voices"] = voices;
    if (voices > 0)
        state.counters["ns_per_voice_sample"] = blockSeconds * kNanosecondsPerSecond / (kBlockFrames * voices);
    state.counters["x_real_time"] = synth.blockSeconds() / blockSeconds;
}

// All 88 keys.
void factoryVoices(benchmark::State& state) { factoryKeys(state, VoicePool::kVoiceCount); }
BENCHMARK(factoryVoices)->Name("FactoryVoices")->ArgNames({"program", "rate", "stretches", "lanes"})
    ->ArgsProduct({{0, 7, 35, 36, 49, 109}, {44100}, {0}, {0}})
    ->ArgsProduct({{0, 7, 35, 36, 49, 109}, {44100}, {1}, {0, 2, 4, 8}})
    ->Args({0, 96000, 0, 0})->ArgsProduct({{0}, {96000}, {1}, {0, 2, 4, 8}})
    ->Unit(benchmark::kMicrosecond);

// Eight keys: what is shared by all voices (master LFOs, chorus, mangler,
// the render loop) weighs more.
constexpr int kFewKeys = 8;
void factoryFewVoices(benchmark::State& state) { factoryKeys(state, kFewKeys); }
BENCHMARK(factoryFewVoices)->Name("FactoryFewVoices")->ArgNames({"program", "rate", "stretches", "lanes"})
    ->ArgsProduct({{0, 35, 49, 109}, {44100}, {1}, {-1}})->Args({0, 96000, 1, -1})
    ->Unit(benchmark::kMicrosecond);

// No voice sounding: parameter glides, master LFOs, chorus and, when chosen,
// the mangler still run every sample.
void idleBlock(benchmark::State& state) {
    BenchPlugin synth(static_cast<int>(state.range(0)));
    synth.settle();
    if (synth.activeVoices() != 0) {
        state.SkipWithError("a voice is sounding");
        return;
    }
    // Share of one core that keeping up with 44.1 kHz in such blocks takes.
    state.counters["percent_of_core"] = kPercent * renderBlocks(state, synth) / kBlockSeconds;
}
BENCHMARK(idleBlock)->Name("IdleBlock")->ArgName("mangler")->Arg(kNoMangler)->Arg(kBenchManglerType)
    ->Unit(benchmark::kMicrosecond);

// A program switch in a host running small buffers: the block that takes the
// switch against an ordinary block of the same size, with no voice sounding.
// played: how many voices sounded (for a second, then released until they
// died away) since the previous switch, so their delay lines hold sound that
// the switch must clear; 0 for an instance that only switches. x_ordinary
// compares the switch blocks with the ordinary block that follows each of
// them, in the same state (nothing sounding), timed the same way; both
// timings leave out the reading of the clock.
constexpr int32_t kSmallBlockFrames = 64;
constexpr double kPlayedSeconds = 1.0;
constexpr double kDieAwaySeconds = 10.0;

// Reading the thread's CPU clock is a system call that costs about as much
// as a small block; the two reads around a timed block count part of it. The
// median of many empty timings is taken off each timing below.
double clockReadSeconds() {
    constexpr int kReads = 201;
    std::vector<double> empty(kReads);
    for (double& e : empty) {
        const double start = threadSeconds();
        e = threadSeconds() - start;
    }
    std::nth_element(empty.begin(), empty.begin() + kReads / 2, empty.end());
    return empty[kReads / 2];
}

void programSwitchBlock(benchmark::State& state) {
    const int played = static_cast<int>(state.range(0));
    BenchPlugin synth;
    synth.settle();
    const std::vector<int> keys = spreadKeys(played > 0 ? played : 1);
    int32_t program = 0;
    double switchSeconds = 0;
    double ordinarySeconds = 0;
    const double clockRead = clockReadSeconds();
    const auto timed = [clockRead](double start) { return std::max(0.0, threadSeconds() - start - clockRead); };
    for (auto _ : state) {
        if (played > 0) {
            synth.press(keys);
            synth.renderSeconds(kPlayedSeconds);
            synth.release(keys);
            for (int b = 0; b * kBlockSeconds < kDieAwaySeconds && synth.activeVoices() > 0; ++b) synth.renderBlock();
        }
        program = 1 - program;
        synth.plugin().setProgram(program);
        const double start = threadSeconds();
        synth.renderBlock(kSmallBlockFrames);
        const double switchBlock = timed(start);
        state.SetIterationTime(switchBlock);
        benchmark::DoNotOptimize(synth.left().data());
        if (synth.plugin().isResetRequested()) {
            state.SkipWithError("the switch was not taken in its block");
            return;
        }
        const double ordinaryStart = threadSeconds();
        synth.renderBlock(kSmallBlockFrames);
        ordinarySeconds += timed(ordinaryStart);
        switchSeconds += switchBlock;
        benchmark::DoNotOptimize(synth.left().data());
    }
    if (ordinarySeconds > 0) state.counters["x_ordinary"] = switchSeconds / ordinarySeconds;
}
BENCHMARK(programSwitchBlock)->Name("ProgramSwitchBlock64")->ArgName("played")->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMicrosecond);
// Each of these iterations plays for seconds first: a fixed count keeps the run short.
constexpr int kPlayedIterations = 10;
BENCHMARK(programSwitchBlock)->Name("ProgramSwitchBlock64")->ArgName("played")->Arg(8)->Arg(88)
    ->Iterations(kPlayedIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ordinarySmallBlock(benchmark::State& state) {
    BenchPlugin synth;
    synth.settle();
    for (auto _ : state) {
        synth.renderBlock(kSmallBlockFrames);
        benchmark::DoNotOptimize(synth.left().data());
    }
}
BENCHMARK(ordinarySmallBlock)->Name("OrdinaryBlock64")->Unit(benchmark::kMicrosecond);

// Building the plug-in object as the entry point does; tearing it down is not
// timed. With firstStart the user bank file is removed before each build, so
// every build creates it.
void construction(benchmark::State& state) {
    const bool firstStart = state.range(0) != 0;
    const std::string bankFile = scratchBankFile();
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            std::remove(bankFile.c_str());
            state.ResumeTiming();
        }
        auto plugin = std::make_unique<TarvexVst>(nullptr);
        benchmark::DoNotOptimize(plugin.get());
        state.PauseTiming();
        plugin.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(construction)->Name("Construction")->ArgName("firstStart")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vortan::bench

int main(int argc, char** argv) {
    vortan::bench::useScratchUserFolder();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
