// Parsing and checking the vortan-render command line.
#include "tools/render/CommandLine.h"

#include <charconv>
#include <limits>

namespace vortan::render {

namespace {

template <typename Number>
Number parseNumber(const std::string& text, const std::string& option) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != end) {
        throw UsageError(option + " expects a number, not \"" + text + "\"");
    }
    return value;
}

template <typename Number>
Number parseInRange(const std::string& text, const std::string& option, Number low, Number high) {
    const Number value = parseNumber<Number>(text, option);
    if (!(value >= low && value <= high)) {
        throw UsageError(option + " " + text + " is outside " + std::to_string(low) + " .. " + std::to_string(high));
    }
    return value;
}

ParameterSetting parseParameter(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageError("--set expects INDEX=VALUE, not \"" + text + "\"");
    ParameterSetting setting;
    setting.index = parseInRange<int>(text.substr(0, equals), "--set index", 0, std::numeric_limits<int>::max());
    setting.value = parseInRange<float>(text.substr(equals + 1), "--set value", 0.0f, 1.0f);
    return setting;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    if (arguments.empty()) throw UsageError("no command given");
    const std::string& command = arguments[0];
    if (command == "help" || command == "--help" || command == "-h") return line;
    if (command == "info") {
        line.command = Command::Info;
    } else if (command == "render") {
        line.command = Command::Render;
    } else {
        throw UsageError("unknown command \"" + command + "\"");
    }

    const bool render = line.command == Command::Render;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        auto renderOnly = [&] {
            if (!render) throw UsageError(argument + " belongs to the render command");
        };
        if (argument == "--json" && !render) {
            line.json = true;
        } else if (argument == "--midi") {
            renderOnly();
            line.midiPath = value();
        } else if (argument == "-o" || argument == "--output") {
            renderOnly();
            line.outputPath = value();
        } else if (argument == "--program") {
            renderOnly();
            line.program = value();
        } else if (argument == "--set") {
            renderOnly();
            line.parameters.push_back(parseParameter(value()));
        } else if (argument == "--rate") {
            renderOnly();
            line.render.sampleRate = parseInRange(value(), argument, kMinSampleRate, kMaxSampleRate);
        } else if (argument == "--block") {
            renderOnly();
            line.render.blockSize = parseInRange(value(), argument, 1, kMaxBlockSize);
        } else if (argument == "--tail") {
            renderOnly();
            line.render.tailSeconds = parseInRange(value(), argument, 0.0, kMaxRenderSeconds);
        } else if (argument.starts_with("-") && argument.size() > 1) {
            throw UsageError("unknown option " + argument);
        } else if (line.pluginPath.empty()) {
            line.pluginPath = argument;
        } else {
            throw UsageError("more than one plug-in given: " + line.pluginPath + " and " + argument);
        }
    }
    if (render && line.midiPath.empty()) throw UsageError("render needs --midi FILE.mid");
    if (render && line.outputPath.empty()) throw UsageError("render needs -o OUT.wav");
    return line;
}

std::string usageText() {
    return "usage:\n"
           "  vortan-render info [PLUGIN] [--json]\n"
           "  vortan-render render --midi FILE.mid -o OUT.wav [--program N|NAME] [--set INDEX=VALUE ...]\n"
           "                       [--rate HZ] [--block FRAMES] [--tail SECONDS] [PLUGIN]\n"
           "\n"
           "PLUGIN defaults to vortan.so beside this program.\n"
           "  --program   a program number, or a program name (case does not matter)\n"
           "  --set       a parameter's normalised value 0..1, applied after the program\n"
           "  --rate      sample rate, " + std::to_string(kMinSampleRate) + " .. " + std::to_string(kMaxSampleRate) +
           " (default 44100)\n"
           "  --block     frames per process call, 1 .. " + std::to_string(kMaxBlockSize) + " (default 512)\n"
           "  --tail      seconds rendered after the last MIDI event (default 2)\n"
           "Renders longer than " + std::to_string(static_cast<int>(kMaxRenderSeconds / 60)) +
           " minutes are refused. The output is a stereo 32-bit float WAV.\n"
           "Exit status: 0 success, 1 failure, 2 bad command line.\n";
}

}  // namespace vortan::render
