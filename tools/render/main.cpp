// vortan-render: a command-line VST 2.4 host that describes a plug-in, renders
// a MIDI file through it to a WAV file, surveys all its programs, or takes a
// screenshot of its editor.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/CommandLine.h"
#include "tools/render/DemoRender.h"
#include "tools/render/EditorShot.h"
#include "tools/render/EventSchedule.h"
#include "tools/render/MidiFile.h"
#include "tools/render/OutputFolder.h"
#include "tools/render/PatchFile.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/RandomSeed.h"
#include "tools/render/Renderer.h"
#include "tools/render/SoundAnalysis.h"
#include "tools/render/Survey.h"
#include "tools/render/WavCompare.h"
#include "tools/render/WavWriter.h"

namespace {

using namespace vortan::render;

// Exit status for every exception a command throws, and also for a survey marked as failed or a
// comparison that finds a difference, so a script can't tell those apart by the status alone.
// Wrong arguments have their own status, 2.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr const char* kDefaultPluginName = "vortan.so";
constexpr int kProgressBarWidth = 40;
// Rate and block size for describing the plug-in and for showing its editor; those two commands
// ignore the render settings of the command line.
constexpr int kInfoBlockSize = 512;
constexpr int kInfoSampleRate = 44100;

// Looks beside the executable rather than in the current directory, so the tool can be started
// from anywhere. If the link can't be read, the bare file name is returned.
std::string defaultPluginPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return kDefaultPluginName;
    return (self.parent_path() / kDefaultPluginName).string();
}

// Redraws one line on stderr by returning to its start with \r. When stderr is not a terminal,
// update() does nothing, so redirected logs stay free of bars.
class ProgressBar {
public:
    ProgressBar() : enabled_(isatty(STDERR_FILENO) == 1) {}

    void update(int64_t done, int64_t total) {
        if (!enabled_ || total <= 0) return;
        // Integer division rounds down, so 100 appears only once the work is complete: 44099 of
        // 44100 frames still gives 99. Calls that don't change the percentage return without
        // drawing.
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == shown_) return;
        shown_ = percent;
        // 33 percent gives 33 * 40 / 100 = 13 marks and 27 spaces. `done` must not exceed `total`,
        // because the number of spaces has to stay at zero or above.
        const int filled = percent * kProgressBarWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kProgressBarWidth - filled, ' ').c_str(), percent);
        // Moves off the bar's line so later messages start on a fresh one. A repeated call at 100
        // percent returns earlier, so the newline is written once.
        if (done >= total) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    bool enabled_;
    // -1 is no possible percentage, so the first call draws the bar even at 0.
    int shown_ = -1;
};

std::string dbText(double level) {
    const double db = toDbfs(level);
    if (std::isinf(db)) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", db);
    return text;
}

void printLevel(const char* name, const ChannelLevel& level) {
    std::printf("%-8s peak %.6f (%s)  RMS %.6f (%s)\n", name, level.peak, dbText(level.peak).c_str(), level.rms,
                dbText(level.rms).c_str());
}

// Only reports; the render goes on with the clamped values and the exit status is unaffected.
void warnAboutClamping(const Patch& patch, const std::string& path) {
    if (patch.clampedCount == 0) return;
    std::fprintf(stderr, "warning: %s holds %d values outside their parameter's range; the nearest ones were set\n",
                 path.c_str(), patch.clampedCount);
}

// With --seed, every instance is sent the seed request as soon as it is made.
// Builds that do not know the request seeded themselves from the clock when
// they were made, and main has fixed that clock to the seed.
void seedInstance(PluginHost& host, const CommandLine& line) {
    // Shared by all hosts of the process, so a survey that creates many of them prints the warning
    // once.
    static bool warned = false;
    // The order of these tests matters: seedPlugin() has to run before `warned` is looked at. With
    // `warned` first, every host created after the warning would go without its seed request.
    if (!line.seed || seedPlugin(host, *line.seed) || warned) return;
    warned = true;
    std::fprintf(stderr, "warning: the plug-in does not answer the seed request; only the clock it may seed itself "
                         "from was fixed to %llu\n", static_cast<unsigned long long>(*line.seed));
}

int runInfo(const CommandLine& line) {
    PluginHost host(line.pluginPath, kInfoSampleRate, kInfoBlockSize);
    // Everything is collected before printing starts, so a failure while querying the plug-in
    // leaves no half-written JSON on stdout.
    const PluginInfo info = collectInfo(host);
    if (line.json) {
        printInfoJson(info, std::cout);
    } else {
        printInfoText(info, std::cout);
    }
    return 0;
}

int runRender(const CommandLine& line) {
    const MidiSong song = readMidiFile(line.midiPath);
    // The length is settled from the song and the settings before rendering, which gives the
    // progress bar a fixed total.
    const int64_t totalFrames = renderFrameCount(song, line.render);
    const std::vector<ScheduledEvent> events = scheduleEvents(song, line.render.sampleRate);

    // A damaged patch file is reported before the plug-in is loaded.
    std::optional<Patch> patch;
    if (!line.patchPath.empty()) patch = readPatch(line.patchPath);

    PluginHost host(line.pluginPath, line.render.sampleRate, line.render.blockSize);
    seedInstance(host, line);
    // Without a requested program, 0 is what applyPatch() and applyParameters() receive;
    // selectProgram() is then not called at all.
    const int program = line.program ? findProgram(host, *line.program) : 0;
    if (patch) {
        applyPatch(host, program, *patch);
        warnAboutClamping(*patch, line.patchPath);
        if (const std::string partial = partialPatchWarning(*patch, line.patchPath); !partial.empty())
            std::fprintf(stderr, "warning: %s\n", partial.c_str());
    } else if (line.program) {
        selectProgram(host, program);
    }
    // Comes after the patch or program, so that single values given on the command line have the
    // last word.
    applyParameters(host, program, line.parameters);

    // Opened only once the plug-in is set up, so an error up to here creates no temporary file. If
    // rendering throws, the destructor removes the partial file and an earlier file of that name
    // stays untouched.
    WavWriter output(line.outputPath, line.render.sampleRate, kWavChannels);
    ProgressBar bar;
    const RenderSummary summary =
        renderSong(host, events, totalFrames, output, [&bar](int64_t done, int64_t total) { bar.update(done, total); });
    // Has to precede the report below: the file gets its name here, and a failure throws before
    // "wrote" is printed.
    output.commit();

    std::printf("wrote %s: %lld frames, %.3f s at %d Hz, %zu MIDI events\n", line.outputPath.c_str(),
                static_cast<long long>(summary.frames), summary.audioSeconds, line.render.sampleRate,
                summary.eventsSent);
    printLevel("left", summary.channels[0]);
    printLevel("right", summary.channels[1]);
    printLevel("overall", summary.overall);
    std::printf("real-time factor %.1f (%.3f s of processing)\n", summary.realTimeFactor(), summary.processSeconds);
    if (events.empty()) std::fprintf(stderr, "warning: the MIDI file holds no channel messages\n");
    // The float file stores values beyond 1.0 unchanged, so this is a warning and the command
    // still succeeds.
    if (summary.overFullScale > 0) {
        std::fprintf(stderr,
                     "warning: %lld samples exceed full scale (peak %s); they would clip in a fixed-point file "
                     "or on a sound card\n",
                     static_cast<long long>(summary.overFullScale), dbText(summary.overall.peak).c_str());
    }
    if (summary.nonFiniteSamples > 0) {
        std::fprintf(stderr, "warning: the plug-in produced %lld samples that are NaN or infinite\n",
                     static_cast<long long>(summary.nonFiniteSamples));
    }
    return 0;
}

int runEditor(const CommandLine& line) {
    // Checked first, so an unusable output path is reported before the plug-in is loaded and the
    // input steps are played.
    checkFileWritable(line.outputPath);
    PluginHost host(line.pluginPath, kInfoSampleRate, kInfoBlockSize);
    if (line.program) selectProgram(host, findProgram(host, *line.program));
    const EditorShotSummary summary = runEditorShot(host, line.editorSteps, line.outputPath);
    std::printf("wrote %s: the editor window, %d x %d, after %zu input steps\n", line.outputPath.c_str(),
                summary.width, summary.height, summary.steps);
    return 0;
}

int runDemo(const CommandLine& line) {
    PluginHost host(line.pluginPath, line.render.sampleRate, line.render.blockSize);
    seedInstance(host, line);
    // The program is dereferenced unchecked, so a demo command line must already carry one when it
    // gets here.
    const int program = findProgram(host, *line.program);
    const std::string name = host.text(vortan::vst::effGetProgramNameIndexed, program, -1).text;
    const std::string path = line.outputPath.empty() ? surveyFileStem(program, name) + "-demo.wav" : line.outputPath;
    // The file is opened before the song is rendered, so a folder that cannot be written is told at once.
    WavWriter output(path, line.render.sampleRate, kWavChannels);
    const DemoRender demo = renderDemo(host, program);
    // Throwing before commit() lets the writer's destructor remove its temporary file, so no empty
    // WAV is left behind.
    if (!demo.started) throw RenderError("the plug-in does not play demos");
    // The buffer is interleaved, so its size counts samples, not frames: with two channels, 88200
    // values are 44100 frames, or 1.0 s at 44100 Hz.
    const int64_t frames = static_cast<int64_t>(demo.interleaved.size() / kWavChannels);
    output.write(demo.interleaved.data(), frames);
    output.commit();
    const SignalLevels levels = measureLevels(demo.interleaved);
    std::printf("wrote %s: the demo of program %d '%s', %.1f s%s\n", path.c_str(), program, name.c_str(),
                static_cast<double>(frames) / line.render.sampleRate,
                demo.songEnded ? "" : " (cut at the time limit)");
    std::printf("peak %.1f dBFS, RMS %.1f dBFS %s\n", toDbfs(levels.peak), toDbfs(levels.rms),
                flagsText(flagsFor(levels)).c_str());
    return 0;
}

int runSurvey(const CommandLine& line) {
    const std::string plugin = line.pluginPath;
    // The survey creates its own hosts through this function, and each is seeded before it is
    // handed over. The captures are references, so the factory must not outlive this call.
    const HostFactory makeHost = [&plugin, &line](int sampleRate, int blockSize) {
        auto host = std::make_unique<PluginHost>(plugin, sampleRate, blockSize);
        seedInstance(*host, line);
        return host;
    };
    // Calls the three-argument overload that does the survey, not this function again. Progress
    // goes to stderr, which keeps stdout purely Markdown for redirection.
    const SurveyResult result = runSurvey(line.survey, makeHost, std::cerr);
    writeSurveyMarkdown(result, std::cout);
    std::cerr << "wrote " << result.entries.size() << (result.entries.size() == 1 ? " program" : " programs")
              << " and the tables to "
              << line.survey.outputFolder.string() << '\n';
    // The tables are printed even for a failed survey; only the status tells the difference.
    return result.failed ? kExitFailure : 0;
}

int runCompare(const CommandLine& line) {
    const FolderComparison result = compareFolders(line.referenceFolder, line.otherFolder);
    printComparison(result, std::cout);
    // same() also requires at least one compared file, so an empty result does not count as
    // success.
    return result.same() ? 0 : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line;
    try {
        line = parseCommandLine(arguments);
    } catch (const UsageError& error) {
        std::cerr << "vortan-render: " << error.what() << "\n\n" << usageText();
        return kExitUsage;
    }
    if (line.command == Command::Help) {
        std::cout << (line.helpTopic ? commandHelpText(*line.helpTopic) : usageText());
        return 0;
    }
    if (line.command == Command::Version) {
        std::cout << versionText();
        return 0;
    }
    if (line.pluginPath.empty()) line.pluginPath = defaultPluginPath();
    // Must stay ahead of the switch, where the commands create their hosts; a clock fixed later
    // would miss a plug-in that seeds itself on creation.
    if (line.seed) fixClock(*line.seed);
    try {
        switch (line.command) {
            case Command::Info: return runInfo(line);
            case Command::Survey: return runSurvey(line);
            case Command::Editor: return runEditor(line);
            case Command::Demo: return runDemo(line);
            case Command::Compare: return runCompare(line);
            // Render arrives here, as Help and Version have already returned. A new command
            // without its own case would be run as a render.
            default: return runRender(line);
        }
    } catch (const std::exception& error) {
        std::cerr << "vortan-render: " << error.what() << '\n';
        return kExitFailure;
    }
}
