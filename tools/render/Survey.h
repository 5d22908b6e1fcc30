// The survey: every program (built-in, or every patch file of a folder)
// rendered with the standard phrase to a WAV file and a spectrogram, measured,
// and listed in one table (Markdown and JSON).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/render/PluginHost.h"
#include "tools/render/SoundAnalysis.h"
#include "tools/render/Spectrogram.h"

namespace vortan::render {

constexpr int kSurveyDefaultLastProgram = 127;  // the factory bank; the user bank follows it
constexpr const char* kSurveyDefaultFolder = "survey";
constexpr const char* kSurveyTableFile = "survey.md";
constexpr const char* kSurveyJsonFile = "survey.json";
constexpr const char* kPatchExtension = ".ppp";

struct ProgramRange {
    int first = 0;
    int last = 0;  // inclusive
};

struct SurveySettings {
    std::filesystem::path outputFolder = kSurveyDefaultFolder;
    int sampleRate = 44100;
    int blockSize = 512;
    std::optional<ProgramRange> programs;  // built-in numbers, or positions in the patch list
    std::filesystem::path patchFolder;     // survey every patch file in it (name order)
    std::filesystem::path patchFile;       // survey this one patch file
    const char* spectrogramTool = kSpectrogramTool;
    bool spectrograms = true;  // draw a spectrogram of every phrase
    bool demos = true;         // render every built-in program's demo song too
};

struct SurveyEntry {
    int number = 0;  // program number, or position in the patch list
    std::string name;
    std::string patchFile;  // file name of the patch, empty for a built-in program
    std::string wavFile;    // file names inside the output folder; empty when not written
    std::string pngFile;
    SoundReport report;
    bool rendered = false;
    // The program's demo song (built-in programs only).
    bool demoRendered = false;
    bool demoEnded = false;  // the song ended within the time limit
    double demoSeconds = 0;  // length of the demo render
    SignalLevels demoLevels;
    std::string demoWavFile;
    std::string note;  // what went wrong or was left out
};

struct SurveyResult {
    std::vector<SurveyEntry> entries;
    std::string note;     // for the whole survey, such as spectrograms left out
    bool failed = false;  // an entry could not be made as asked
    double tailSeconds = 0.0;
};

// A new plug-in instance at the given sample rate and block size.
using HostFactory = std::function<std::unique_ptr<PluginHost>(int sampleRate, int blockSize)>;

// Runs the survey and writes the table files. Reports each program to `log`
// as it is done. Throws RenderError (and the host's and writer's errors) when
// the survey cannot go on; a patch file that cannot be read only marks its entry.
SurveyResult runSurvey(const SurveySettings& settings, const HostFactory& makeHost, std::ostream& log);

// The .ppp files of a folder, in name order. Throws RenderError.
std::vector<std::filesystem::path> listPatchFiles(const std::filesystem::path& folder);

// "007-church-bell": the number and the name's letters and digits, lower case,
// other characters turned into single dashes, so no name can reach outside
// the output folder or clash with the table files.
std::string surveyFileStem(int number, std::string_view name);

void writeSurveyMarkdown(const SurveyResult& result, std::ostream& out);
void writeSurveyJson(const SurveyResult& result, int sampleRate, std::ostream& out);

}  // namespace vortan::render
