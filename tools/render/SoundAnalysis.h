// Measurements on rendered audio for the survey: levels, spectral centroid,
// attack and release times, and the flags for clipping, silence and NaN.
// Plain functions on sample buffers, so they can be tried on known signals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/render/SurveyPhrase.h"

namespace vortan::render {

constexpr double kSilentDbfs = -60.0;          // a render whose peak stays below this is SILENT
constexpr double kAttackDropDb = 3.0;          // attack: time to reach the note's peak less this
constexpr double kDecayDropDb = 60.0;          // decay: time to fall this far below the level at release
constexpr double kReleaseReferenceSeconds = 0.05;  // the level at release is the peak over this time before it

struct SignalLevels {
    double peak = 0.0;  // largest |sample| among the finite ones
    double rms = 0.0;   // over the finite samples
    int64_t clipped = 0;    // finite samples with |sample| > 1
    int64_t nonFinite = 0;  // NaN or infinity
};
SignalLevels measureLevels(std::span<const float> samples);

// Per frame of interleaved audio: the largest |sample| over the channels
// (non-finite samples count as 0), and the average of the channels.
std::vector<float> framePeaks(std::span<const float> interleaved, int channels);
std::vector<float> monoMix(std::span<const float> interleaved, int channels);

// The magnitude-weighted mean frequency of a Hann-windowed FFT over the last
// power-of-two length of `mono` (at most kMaxCentroidFft frames). Nothing for
// silence or fewer than kMinCentroidFft frames.
constexpr std::size_t kMinCentroidFft = 1024;
constexpr std::size_t kMaxCentroidFft = 65536;
std::optional<double> spectralCentroid(std::span<const float> mono, int sampleRate);

enum class TimingState { Measured, Silent, NotReached };
struct Timing {
    TimingState state = TimingState::Silent;
    double seconds = 0.0;  // when Measured
};

// From `noteOn` to the first frame whose peak reaches the note's peak (the
// largest in [noteOn, windowEnd)) less kAttackDropDb. Silent when that peak is
// below kSilentDbfs. The resolution is a period of the lowest partial.
Timing attackTime(std::span<const float> peaks, int64_t noteOn, int64_t windowEnd, int sampleRate);

// From `release` to the end of the last frame still within kDecayDropDb of the
// level at release. Silent when that level is below kSilentDbfs; NotReached
// when the sound is still that loud at the end of the buffer.
Timing decayTime(std::span<const float> peaks, int64_t release, int sampleRate);

struct SoundFlags {
    bool clip = false;
    bool silent = false;
    bool nan = false;
};
std::string flagsText(const SoundFlags& flags);  // "CLIP SILENT NAN", or empty
// The flags of a render from its levels.
SoundFlags flagsFor(const SignalLevels& levels);

struct SoundReport {
    SignalLevels levels;
    double peakDbfs = 0.0;  // -infinity for silence
    double rmsDbfs = 0.0;
    std::optional<double> centroidHz;
    Timing attack;
    Timing decay;
    SoundFlags flags;
};

// All measurements of a survey render of `channels` interleaved channels.
SoundReport analyseRender(std::span<const float> interleaved, int channels, int sampleRate, const PhraseMarks& marks);

}  // namespace vortan::render
