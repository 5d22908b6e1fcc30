// The survey's measurements.
#include "tools/render/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "tools/render/Renderer.h"

namespace vortan::render {

namespace {

// Measures a finished render held in memory as interleaved samples. Levels come straight from
// those samples, while timing works on one peak per frame and brightness on a mono mix put through
// an FFT. The phrase marks say which frames belong to the first note, the held part and the final
// release. Non-finite samples are counted once and otherwise skipped or read as zero, so they
// cannot spread into the other results. Decibel limits are turned into linear factors here, so
// that samples can be compared with them directly.
double fromDb(double db) { return std::pow(10.0, db / 20.0); }

// At -60 dB this is 10^(-3) = 0.001 of full scale.
const double kSilentLevel = fromDb(kSilentDbfs);

// Iterative radix-2 FFT in place; the size must be a power of two.
void fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Puts the elements in bit-reversed order, with j stepping as a counter that carries from the
    // top bit down. For n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a
    // pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    // Each pass joins neighbouring transforms of half the length into one of the full length,
    // until a single one spans the data.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                // Twiddles computed directly rather than by repeated rotation, which drifts for long sizes.
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                // Both inputs are copied out first because the results overwrite their places.
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}

float finiteOrZero(float sample) { return std::isfinite(sample) ? sample : 0.0f; }

}  // namespace

SignalLevels measureLevels(std::span<const float> samples) {
    SignalLevels levels;
    double sumSquares = 0.0;
    int64_t finite = 0;
    for (const float sample : samples) {
        if (!std::isfinite(sample)) {
            ++levels.nonFinite;
            continue;
        }
        const double magnitude = std::fabs(static_cast<double>(sample));
        levels.peak = std::max(levels.peak, magnitude);
        // A sample of exactly 1.0 or -1.0 does not count as clipped.
        if (magnitude > 1.0) ++levels.clipped;
        sumSquares += magnitude * magnitude;
        ++finite;
    }
    if (finite > 0) levels.rms = std::sqrt(sumSquares / static_cast<double>(finite));
    return levels;
}

std::vector<float> framePeaks(std::span<const float> interleaved, int channels) {
    // An incomplete last frame is ignored: 7 samples in 2 channels make 3 frames. A channel count
    // of zero or less gives an empty result rather than a division by zero.
    const std::size_t frames = channels > 0 ? interleaved.size() / channels : 0;
    std::vector<float> peaks(frames, 0.0f);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            peaks[frame] = std::max(peaks[frame], std::fabs(finiteOrZero(interleaved[frame * channels + channel])));
        }
    }
    return peaks;
}

std::vector<float> monoMix(std::span<const float> interleaved, int channels) {
    const std::size_t frames = channels > 0 ? interleaved.size() / channels : 0;
    std::vector<float> mono(frames, 0.0f);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        double sum = 0.0;
        for (int channel = 0; channel < channels; ++channel)
            sum += finiteOrZero(interleaved[frame * channels + channel]);
        // Channels of opposite sign cancel, so 0.5 and -0.5 mix to 0, whereas framePeaks reports
        // 0.5 for the same frame.
        mono[frame] = static_cast<float>(sum / channels);
    }
    return mono;
}

std::optional<double> spectralCentroid(std::span<const float> mono, int sampleRate) {
    if (mono.size() < kMinCentroidFft || sampleRate <= 0) return std::nullopt;
    // Doubles from the minimum while the input can fill it: 50000 frames give 32768, and 70000
    // stop at the upper limit of 65536.
    std::size_t size = kMinCentroidFft;
    while (size * 2 <= std::min(mono.size(), kMaxCentroidFft)) size *= 2;
    // Taking the end of the span leaves the start of the sound out when there is more than the FFT
    // needs.
    const std::span<const float> part = mono.last(size);

    std::vector<std::complex<double>> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The window rises from 0 at the first sample to 1 in the middle, which limits the leakage
        // from cutting the sound at arbitrary points.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / size);
        data[i] = finiteOrZero(part[i]) * hann;
    }
    fft(data);
    double weighted = 0.0;
    double total = 0.0;
    const double binHz = static_cast<double>(sampleRate) / static_cast<double>(size);
    // For real input the upper half of the spectrum mirrors the lower, so the sum stops at half
    // the sample rate. Counting the mirror would pull the mean towards that middle.
    for (std::size_t bin = 0; bin <= size / 2; ++bin) {
        const double magnitude = std::abs(data[bin]);
        weighted += magnitude * binHz * static_cast<double>(bin);
        total += magnitude;
    }
    if (!(total > 0.0)) return std::nullopt;
    return weighted / total;
}

Timing attackTime(std::span<const float> peaks, int64_t noteOn, int64_t windowEnd, int sampleRate) {
    // Marks outside the buffer are pulled inside it, and the end never falls before the start, so
    // the subspan is valid. An empty window comes back as Silent, the default state.
    const auto begin = static_cast<std::size_t>(std::clamp<int64_t>(noteOn, 0, static_cast<int64_t>(peaks.size())));
    const auto end = static_cast<std::size_t>(std::clamp<int64_t>(windowEnd, static_cast<int64_t>(begin),
                                                                 static_cast<int64_t>(peaks.size())));
    const std::span<const float> window = peaks.subspan(begin, end - begin);
    if (window.empty()) return {};
    const double notePeak = *std::max_element(window.begin(), window.end());
    if (!(notePeak >= kSilentLevel)) return {};
    // Three decibels down is a factor of about 0.708, so a note peaking at 0.5 has its attack end
    // at the first frame reaching 0.354.
    const double threshold = notePeak * fromDb(-kAttackDropDb);
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] >= threshold) return {TimingState::Measured, static_cast<double>(i) / sampleRate};
    }
    return {};  // not reached: the peak itself passes the threshold
}

Timing decayTime(std::span<const float> peaks, int64_t release, int sampleRate) {
    const auto size = static_cast<int64_t>(peaks.size());
    if (release < 0 || release > size) return {};
    // At 44100 Hz the reference covers the 2205 frames before the release, or fewer if the release
    // comes sooner. A release at frame 0 leaves none and so reports Silent.
    const int64_t referenceFrames = std::llround(kReleaseReferenceSeconds * sampleRate);
    const int64_t referenceStart = std::max<int64_t>(0, release - referenceFrames);
    double reference = 0.0;
    for (int64_t i = referenceStart; i < release; ++i) reference = std::max(reference, static_cast<double>(peaks[i]));
    if (!(reference >= kSilentLevel)) return {};
    const double threshold = reference * fromDb(-kDecayDropDb);
    // The last loud frame rather than the first quiet one, so that a waveform's
    // zero crossings do not count as the end of the sound.
    int64_t last = release - 1;
    // If no frame after the release is loud enough, last stays at the frame before it and the
    // decay comes out as 0 s.
    for (int64_t i = size - 1; i >= release; --i) {
        if (peaks[i] >= threshold) {
            last = i;
            break;
        }
    }
    // A sound still loud in the final frame has no known end. A release at the very end of the
    // buffer lands here too.
    if (last == size - 1) return {TimingState::NotReached, 0.0};
    // With the release at frame 44100 and the last loud frame at 66149, this gives 22050 / 44100 =
    // 0.5 s.
    return {TimingState::Measured, static_cast<double>(last + 1 - release) / sampleRate};
}

SoundFlags flagsFor(const SignalLevels& levels) {
    SoundFlags flags;
    flags.clip = levels.clipped > 0;
    // A render with no finite samples keeps a peak of 0, so it is flagged both silent and nan.
    flags.silent = !(levels.peak >= kSilentLevel);
    flags.nan = levels.nonFinite > 0;
    return flags;
}

std::string flagsText(const SoundFlags& flags) {
    std::string text;
    auto add = [&text](bool set, const char* name) {
        if (!set) return;
        if (!text.empty()) text += ' ';
        text += name;
    };
    add(flags.clip, "CLIP");
    add(flags.silent, "SILENT");
    add(flags.nan, "NAN");
    return text;
}

SoundReport analyseRender(std::span<const float> interleaved, int channels, int sampleRate, const PhraseMarks& marks) {
    SoundReport report;
    report.levels = measureLevels(interleaved);
    report.peakDbfs = toDbfs(report.levels.peak);
    report.rmsDbfs = toDbfs(report.levels.rms);

    const std::vector<float> peaks = framePeaks(interleaved, channels);
    report.attack = attackTime(peaks, marks.firstNoteOn, marks.firstNoteWindowEnd, sampleRate);
    report.decay = decayTime(peaks, marks.finalRelease, sampleRate);

    const std::vector<float> mono = monoMix(interleaved, channels);
    // Clamping lets a render shorter than its marks still be analysed. The end is held at or after
    // the start, so a range outside the audio becomes an empty span, for which the centroid is
    // left unset.
    const auto heldStart = static_cast<std::size_t>(std::clamp<int64_t>(marks.heldStart, 0, mono.size()));
    const auto heldEnd = static_cast<std::size_t>(std::clamp<int64_t>(marks.heldEnd, heldStart, mono.size()));
    report.centroidHz =
        spectralCentroid(std::span<const float>(mono).subspan(heldStart, heldEnd - heldStart), sampleRate);

    report.flags = flagsFor(report.levels);
    return report;
}

}  // namespace vortan::render
