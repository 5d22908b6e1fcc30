// Whether release tails and the silence after them slow the engine down:
// denormal numbers in decaying state would show as blocks that get slower
// as the sound dies away, and as a difference when the CPU flushes them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define VORTAN_BENCH_HAS_MXCSR 1
#endif

#include "bench/BenchPlugin.h"

namespace vortan::bench {
namespace {

constexpr double kHeldSeconds = 2.0;
constexpr double kLastSeconds = 5.0;     // the end of the tail that is compared
constexpr double kFirstSeconds = 0.5;    // the blocks right after the release
constexpr int kBlocksPerSecond = static_cast<int>(1.0 / kBlockSeconds + 0.5);
constexpr double kMicro = 1e6;
// A tail that costs this much more than it should is worth a look.
constexpr double kSlowRatio = 1.5;
// C minor over three octaves: eight voices, low and high.
constexpr int kChord[] = {36, 43, 48, 51, 55, 60, 63, 67};
constexpr int kChordVoices = static_cast<int>(std::size(kChord));

#ifdef VORTAN_BENCH_HAS_MXCSR
constexpr unsigned kFlushToZero = 0x8000;       // MXCSR FTZ: subnormal results become 0
constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR DAZ: subnormal inputs read as 0
#endif

// Sets or clears the CPU's flushing of subnormal numbers for this thread.
class DenormalMode {
public:
    explicit DenormalMode(bool flush) {
#ifdef VORTAN_BENCH_HAS_MXCSR
        saved_ = _mm_getcsr();
        const unsigned bits = kFlushToZero | kDenormalsAreZero;
        _mm_setcsr(flush ? (saved_ | bits) : (saved_ & ~bits));
#else
        (void)flush;
#endif
    }
    ~DenormalMode() {
#ifdef VORTAN_BENCH_HAS_MXCSR
        _mm_setcsr(saved_);
#endif
    }
    DenormalMode(const DenormalMode&) = delete;
    DenormalMode& operator=(const DenormalMode&) = delete;

private:
    unsigned saved_ = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Seconds one block takes.
double timedBlock(BenchPlugin& synth) {
    const auto start = std::chrono::steady_clock::now();
    synth.renderBlock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool subnormal(double x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Subnormal values in the voices' visible state and the last output.
int subnormalState(TarvexVst& plugin) {
    int count = 0;
    SynthEngine& e = plugin.engine();
    for (int i = 0; i < VoicePool::kVoiceCount; ++i) {
        const Voice& v = e.pool.voice(i);
        const double values[] = {v.level, v.highPassedOutput, v.dcBlockerState, v.envelopes[0].level(),
                                 v.envelopes[1].level(), v.lfos[0].output(), v.lfos[1].output(),
                                 v.oscillator1.grainOutput(), v.oscillator1.formantOutput(),
                                 v.oscillator2.grainOutput(), v.phazor.output()};
        for (double x : values) count += subnormal(x) ? 1 : 0;
    }
    for (double x : plugin.lastOutput()) count += subnormal(x) ? 1 : 0;
    return count;
}

// One block of each plug-in, timed; the flushed one renders with the CPU
// flushing subnormal numbers. Interleaving the three keeps the comparison
// fair on a machine whose speed drifts.
struct BlockTimes {
    double tail = 0;
    double flushed = 0;
    double fresh = 0;
};

struct TailRun {
    BlockTimes held;                  // medians with the chord held
    std::vector<BlockTimes> blocks;   // after the release
    std::vector<int> voices;          // sounding in the played plug-in after each block
    int subnormalSamples = 0;         // in its rendered tail
    int subnormalStateEnd = 0;        // in its voices at the end
    int silentFrom = -1;              // first block after which no voice sounds
};

class TailPlayers {
public:
    explicit TailPlayers(double releaseKnob) {
        for (BenchPlugin* p : {&tail_, &flushed_, &fresh_}) {
            p->setReleases(releaseKnob);
            p->settle();
        }
    }
    void press() {
        tail_.press(kChord);
        flushed_.press(kChord);
    }
    void release() {
        tail_.release(kChord);
        flushed_.release(kChord);
    }
    BlockTimes step() {
        BlockTimes t;
        t.tail = timedBlock(tail_);
        {
            DenormalMode flush(true);
            t.flushed = timedBlock(flushed_);
        }
        t.fresh = timedBlock(fresh_);
        return t;
    }
    BenchPlugin& tail() { return tail_; }

private:
    BenchPlugin tail_;
    BenchPlugin flushed_;
    BenchPlugin fresh_;
};

double medianOf(const std::vector<BlockTimes>& v, double BlockTimes::*field, size_t first, size_t last) {
    last = std::min(last, v.size());
    std::vector<double> values;
    for (size_t i = first; i < last; ++i) values.push_back(v[i].*field);
    return median(values);
}

TailRun runTail(double releaseKnob, double tailSeconds) {
    DenormalMode plain(false);
    TailRun run;
    TailPlayers players(releaseKnob);
    players.press();
    const int heldBlocks = static_cast<int>(kHeldSeconds / 2 * kBlocksPerSecond);
    for (int b = 0; b < heldBlocks; ++b) players.step();
    std::vector<BlockTimes> held;
    for (int b = 0; b < heldBlocks; ++b) held.push_back(players.step());
    run.held = {medianOf(held, &BlockTimes::tail, 0, held.size()), medianOf(held, &BlockTimes::flushed, 0, held.size()),
                medianOf(held, &BlockTimes::fresh, 0, held.size())};
    players.release();
    BenchPlugin& synth = players.tail();
    const int tailBlocks = static_cast<int>(tailSeconds * kBlocksPerSecond);
    for (int b = 0; b < tailBlocks; ++b) {
        run.blocks.push_back(players.step());
        const int sounding = synth.activeVoices();
        run.voices.push_back(sounding);
        if (sounding == 0 && run.silentFrom < 0) run.silentFrom = b;
        if (sounding != 0) run.silentFrom = -1;
        for (size_t i = 0; i < synth.left().size(); ++i)
            run.subnormalSamples += (std::fpclassify(synth.left()[i]) == FP_SUBNORMAL) +
                                    (std::fpclassify(synth.right()[i]) == FP_SUBNORMAL);
    }
    run.subnormalStateEnd = subnormalState(synth.plugin());
    return run;
}

// Per second of the tail: voices, block costs, and the cost per sounding
// voice above the idle plug-in's. The ratio to the held chord counts that
// cost in idle blocks of the same moment, so that the machine's drifting speed
// cancels. Returns the largest ratio over the seconds in which no voice was culled.
double printSeconds(const TailRun& run) {
    const double heldPerVoice = (run.held.tail - run.held.fresh) / kChordVoices / run.held.fresh;
    std::printf("    second  voices  us/block  idle us/block  flushed us/block  us/voice-block  vs held\n");
    double worst = 0;
    const size_t seconds = run.blocks.size() / kBlocksPerSecond;
    for (size_t s = 0; s < seconds; ++s) {
        const size_t first = s * kBlocksPerSecond;
        const size_t last = first + kBlocksPerSecond;
        const int voicesAtStart = first == 0 ? kChordVoices : run.voices[first - 1];
        const bool steady = std::all_of(run.voices.begin() + static_cast<long>(first),
                                        run.voices.begin() + static_cast<long>(last),
                                        [&](int v) { return v == voicesAtStart; });
        const double block = medianOf(run.blocks, &BlockTimes::tail, first, last);
        const double fresh = medianOf(run.blocks, &BlockTimes::fresh, first, last);
        const double flushed = medianOf(run.blocks, &BlockTimes::flushed, first, last);
        const bool changes = !steady || (s > 0 && run.voices[first - 1] != 0) || voicesAtStart != 0;
        if (!changes && s % 10 != 0 && s + 1 != seconds) continue;
        std::printf("    %6zu  %6d%s  %8.2f  %13.2f  %16.2f", s, run.voices[last - 1], steady ? " " : "*",
                    block * kMicro, fresh * kMicro, flushed * kMicro);
        if (steady && voicesAtStart > 0) {
            const double perVoice = (block - fresh) / voicesAtStart;
            const double ratio = perVoice / fresh / heldPerVoice;
            worst = std::max(worst, ratio);
            std::printf("  %14.2f  %6.2fx", perVoice * kMicro, ratio);
        }
        std::printf("\n");
    }
    return worst;
}

void report(const char* title, double releaseKnob, double tailSeconds) {
    std::printf("\n== %s (release knob %.2f), chord of %d voices, %.0f s after the release ==\n", title, releaseKnob,
                kChordVoices, tailSeconds);
    const TailRun run = runTail(releaseKnob, tailSeconds);
    std::printf("  chord held: %.2f us/block (%.2f with FTZ+DAZ), idle plug-in %.2f us/block: %.2f us per voice-block\n",
                run.held.tail * kMicro, run.held.flushed * kMicro, run.held.fresh * kMicro,
                (run.held.tail - run.held.fresh) / kChordVoices * kMicro);
    std::printf("  (* = voices were culled during that second; the voice count is the one at its end)\n");
    const double worstVoice = printSeconds(run);
    const size_t blocks = run.blocks.size();
    const size_t lastFrom = blocks - static_cast<size_t>(kLastSeconds * kBlocksPerSecond);
    const size_t firstTo = static_cast<size_t>(kFirstSeconds * kBlocksPerSecond);
    const double first = medianOf(run.blocks, &BlockTimes::tail, 0, firstTo);
    const double last = medianOf(run.blocks, &BlockTimes::tail, lastFrom, blocks);
    const double lastFresh = medianOf(run.blocks, &BlockTimes::fresh, lastFrom, blocks);
    const double lastFlushed = medianOf(run.blocks, &BlockTimes::flushed, lastFrom, blocks);
    std::printf("  ratios, last %.0f s:  / first %.1f s after the release %.2f\n", kLastSeconds, kFirstSeconds,
                last / first);
    std::printf("                       / never-played plug-in %.2f;  / same tail with FTZ+DAZ %.2f\n",
                last / lastFresh, last / lastFlushed);
    if (run.silentFrom >= 0) {
        const size_t from = static_cast<size_t>(run.silentFrom) + 1;
        const double silentStart = medianOf(run.blocks, &BlockTimes::tail, from, from + kBlocksPerSecond);
        const double freshThen = medianOf(run.blocks, &BlockTimes::fresh, from, from + kBlocksPerSecond);
        std::printf("  last voice culled after %.2f s; its first second of silence %.2f us/block"
                    " (never-played plug-in then %.2f), last %.0f s %.2f\n",
                    static_cast<double>(from) * kBlockSeconds, silentStart * kMicro, freshThen * kMicro, kLastSeconds,
                    last * kMicro);
    } else {
        std::printf("  voices still sounding at the end\n");
    }
    std::printf("  worst per-voice cost in the tail / held chord %.2f\n", worstVoice);
    std::printf("  subnormal output samples in the tail: %d; subnormal voice state at its end: %d\n",
                run.subnormalSamples, run.subnormalStateEnd);
    const double flushedRatio = last / lastFlushed;
    const bool slow = worstVoice > kSlowRatio || last / lastFresh > kSlowRatio || flushedRatio > kSlowRatio;
    std::printf("  verdict: %s\n", slow ? "TAIL IS SLOWER than it should be" : "no slowdown from tails or silence");
}

}  // namespace
}  // namespace vortan::bench

int main() {
    using namespace vortan::bench;
    useScratchUserFolder();
    constexpr double kProgramRelease = 0.5;
    constexpr double kLongestRelease = 1.0;
    // The longest release fades for well over a minute before its voices are culled.
    constexpr double kProgramTailSeconds = 60.0;
    constexpr double kLongestTailSeconds = 180.0;
    report("release of the program", kProgramRelease, kProgramTailSeconds);
    report("longest release", kLongestRelease, kLongestTailSeconds);
    return 0;
}
