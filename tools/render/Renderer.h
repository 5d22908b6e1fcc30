// Rendering a song through a plug-in: length limits, program and parameter
// set-up, the block loop with its events, and the level statistics.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/EventSchedule.h"
#include "tools/render/MidiFile.h"
#include "tools/render/PluginHost.h"
#include "tools/render/WavWriter.h"

namespace vortan::render {

// Longest render accepted (last event plus tail). It also keeps a float WAV at
// the highest rate below the format's 4 GiB size limit.
constexpr double kMaxRenderSeconds = 30.0 * 60.0;
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
constexpr int kMaxBlockSize = 8192;
constexpr int kMaxPluginChannels = 64;  // more inputs or outputs than this is not believed
constexpr int kWavChannels = 2;

// A request that cannot be rendered; the message says why.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RenderSettings {
    int sampleRate = 44100;
    int blockSize = 512;
    double tailSeconds = 2.0;
};

// Frames to render: up to the last event plus the tail, and always past the
// last event so it is delivered. Throws RenderError beyond kMaxRenderSeconds.
int64_t renderFrameCount(const MidiSong& song, const RenderSettings& settings);

// The program a --program argument means: "A1".."A128" or "B1".."B128" (bank
// and place, as the editor shows programs), a number in range, or else a name
// matched case-insensitively. Throws RenderError.
int findProgram(PluginHost& host, const std::string& numberOrName);
void selectProgram(PluginHost& host, int program);

struct ParameterSetting {
    int index = 0;
    float value = 0.0f;  // normalised, 0..1
};
// Throws RenderError for an index the plug-in does not have.
void applyParameter(PluginHost& host, const ParameterSetting& setting);
// Sets every value into the current program and selects `program` again, so
// that the values hold from the first sample instead of gliding there from
// the program's own; a value the plug-in did not keep across the selection is
// set once more. Throws RenderError as applyParameter does.
void applyParameters(PluginHost& host, int program, std::span<const ParameterSetting> settings);

struct ChannelLevel {
    double peak = 0.0;
    double rms = 0.0;
};

// Samples at or above this magnitude are beyond what a fixed-point file or a
// sound card can hold.
constexpr double kFullScale = 1.0;

struct RenderSummary {
    int64_t frames = 0;
    int64_t overFullScale = 0;  // samples (of both channels) whose magnitude exceeds kFullScale
    std::size_t eventsSent = 0;
    double audioSeconds = 0.0;
    double processSeconds = 0.0;  // wall-clock time spent inside the plug-in
    ChannelLevel channels[kWavChannels];
    ChannelLevel overall;
    int64_t nonFiniteSamples = 0;  // NaN or infinity in the plug-in's output (left out of the levels)

    double realTimeFactor() const;
};

// Called after each block with the frames done so far and the total.
using RenderProgress = std::function<void(int64_t done, int64_t total)>;

// Takes each rendered block: `frames` frames of kWavChannels interleaved samples.
using FrameSink = std::function<void(const float* interleaved, int32_t frames)>;

// Renders `totalFrames` frames (resuming and suspending the plug-in around it)
// and hands them to `sink` as stereo: a mono plug-in's output goes to both
// channels, outputs past the second are dropped. One block is processed
// before time 0 and dropped, so that a block the plug-in spends on setting up
// (The Vortan's reset block after a program switch) lies before the song and
// an event at 0 s sounds at 0 s whatever the block size. Throws RenderError.
RenderSummary renderSong(PluginHost& host, std::span<const ScheduledEvent> events, int64_t totalFrames,
                         const FrameSink& sink, const RenderProgress& progress = {});
// The same, written to `output`.
RenderSummary renderSong(PluginHost& host, std::span<const ScheduledEvent> events, int64_t totalFrames,
                         WavWriter& output, const RenderProgress& progress = {});

// Level in decibels relative to full scale; -infinity for silence.
double toDbfs(double level);

}  // namespace vortan::render
