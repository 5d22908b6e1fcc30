// What the voices' units cost stepped in lane groups against one by one: 88
// units through a stretch of 64 samples, gathered into groups of L lanes and
// scattered back, or stepped by the scalar unit (width 0). Quote the widths
// as ratios to width 0 of the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/LaneKernels.h"
#include "engine/EngineTables.h"
#include "engine/Lfo.h"
#include "engine/Phazor.h"
#include "engine/Random.h"
#include "engine/VortanOscillator.h"
#include "engine/ZeroedBlock.h"
#include "engine/lanes/LfoLanes.h"
#include "engine/lanes/OscillatorLanes.h"
#include "engine/lanes/PhazorLanes.h"

namespace vortan::bench {
namespace {

constexpr int kUnits = 88;
constexpr int kStretch = 64;

bool cpuRuns(int width) {
    if (width == 4) return __builtin_cpu_supports("avx2");
    if (width == 8) return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return true;
}

lanes::LaneTables laneTables(const EngineTables& t) {
    return lanes::LaneTables{t.sine.data(), t.feedbackCurve.data(), t.ratioUp.data(), t.ratioDown.data()};
}

// How the pitches move: not at all (a held chord), every unit gliding a
// third of a cent per sample (the spectrum twice as fast), or a vibrato of
// a fiftieth of a cent per sample on all three pitches, which crosses a
// whole cent about once per stretch.
enum Motion { kHeld = 0, kGliding = 1, kVibrato = 2 };

double glideAt(int motion, int s) { return motion == kGliding ? 0.003 * s : 0.0; }
// Each unit's vibrato starts at its own fraction of a cent.
double vibratoAt(int motion, int u, int s) { return motion == kVibrato ? 0.001 * (u % 7) + 0.0002 * s : 0.0; }

// The pitches of unit u at sample s.
struct OscillatorInputs {
    std::vector<double> pitch, spectrumPitch, formantPitch;  // [u * kStretch + s]
    OscillatorInputs(int motion) {
        for (int u = 0; u < kUnits; ++u) {
            for (int s = 0; s < kStretch; ++s) {
                const double glide = glideAt(motion, s);
                const double vibrato = vibratoAt(motion, u, s);
                pitch.push_back(30 + (u % 40) + glide + vibrato);
                spectrumPitch.push_back(50 + (u % 50) + 2 * glide + vibrato);
                formantPitch.push_back(60 + (u % 30) + glide + vibrato);
            }
        }
    }
};

template <int L>
void oscillatorGroups(benchmark::State& state, std::vector<VortanOscillator>& units, const OscillatorInputs& in,
                      const lanes::LaneTables& t) {
    // The inputs of each group as the kernel takes them: L values per sample.
    constexpr int kGroups = kUnits / L;
    std::vector<double> pitch(kUnits * kStretch), spectrum(kUnits * kStretch), formant(kUnits * kStretch);
    for (int g = 0; g < kGroups; ++g)
        for (int s = 0; s < kStretch; ++s)
            for (int k = 0; k < L; ++k) {
                const int from = (g * L + k) * kStretch + s;
                const int to = (g * kStretch + s) * L + k;
                pitch[to] = in.pitch[from];
                spectrum[to] = in.spectrumPitch[from];
                formant[to] = in.formantPitch[from];
            }
    lanes::OscillatorLanes<L> group;
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) {
            for (int k = 0; k < L; ++k) lanes::gatherOscillator<L>(group, k, units[g * L + k]);
            const int at = g * kStretch * L;
            runLanes(group, t, &pitch[at], &spectrum[at], &formant[at], true, kStretch);
            for (int k = 0; k < L; ++k) lanes::scatterOscillator<L>(group, k, units[g * L + k]);
        }
        benchmark::ClobberMemory();
    }
}

// Args: width (0 = the scalar unit), motion of the pitches.
void oscillatorStretch(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (!cpuRuns(width)) {
        state.SkipWithError("this CPU cannot run the width");
        return;
    }
    const EngineTables& tables = EngineTables::shared();
    const OscillatorInputs in(static_cast<int>(state.range(1)));
    std::vector<VortanOscillator> units(kUnits);
    for (VortanOscillator& o : units) {
        o.wire(&tables, true);
        o.setSampleRate(44100);
    }
    const lanes::LaneTables t = laneTables(tables);
    switch (width) {
        case 2: oscillatorGroups<2>(state, units, in, t); break;
        case 4: oscillatorGroups<4>(state, units, in, t); break;
        case 8: oscillatorGroups<8>(state, units, in, t); break;
        default:
            for (auto _ : state) {
                for (int u = 0; u < kUnits; ++u) {
                    const int at = u * kStretch;
                    for (int s = 0; s < kStretch; ++s)
                        units[u].stepVortan(in.pitch[at + s], in.spectrumPitch[at + s], in.formantPitch[at + s]);
                }
                benchmark::ClobberMemory();
            }
    }
    state.SetItemsProcessed(state.iterations() * kUnits * kStretch);
}
BENCHMARK(oscillatorStretch)
    ->Name("OscillatorLanes")
    ->ArgNames({"width", "moving"})
    ->ArgsProduct({{0, 2, 4, 8}, {kHeld, kGliding, kVibrato}})
    ->Unit(benchmark::kMicrosecond);

template <int L>
void lfoGroups(benchmark::State& state, std::vector<Lfo>& units, const std::vector<double>& master,
               const lanes::LaneTables& t) {
    // The master's value is the same for every lane.
    std::vector<double> masterLanes(kStretch * L);
    for (int s = 0; s < kStretch; ++s)
        for (int k = 0; k < L; ++k) masterLanes[s * L + k] = master[s];
    lanes::LfoLanes<L> group;
    for (auto _ : state) {
        for (int g = 0; g < kUnits / L; ++g) {
            for (int k = 0; k < L; ++k) lanes::gatherLfo<L>(group, k, units[g * L + k]);
            runLanes(group, t, masterLanes.data(), kStretch);
            for (int k = 0; k < L; ++k) lanes::scatterLfo<L>(group, k, units[g * L + k]);
        }
        benchmark::ClobberMemory();
    }
}

// Args: width (0 = the scalar unit), waveforms: 0 every LFO a sine, 1 sine,
// square, ramp and master-following in turn.
void lfoStretch(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (!cpuRuns(width)) {
        state.SkipWithError("this CPU cannot run the width");
        return;
    }
    const EngineTables& tables = EngineTables::shared();
    Random random;
    Lfo masterLfo;
    std::vector<Lfo> units(kUnits);
    for (int u = 0; u < kUnits; ++u) {
        Lfo& lfo = units[u];
        lfo.wire(&tables, &random, &masterLfo);
        lfo.setPhaseStep(0.0001 * (1 + u % 13));
        lfo.setFadeStep(0.00005);
        const bool mixed = state.range(1) != 0;
        lfo.setWaveform(mixed ? u % 3 : static_cast<int32_t>(LfoWaveform::Sine));
        lfo.setMode(mixed && u % 4 == 3 ? static_cast<int32_t>(LfoMode::Master)
                                        : static_cast<int32_t>(LfoMode::SyncToNote));
        lfo.startLfo(true, 0);
    }
    std::vector<double> master(kStretch);
    for (int s = 0; s < kStretch; ++s) master[s] = 0.001 * s;
    const lanes::LaneTables t = laneTables(tables);
    switch (width) {
        case 2: lfoGroups<2>(state, units, master, t); break;
        case 4: lfoGroups<4>(state, units, master, t); break;
        case 8: lfoGroups<8>(state, units, master, t); break;
        default:
            for (auto _ : state) {
                for (Lfo& lfo : units)
                    for (int s = 0; s < kStretch; ++s) lfo.stepLfo(master[s]);
                benchmark::ClobberMemory();
            }
    }
    state.SetItemsProcessed(state.iterations() * kUnits * kStretch);
}
BENCHMARK(lfoStretch)
    ->Name("LfoLanes")
    ->ArgNames({"width", "mixed"})
    ->ArgsProduct({{0, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The inputs of unit u at sample s: [u * kStretch + s].
struct PhazorInputs {
    std::vector<double> input, pitch, feedbackControl;
    // The pitch glides a cent per sample (the feedback control moving too),
    // or moves by the oscillators' vibrato.
    PhazorInputs(int motion) {
        for (int u = 0; u < kUnits; ++u) {
            for (int s = 0; s < kStretch; ++s) {
                input.push_back(0.001 * ((u * 7 + s * 13) % 101) - 0.05);
                const double vibrato = vibratoAt(motion, u, s);
                pitch.push_back(30 + (u % 50) + (motion == kGliding ? 0.01 * s : 0.0) + vibrato);
                feedbackControl.push_back(0.3 + 0.002 * (u % 50) + (motion == kGliding ? 0.0001 * s : 0.0));
            }
        }
    }
};

template <int L>
void phazorGroups(benchmark::State& state, std::vector<Phazor>& units, const PhazorInputs& in,
                  const lanes::LaneTables& t) {
    constexpr int kGroups = kUnits / L;
    std::vector<double> input(kUnits * kStretch), pitch(kUnits * kStretch), feedback(kUnits * kStretch);
    for (int g = 0; g < kGroups; ++g)
        for (int s = 0; s < kStretch; ++s)
            for (int k = 0; k < L; ++k) {
                const int from = (g * L + k) * kStretch + s;
                const int to = (g * kStretch + s) * L + k;
                input[to] = in.input[from];
                pitch[to] = in.pitch[from];
                feedback[to] = in.feedbackControl[from];
            }
    lanes::PhazorLanes<L> group;
    for (auto _ : state) {
        for (int g = 0; g < kGroups; ++g) {
            for (int k = 0; k < L; ++k) lanes::gatherPhazor<L>(group, k, units[g * L + k]);
            const int at = g * kStretch * L;
            runLanes(group, t, &input[at], &pitch[at], &feedback[at], kStretch);
            for (int k = 0; k < L; ++k) lanes::scatterPhazor<L>(group, k, units[g * L + k]);
        }
        benchmark::ClobberMemory();
    }
}

// Args: width (0 = the scalar unit), motion of the pitch.
void phazorStretch(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (!cpuRuns(width)) {
        state.SkipWithError("this CPU cannot run the width");
        return;
    }
    const EngineTables& tables = EngineTables::shared();
    ZeroedBlock lines(static_cast<size_t>(kUnits) * Phazor::kLineSize);
    std::vector<Phazor> units(kUnits);
    for (int u = 0; u < kUnits; ++u) {
        units[u].wire(&tables, lines.data() + static_cast<size_t>(u) * Phazor::kLineSize);
        units[u].setSampleRate(44100);
    }
    const PhazorInputs in(static_cast<int>(state.range(1)));
    const lanes::LaneTables t = laneTables(tables);
    switch (width) {
        case 2: phazorGroups<2>(state, units, in, t); break;
        case 4: phazorGroups<4>(state, units, in, t); break;
        case 8: phazorGroups<8>(state, units, in, t); break;
        default:
            for (auto _ : state) {
                for (int u = 0; u < kUnits; ++u) {
                    const int at = u * kStretch;
                    for (int s = 0; s < kStretch; ++s)
                        units[u].stepPhazor(in.input[at + s], in.pitch[at + s], in.feedbackControl[at + s]);
                }
                benchmark::ClobberMemory();
            }
    }
    state.SetItemsProcessed(state.iterations() * kUnits * kStretch);
}
BENCHMARK(phazorStretch)
    ->Name("PhazorLanes")
    ->ArgNames({"width", "moving"})
    ->ArgsProduct({{0, 2, 4, 8}, {kHeld, kGliding, kVibrato}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vortan::bench

BENCHMARK_MAIN();
