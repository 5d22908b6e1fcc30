// The arithmetic of the parameter laws. The order of operations is part of the
// sound: stored programs were voiced against exactly these roundings.
#include "core/LawMath.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace vortan {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct MidiDepthEntry {
    int32_t slot;
    double width;
};

// Index = MidiDepth value: "None", then wheel and controllers 1..4 at 100 %,
// 50 % and 20 %.
constexpr auto kMidiDepths = std::to_array<MidiDepthEntry>({
    {kNoControllerSlot, 0.0},
    {0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0},
    {0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5},
    {0, 0.2}, {1, 0.2}, {2, 0.2}, {3, 0.2}, {4, 0.2},
});

bool isMidiDepth(int32_t v) { return v >= 0 && static_cast<std::size_t>(v) < kMidiDepths.size(); }

}  // namespace

double exponentialTime(double x) { return kTimeBase * std::exp(kTimeSpan * x); }

// The two branches meet without a jump: at the knee, x of about 0.145, both the line and the
// exponential give about 0.027 s.
double attackTime(double x) { return x < kAttackKnee ? kAttackSlope * x : exponentialTime(x); }

double attackStep(double x, double fs) {
    const double t = attackTime(x);
    // attackTime(0) is 0, so this test also keeps the division away from zero.
    return t < kInstantAttackTime ? 1.0 : 1 / (t * fs);
}

bool envelope1Restarts(double x) { return attackTime(x) < kOscillatorRestartTime; }

double decayCoefficient(double x, double fs) { return 1 / (exponentialTime(x) * fs); }

double lfoPeriod(double x) { return kTimeBase * std::exp((1 - x) * kTimeSpan); }

double lfoPhaseStep(double x, double fs) { return 1 / (lfoPeriod(x) * fs); }

double fadeStep(double x, double fs) { return 1 / (exponentialTime(x) * fs); }

double slotDepth(double x) { return 2 * x - 1; }

double slotDepthMagnitude(double x) { return std::abs(2 * x - 1); }

double portamentoGlideRate(double x, double fs) {
    // Only exactly 0 switches gliding off. The smallest positive x already uses the time law,
    // about 0.5 / 441 per sample at 44100 Hz.
    return x == 0 ? kGlideRateOff : 0.5 / (exponentialTime(x) * fs);
}

double detuneSemitones(double x) { return (x - 0.5) * 2; }

double transposeSemitones(int32_t choice) { return static_cast<double>(choice) - kTransposeCentre; }

double chorusDepthTime(double x) { return kChorusDepthBase * std::exp(kChorusDepthSpan * x); }

double chorusDepthSamples(double x, double fs) { return chorusDepthTime(x) * fs; }

double chorusCentre(double depthSamples) {
    // The margin is half the depth up to 880 samples and a flat 440 beyond: a depth of 400 gives
    // 600, a depth of 2000 gives 2440.
    return depthSamples + std::min(0.5 * depthSamples, kChorusCentreMargin);
}

double chorusSpeedHz(double x) { return 1 / (kChorusSpeedBase * std::exp((1 - x) * kChorusSpeedSpan)); }

double chorusPhaseStep(double x, double fs) { return kTwoPi * chorusSpeedHz(x) / fs; }

double chorusGain(double x) { return 0.5 * x; }

double panGain(double x) { return 0.5 * (1 - x); }

double middleGain(double x) { return 2 * std::min(x, 1 - x); }

// Negative in the lower half of the knob. Its magnitude and middleGain add up to 1: x = 0.25 gives
// -0.5 here and 0.5 there, shown as "50.0% 50.0% 0.0%".
double sideGain(double x) { return 2 * x - 1; }

double midiDepthWidth(int32_t v) { return isMidiDepth(v) ? kMidiDepths[v].width : 0.0; }

int32_t midiDepthSlot(int32_t v) { return isMidiDepth(v) ? kMidiDepths[v].slot : kNoControllerSlot; }

// "None" still has a bit of its own, 1, while an out-of-range value gives 0. The range test must
// come before the shift, which is undefined for a negative count or one of 32 and more.
int32_t midiDepthMask(int32_t v) { return isMidiDepth(v) ? int32_t{1} << v : 0; }

}  // namespace vortan
