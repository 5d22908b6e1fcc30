// Parsing and checking the vortan-render command line.
#include "tools/render/CommandLine.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace vortan::render {

namespace {

// The whole text has to be the number. std::from_chars ignores the locale and skips neither
// leading spaces nor a plus sign, and a stop before the end counts as failure, so "12x" is
// refused, as is "1.5" for an int. Values too large for Number fail through result.ec instead of
// wrapping.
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

// A limit as a person writes it: 1800, 0.5, not 1800.000000.
template <typename Number>
std::string limitText(Number limit) {
    // Ten significant digits are what the largest int needs: 2147483647 prints in full, where
    // plain %g would give 2.14748e+09.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", static_cast<double>(limit));
    return text;
}

// Both limits are inclusive. A call without an explicit type takes Number from the limits, so the
// two must have the same type, and that type decides whether "0.5" parses at all.
template <typename Number>
Number parseInRange(const std::string& text, const std::string& option, Number low, Number high) {
    const Number value = parseNumber<Number>(text, option);
    // Written as a negated "inside" test so that NaN, which from_chars accepts for floating-point
    // types, is refused: each comparison with it is false.
    if (!(value >= low && value <= high)) {
        throw UsageError(option + " " + text + " is outside " + limitText(low) + " .. " + limitText(high));
    }
    return value;
}

// Spelling and case are what --key must match. The same names are written out by hand in the --key
// error and in both help texts, so a change here has to be made there too.
constexpr const char* kEditorKeyNames[] = {"Return", "Escape", "Tab",  "Backspace", "Delete", "Left",
                                           "Right",  "Up",     "Down", "Home",      "End"};

// Names match exactly, including case. "help" and "--version" are absent because parseCommandLine
// deals with them before it looks here; an empty result lets the caller word the error.
std::optional<Command> commandNamed(const std::string& name) {
    if (name == "info") return Command::Info;
    if (name == "render") return Command::Render;
    if (name == "survey") return Command::Survey;
    if (name == "editor") return Command::Editor;
    if (name == "demo") return Command::Demo;
    if (name == "compare") return Command::Compare;
    return std::nullopt;
}

bool isHelpOption(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// Splits at the first equals sign: "12=0.5" gives index 12 and value 0.5. A missing side leaves an
// empty text, and a second equals sign stays in the value text; parseNumber refuses both.
ParameterSetting parseParameter(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageError("--set expects INDEX=VALUE, not \"" + text + "\"");
    ParameterSetting setting;
    // The upper limit is merely that of int, because no plug-in is at hand here to tell how many
    // parameters there are.
    setting.index = parseInRange<int>(text.substr(0, equals), "--set index", 0, std::numeric_limits<int>::max());
    setting.value = parseInRange<float>(text.substr(equals + 1), "--set value", 0.0f, 1.0f);
    return setting;
}

constexpr int kMaxCoordinate = 32767;  // editor rectangles are 16-bit

}  // namespace

// Returns exactly count values or throws, which is what lets the callers index the result without
// checking its size.
std::vector<int> parseCoordinates(const std::string& text, const std::string& option, std::size_t count) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',') {
            // Each comma opens a new part, even an empty one, so the number of parts is the number
            // of commas plus one. "10," therefore passes as two parts and then fails in
            // parseNumber on the empty second one.
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() != count) {
        throw UsageError(option + " expects " + std::to_string(count) + " numbers separated by commas, not \"" + text +
                         "\"");
    }
    std::vector<int> values;
    for (const std::string& part : parts) values.push_back(parseInRange<int>(part, option, 0, kMaxCoordinate));
    return values;
}

// Splits at the first dash: "3-7" is 3 to 7, and "5" is 5 to 5. A leading dash leaves the first
// number empty, so "-5" is an error and not a negative program; "3-7-9" fails because "7-9" is no
// number.
ProgramRange parseProgramRange(const std::string& text) {
    const std::size_t dash = text.find('-');
    ProgramRange range;
    // No tighter limit is set here because the numbers may also be positions in a patch list,
    // whose length this function does not know.
    const int high = std::numeric_limits<int>::max();
    if (dash == std::string::npos) {
        range.first = range.last = parseInRange<int>(text, "--programs", 0, high);
        return range;
    }
    range.first = parseInRange<int>(text.substr(0, dash), "--programs", 0, high);
    range.last = parseInRange<int>(text.substr(dash + 1), "--programs", 0, high);
    // Equal ends pass, so "4-4" means the same as "4".
    if (range.first > range.last) throw UsageError("--programs " + text + " runs backwards");
    return range;
}

// Works on the text alone and opens no file. Version and help requests return early; otherwise one
// loop handles options and plain arguments in any order, and what must be present or must not be
// combined is checked after it. A repeated option overwrites its earlier value, except that --set
// and the editor's input steps accumulate. Any error throws, so a half-filled CommandLine never
// reaches the caller.
CommandLine parseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    if (arguments.empty()) throw UsageError("no command given");
    const std::string& command = arguments[0];
    // Arguments after --version are ignored.
    if (command == "--version") {
        line.command = Command::Version;
        return line;
    }
    // The command is left at its default, Help. With no further argument helpTopic stays empty
    // too, which stands for the whole usage.
    if (command == "help" || isHelpOption(command)) {
        // "help render" asks for the help of one command.
        if (arguments.size() > 1) {
            line.helpTopic = commandNamed(arguments[1]);
            if (!line.helpTopic) throw UsageError("unknown command \"" + arguments[1] + "\"");
        }
        return line;
    }
    const std::optional<Command> named = commandNamed(command);
    if (!named) throw UsageError("unknown command \"" + command + "\"");
    line.command = *named;
    // "COMMAND --help" anywhere on the line asks for that command's help, whatever else is there.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // This scan runs before any option is parsed, so a missing or wrong option elsewhere
        // cannot turn the request into an error. It does not tell options from their values:
        // "--type -h" asks for help as well.
        if (isHelpOption(arguments[i])) {
            // The topic has to be taken before the next line overwrites the command with Help.
            line.helpTopic = line.command;
            line.command = Command::Help;
            return line;
        }
    }

    const bool render = line.command == Command::Render;
    const bool survey = line.command == Command::Survey;
    const bool editor = line.command == Command::Editor;
    const bool demo = line.command == Command::Demo;
    const bool compare = line.command == Command::Compare;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // A reference to the option's own element, not to the current position: after value() has
        // advanced i, argument still names the option for error messages.
        const std::string& argument = arguments[i];
        // Takes the next argument and moves i onto it, so the loop does not see it again as an
        // option or a path. It is taken whatever it looks like: in "--tail -1" the -1 reaches the
        // range check and is refused there. Call it once per value, as each call consumes one
        // argument.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        // These checks run before value() in the branches below, so an option given to the wrong
        // command is reported as such even when its value is missing too.
        auto renderOnly = [&] {
            if (!render) throw UsageError(argument + " belongs to the render command");
        };
        auto surveyOnly = [&] {
            if (!survey) throw UsageError(argument + " belongs to the survey command");
        };
        // Demo passes as well, since it shares the output, rate, block and seed options. --patch,
        // which demo does not take, turns demo away before calling this.
        auto renderOrSurvey = [&] {
            if (!render && !survey && !demo) throw UsageError(argument + " belongs to the render and survey commands");
        };
        auto editorOnly = [&] {
            if (!editor) throw UsageError(argument + " belongs to the editor command");
        };
        // Appends a step and hands it back to be filled in, so the steps keep the order of the
        // command line. The reference points into the vector and is good until the next step is
        // appended; each branch finishes with it before the loop goes on.
        auto editorStep = [&](EditorStepKind kind) -> EditorStep& {
            editorOnly();
            line.editorSteps.push_back({});
            line.editorSteps.back().kind = kind;
            return line.editorSteps.back();
        };
        // The command is part of the condition, so --json with another command falls through to
        // the unknown option error.
        if (argument == "--json" && line.command == Command::Info) {
            line.json = true;
        } else if (argument == "--midi") {
            renderOnly();
            line.midiPath = value();
        } else if (argument == "-o" || argument == "--output") {
            // Render, survey, demo and editor take an output; info and compare are refused here.
            if (!editor) renderOrSurvey();
            if (survey) {
                // For survey the value names a folder and goes into its own settings; for the
                // other commands it is a file.
                line.survey.outputFolder = value();
            } else {
                line.outputPath = value();
            }
        } else if (argument == "--program") {
            // Demo is refused here because its program is the first plain argument. The text is
            // stored as given, whether it is a number or a name.
            if (!editor) renderOnly();
            line.program = value();
        } else if (argument == "--click" || argument == "--right-click") {
            EditorStep& step = editorStep(argument == "--click" ? EditorStepKind::Click : EditorStepKind::RightClick);
            // Only the 16-bit range is checked; the size of the window plays no part here. The
            // step is already in the list if this throws, but the exception discards the whole
            // line.
            const std::vector<int> at = parseCoordinates(value(), argument, 2);
            step.x = at[0];
            step.y = at[1];
        } else if (argument == "--drag") {
            // The four numbers are the start and then the end: "10,20,30,40" presses at 10,20 and
            // releases at 30,40.
            EditorStep& step = editorStep(EditorStepKind::Drag);
            const std::vector<int> at = parseCoordinates(value(), argument, 4);
            step.x = at[0];
            step.y = at[1];
            step.toX = at[2];
            step.toY = at[3];
        } else if (argument == "--type") {
            editorStep(EditorStepKind::Type).text = value();
        } else if (argument == "--key") {
            EditorStep& step = editorStep(EditorStepKind::Key);
            step.text = value();
            // Checked while parsing, so a misspelt name, or "return" in lower case, stops the
            // command line here.
            if (!isEditorKeyName(step.text)) {
                throw UsageError("--key knows no key named \"" + step.text +
                                 "\" (Return, Escape, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End)");
            }
        } else if (argument == "--answer") {
            EditorStep& step = editorStep(EditorStepKind::Answer);
            const std::string& answer = value();
            // Exactly these two words are accepted, so after this check anything but "ok" can be
            // stored as a cancel.
            if (answer != "ok" && answer != "cancel") throw UsageError("--answer expects ok or cancel, not \"" + answer + "\"");
            step.ok = answer == "ok";
        } else if (argument == "--patch") {
            if (demo) throw UsageError("--patch belongs to the render and survey commands");
            renderOrSurvey();
            line.patchPath = value();
            // The path is kept twice: the survey checks after the loop look at the copy in
            // line.survey.
            line.survey.patchFile = line.patchPath;
        } else if (argument == "--patches") {
            surveyOnly();
            line.survey.patchFolder = value();
        } else if (argument == "--programs") {
            surveyOnly();
            line.survey.programs = parseProgramRange(value());
        } else if (argument == "--set") {
            renderOnly();
            // Each --set adds an entry in the order given; two settings of the same index both
            // stay in the list.
            line.parameters.push_back(parseParameter(value()));
        } else if (argument == "--rate") {
            renderOrSurvey();
            // Stored in line.render for survey too, and copied into its settings at the end.
            line.render.sampleRate = parseInRange(value(), argument, kMinSampleRate, kMaxSampleRate);
        } else if (argument == "--block") {
            renderOrSurvey();
            line.render.blockSize = parseInRange(value(), argument, 1, kMaxBlockSize);
        } else if (argument == "--seed") {
            renderOrSurvey();
            // The whole 64-bit range is allowed, so there is no range to check. from_chars takes
            // no minus sign for an unsigned type, so "-1" is an error and does not wrap to the
            // largest seed.
            line.seed = parseNumber<uint64_t>(value(), argument);
        } else if (argument == "--no-spectrograms") {
            surveyOnly();
            line.survey.spectrograms = false;
        } else if (argument == "--no-demos") {
            surveyOnly();
            line.survey.demos = false;
        } else if (argument == "--tail") {
            renderOnly();
            // Zero is allowed.
            line.render.tailSeconds = parseInRange(value(), argument, 0.0, kMaxRenderSeconds);
        } else if (argument.starts_with("-") && argument.size() > 1) {
            // This branch has to follow the known options and precede the plain arguments;
            // otherwise a mistyped option would be taken for a program, folder or plug-in path. A
            // lone "-" is not an option and goes on as a plain argument.
            throw UsageError("unknown option " + argument);
        } else if (demo && !line.program) {
            // Demo's first plain argument is the program; once that is set, the next falls through
            // to the plug-in path. "demo A5 my.so" gives program A5 and plug-in my.so.
            line.program = argument;
        } else if (compare) {
            // Plain arguments fill the reference folder first and the other folder second. Compare
            // never falls through to the plug-in path, as a third argument throws.
            if (line.referenceFolder.empty()) {
                line.referenceFolder = argument;
            } else if (line.otherFolder.empty()) {
                line.otherFolder = argument;
            } else {
                throw UsageError("compare takes two folders, not also " + argument);
            }
        } else if (line.pluginPath.empty()) {
            line.pluginPath = argument;
        } else {
            throw UsageError("more than one plug-in given: " + line.pluginPath + " and " + argument);
        }
    }
    // Required parts can be checked only now, because options may come in any order.
    if (render && line.midiPath.empty()) throw UsageError("render needs --midi FILE.mid");
    if (render && line.outputPath.empty()) throw UsageError("render needs -o OUT.wav");
    if (editor && line.outputPath.empty()) throw UsageError("editor needs -o OUT.png");
    if (demo && !line.program) throw UsageError("demo needs a program number or name");
    // The second folder is filled after the first, so testing it covers both.
    if (compare && line.otherFolder.empty()) throw UsageError("compare needs a reference folder and a folder to check");
    if (survey) {
        if (!line.survey.patchFile.empty() && !line.survey.patchFolder.empty()) {
            throw UsageError("survey takes --patch FILE or --patches DIR, not both");
        }
        // With --patches the range picks positions in the list of files; a single file leaves
        // nothing to pick from.
        if (!line.survey.patchFile.empty() && line.survey.programs) {
            throw UsageError("--programs chooses among programs or patch files, not within one --patch");
        }
        // Done after the loop so that --rate and --block count wherever they stood, and so that
        // survey gets the same defaults as render when they were not given.
        line.survey.sampleRate = line.render.sampleRate;
        line.survey.blockSize = line.render.blockSize;
    }
    return line;
}

// Paragraphs shared by several commands are built once and appended where they apply. Limits come
// from the constants the parser checks against, so the two cannot drift apart, but the option
// lists are plain text and have to follow parseCommandLine by hand, here and in usageText().
std::string commandHelpText(Command command) {
    const std::string program =
        "  --program   a program: A1..A128 or B1..B128 as the editor shows it, a number 0..255,\n"
        "              or a program name (case does not matter)\n";
    const std::string rate = "  --rate      sample rate, " + limitText(kMinSampleRate) + " .. " +
                             limitText(kMaxSampleRate) + " (default 44100)\n";
    const std::string block = "  --block     frames per process call, 1 .. " + limitText(kMaxBlockSize) +
                              " (default 512)\n";
    const std::string plugin = "PLUGIN defaults to vortan.so beside this program.\n";
    const std::string seed =
        "  --seed      start the plug-in's random numbers from this seed (0 .. 2^64-1; The Vortan keeps\n"
        "              the low 32 bits), so that renders repeat; without it they start from the clock\n";
    // There is no default case, so a compiler that checks enum switches can point out a command
    // added without help.
    switch (command) {
        case Command::Info:
            return "usage: vortan-render info [PLUGIN] [--json]\n"
                   "Prints the plug-in's identity, its parameters with their values and texts, and its programs.\n"
                   "  --json      the same as one JSON object\n" +
                   plugin;
        case Command::Render:
            return "usage: vortan-render render --midi FILE.mid -o OUT.wav [--program PROGRAM] [--patch FILE.ppp]\n"
                   "                            [--set INDEX=VALUE ...] [--rate HZ] [--block FRAMES]\n"
                   "                            [--tail SECONDS] [--seed N] [PLUGIN]\n"
                   "Plays a standard MIDI file (format 0 or 1) through the plug-in into a stereo 32-bit float WAV\n"
                   "and prints its peak, RMS and real-time factor. The first event at 0 s sounds at 0 s.\n"
                   "  --midi      the MIDI file\n"
                   "  -o          the WAV file to write\n" +
                   program +
                   "  --patch     a program text file; its values are set into the program (default A1)\n"
                   "  --set       a parameter's normalised value 0..1, applied after the program and patch\n" +
                   rate + block +
                   "  --tail      seconds rendered after the last MIDI event, 0 .. " + limitText(kMaxRenderSeconds) +
                   " (default 2)\n" + seed + plugin;
        case Command::Survey:
            // Adjacent literals join before any +, and two C strings cannot be added; the
            // std::string around the folder name gives the first + a string to work with, and the
            // pieces after it append to the result.
            return "usage: vortan-render survey [-o DIR] [--patches DIR | --patch FILE.ppp] [--programs A-B]\n"
                   "                            [--rate HZ] [--block FRAMES] [--seed N] [--no-spectrograms]\n"
                   "                            [--no-demos] [PLUGIN]\n"
                   "Plays a standard phrase and the demo of each program into DIR (default " +
                   std::string(kSurveyDefaultFolder) +
                   "): a WAV file and a\n"
                   "spectrogram (when sox is installed) per program, and the table of levels, spectral centroid,\n"
                   "attack and release times and flags in " +
                   kSurveyTableFile + " and " + kSurveyJsonFile +
                   ".\n"
                   "  -o          the folder to write into\n"
                   "  --programs  the programs to survey (default 0-" +
                   std::to_string(kSurveyDefaultLastProgram) +
                   "), or positions in the patch list\n"
                   "  --patches   survey every .ppp file of DIR in name order instead of the built-in programs\n"
                   "  --patch     survey this one program text file\n"
                   "  --no-spectrograms, --no-demos  leave out the pictures, or the demo songs\n" +
                   rate + block + seed + plugin;
        case Command::Demo:
            return "usage: vortan-render demo PROGRAM [-o OUT.wav] [--rate HZ] [--block FRAMES] [--seed N] [PLUGIN]\n"
                   "Plays the demo song of a program until it has ended and its notes have died away (at most\n"
                   "60 s) and writes it.\n"
                   "  PROGRAM     A1..A128 or B1..B128, a number 0..255, or a program name\n"
                   "  -o          the WAV file to write (default: named after the program)\n" +
                   rate + block + seed + plugin;
        case Command::Compare:
            // None of the shared paragraphs belong here: compare loads no plug-in, and the parser
            // refuses the rate, block and seed options for it.
            return "usage: vortan-render compare REFERENCE_DIR DIR\n"
                   "Matches the WAV files under both folders by path and names, for each file that differs, the\n"
                   "first differing sample (frame, channel, both values). Exit status 1 when any file differs or\n"
                   "is found in one folder only.\n";
        case Command::Editor:
            // Rate, block and seed are left out because the parser refuses them for editor.
            return "usage: vortan-render editor [--program PROGRAM] [--click X,Y | --right-click X,Y |\n"
                   "                            --drag X1,Y1,X2,Y2 | --type TEXT | --key NAME |\n"
                   "                            --answer ok|cancel ...] -o OUT.png [PLUGIN]\n"
                   "Opens the plug-in's editor offscreen, replays the input in the order given and writes the\n"
                   "window as a PNG (The Vortan only: it takes the input through private requests).\n" +
                   program +
                   "  --click, --right-click  a press and release at X,Y (window pixels, inside the window)\n"
                   "  --drag      a left press at X1,Y1, moves to X2,Y2 and the release there\n"
                   "  --type      text typed into whatever has the keyboard\n"
                   "  --key       one key: Return, Escape, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End\n"
                   "  --answer    the answer to the next question the editor asks (without one: cancel)\n"
                   "  -o          the PNG file to write\n" +
                   plugin;
        // Neither has a text of its own; both end at the general usage below.
        case Command::Help:
        case Command::Version: break;
    }
    return usageText();
}

bool isEditorKeyName(const std::string& name) {
    // name is a std::string, so == compares characters and not pointers.
    for (const char* key : kEditorKeyNames)
        if (name == key) return true;
    return false;
}

// The version macro must expand to a string literal, since it is joined to its neighbours at
// compile time. The space before it is needed: without one the name would be read as a literal
// suffix.
std::string versionText() { return "vortan-render " VORTAN_RENDER_VERSION "\n"; }

// Much of this text also stands in commandHelpText(), so a changed option usually needs both
// edited. The longest render is shown in whole minutes, rounded down by the cast to int.
std::string usageText() {
    return "usage:\n"
           "  vortan-render info [PLUGIN] [--json]\n"
           "  vortan-render render --midi FILE.mid -o OUT.wav [--program N|NAME] [--patch FILE.ppp]\n"
           "                       [--set INDEX=VALUE ...] [--rate HZ] [--block FRAMES] [--tail SECONDS] [--seed N]\n"
           "                       [PLUGIN]\n"
           "  vortan-render survey [-o DIR] [--patches DIR | --patch FILE.ppp] [--programs A-B]\n"
           "                       [--rate HZ] [--block FRAMES] [--seed N] [--no-spectrograms] [--no-demos] [PLUGIN]\n"
           "  vortan-render demo PROGRAM [-o OUT.wav] [--rate HZ] [--block FRAMES] [--seed N] [PLUGIN]\n"
           "  vortan-render compare REFERENCE_DIR DIR\n"
           "  vortan-render editor [--program N|NAME] [--click X,Y | --right-click X,Y | --drag X1,Y1,X2,Y2 |\n"
           "                       --type TEXT | --key NAME | --answer ok|cancel ...] -o OUT.png [PLUGIN]\n"
           "  vortan-render COMMAND --help     the help of one command\n"
           "  vortan-render --version\n"
           "\n"
           "PLUGIN defaults to vortan.so beside this program.\n"
           "  --program   a program: A1..A128 or B1..B128 as the editor shows it, a number 0..255,\n"
           "              or a program name (case does not matter)\n"
           "  --patch     a program text file; its values are set into the program (default 0);\n"
           "              for survey, the one program surveyed\n"
           "  --set       a parameter's normalised value 0..1, applied after the program and patch\n"
           "  --rate      sample rate, " + limitText(kMinSampleRate) + " .. " + limitText(kMaxSampleRate) +
           " (default 44100)\n"
           "  --block     frames per process call, 1 .. " + limitText(kMaxBlockSize) + " (default 512)\n"
           "  --tail      seconds rendered after the last MIDI event (default 2)\n"
           "  --seed      render, demo, survey: start the plug-in's random numbers from this seed\n"
           "              (0 .. 2^64-1; The Vortan keeps the low 32 bits), so that renders repeat\n"
           "survey renders a standard phrase for each program into DIR (default " + std::string(kSurveyDefaultFolder) +
           "):\n"
           "  a WAV file and a spectrogram (when sox is installed) per program, and the table of levels,\n"
           "  spectral centroid, attack and release times and flags in " + kSurveyTableFile + " and " +
           kSurveyJsonFile + ".\n"
           "  --programs  the programs to survey (default 0-" + std::to_string(kSurveyDefaultLastProgram) +
           "), or positions in the patch list\n"
           "  --patches   survey every .ppp file of DIR in name order instead of the built-in programs\n"
           "  --no-spectrograms, --no-demos  leave out the pictures, or the demo songs\n"
           "editor opens the plug-in's editor offscreen, replays the input in the order given and writes\n"
           "  the window as a PNG (The Vortan only: it takes the input through private requests).\n"
           "  --click, --right-click  a press and release at X,Y (window pixels)\n"
           "  --drag      a left press at X1,Y1, moves to X2,Y2 and the release there\n"
           "  --type      text typed into whatever has the keyboard\n"
           "  --key       one key: Return, Escape, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End\n"
           "  --answer    the answer to the next question the editor asks (without one: cancel)\n"
           "compare matches the WAV files under both folders by path and names, for each file that differs,\n"
           "  the first differing sample (frame, channel, both values); it fails when any file differs\n"
           "  or is found in one folder only.\n"
           "Renders longer than " + std::to_string(static_cast<int>(kMaxRenderSeconds / 60)) +
           " minutes are refused. The output is a stereo 32-bit float WAV.\n"
           "Exit status: 0 success (flags in a survey's table included), 1 failure (compare: a difference),\n"
           "  2 bad command line.\n";
}

}  // namespace vortan::render
