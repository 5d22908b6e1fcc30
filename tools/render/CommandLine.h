// The vortan-render command line: subcommands, options and their checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/EditorShot.h"
#include "tools/render/Renderer.h"
#include "tools/render/Survey.h"

namespace vortan::render {

// A command line that does not make sense; main prints it with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Help, Version, Info, Render, Survey, Editor, Demo, Compare };

struct CommandLine {
    Command command = Command::Help;
    // Help: the command whose help was asked for ("render --help"); none for
    // the whole usage.
    std::optional<Command> helpTopic;
    std::string pluginPath;  // empty: the plug-in beside the executable
    bool json = false;
    std::string midiPath;
    std::string outputPath;
    std::optional<std::string> program;  // number or name (demo: its first argument)
    std::string patchPath;               // empty: no patch
    std::vector<ParameterSetting> parameters;
    RenderSettings render;
    SurveySettings survey;  // the survey's own options; rate and block come from `render`
    std::vector<EditorStep> editorSteps;  // the editor command's input, in order
    std::optional<uint64_t> seed;         // render, demo, survey: the plug-in's random seed
    std::string referenceFolder;          // compare: the reference renders
    std::string otherFolder;              // compare: the renders checked against them
};

// `arguments` without the program name. Throws UsageError.
CommandLine parseCommandLine(std::span<const std::string> arguments);

// "A-B" (inclusive) or "A". Throws UsageError.
ProgramRange parseProgramRange(const std::string& text);

// count window coordinates "X,Y[,...]", each 0 .. 32767. Throws UsageError.
std::vector<int> parseCoordinates(const std::string& text, const std::string& option, std::size_t count);

std::string usageText();
// The help of one command: its synopsis and every option it takes.
std::string commandHelpText(Command command);
std::string versionText();

// The key names --key takes.
bool isEditorKeyName(const std::string& name);

}  // namespace vortan::render
