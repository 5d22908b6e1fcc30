// The vortan-render command line: subcommands, options and their checks.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render/Renderer.h"

namespace vortan::render {

// A command line that does not make sense; main prints it with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Help, Info, Render };

struct CommandLine {
    Command command = Command::Help;
    std::string pluginPath;  // empty: the plug-in beside the executable
    bool json = false;
    std::string midiPath;
    std::string outputPath;
    std::optional<std::string> program;  // number or name
    std::vector<ParameterSetting> parameters;
    RenderSettings render;
};

// `arguments` without the program name. Throws UsageError.
CommandLine parseCommandLine(std::span<const std::string> arguments);

std::string usageText();

}  // namespace vortan::render
