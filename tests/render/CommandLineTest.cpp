// The command line's checks, and the texts info prints that a host or a
// script reading the JSON depends on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/CommandLine.h"
#include "tools/render/PluginInfo.h"

namespace vortan::render {
namespace {

// Checks that options are accepted in any of the orders used here and that the plug-in path is the
// argument left over. Nothing is opened or loaded, so the file names need not exist.
TEST(CommandLineTest, RenderOptionsAreRead) {
    const std::vector<std::string> arguments = {"render", "--midi", "song.mid", "--program", "Bright Pad", "--set",
                                                "3=0.25", "--set", "143=1", "--rate", "48000", "--block", "100",
                                                "--tail", "0.5", "-o", "out.wav", "my.so"};
    const CommandLine line = parseCommandLine(arguments);
    EXPECT_EQ(line.command, Command::Render);
    EXPECT_EQ(line.midiPath, "song.mid");
    EXPECT_EQ(line.outputPath, "out.wav");
    EXPECT_EQ(line.pluginPath, "my.so");
    // ASSERT rather than EXPECT, because the next line dereferences the optional; the size check
    // before indexing parameters has the same reason.
    ASSERT_TRUE(line.program.has_value());
    EXPECT_EQ(*line.program, "Bright Pad");
    ASSERT_EQ(line.parameters.size(), 2u);
    EXPECT_EQ(line.parameters[0].index, 3);
    // Exact comparison works because 0.25 and 1.0 have exact float representations.
    EXPECT_EQ(line.parameters[0].value, 0.25f);
    EXPECT_EQ(line.parameters[1].index, 143);
    EXPECT_EQ(line.parameters[1].value, 1.0f);
    EXPECT_EQ(line.render.sampleRate, 48000);
    EXPECT_EQ(line.render.blockSize, 100);
    EXPECT_DOUBLE_EQ(line.render.tailSeconds, 0.5);

    // demo: the program first, then the plug-in.
    const CommandLine demo =
        parseCommandLine(std::vector<std::string>{"demo", "space bagpipe", "-o", "x.wav", "--rate", "48000", "p.so"});
    EXPECT_EQ(demo.command, Command::Demo);
    ASSERT_TRUE(demo.program.has_value());
    EXPECT_EQ(*demo.program, "space bagpipe");
    EXPECT_EQ(demo.outputPath, "x.wav");
    EXPECT_EQ(demo.pluginPath, "p.so");
    EXPECT_EQ(demo.render.sampleRate, 48000);

    // The seed, for every command that renders; compare's two folders.
    for (const char* command : {"render", "demo", "survey"}) {
        // The value is 2^64 - 1, the largest seed. Parsing it through a signed integer or a double
        // would lose it.
        std::vector<std::string> arguments = {command, "--seed", "18446744073709551615"};
        // Each command gets the arguments it cannot do without: render its MIDI and output files,
        // demo its program. survey needs none, so the seed stands alone.
        if (std::string(command) == "render") arguments.insert(arguments.end(), {"--midi", "a.mid", "-o", "a.wav"});
        if (std::string(command) == "demo") arguments.push_back("3");
        const CommandLine seeded = parseCommandLine(arguments);
        ASSERT_TRUE(seeded.seed.has_value()) << command;
        EXPECT_EQ(*seeded.seed, 18446744073709551615u) << command;
    }
    const CommandLine survey =
        parseCommandLine(std::vector<std::string>{"survey", "--no-demos", "--no-spectrograms", "--seed", "7"});
    EXPECT_FALSE(survey.survey.demos);
    EXPECT_FALSE(survey.survey.spectrograms);
    const CommandLine compare = parseCommandLine(std::vector<std::string>{"compare", "ref", "new"});
    EXPECT_EQ(compare.command, Command::Compare);
    EXPECT_EQ(compare.referenceFolder, "ref");
    EXPECT_EQ(compare.otherFolder, "new");

    const CommandLine info = parseCommandLine(std::vector<std::string>{"info", "--json"});
    EXPECT_EQ(info.command, Command::Info);
    EXPECT_TRUE(info.json);
    // A missing plug-in path is no error for info; the field stays empty for the caller to deal
    // with.
    EXPECT_TRUE(info.pluginPath.empty());
}

TEST(CommandLineTest, NonsenseIsAUsageError) {
    // Most render cases start from a complete line, with MIDI file and output, and add one fault,
    // so that the refusal can be blamed on that fault. The others leave out a required argument,
    // give one too many, or pass a command an option that belongs to another.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play"},
        {"render", "-o", "x.wav"},
        {"render", "--midi", "x.mid"},
        {"render", "--midi"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--rate", "0"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--rate", "44100.5"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--rate", "1000000"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--block", "0"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--block", "100000"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--tail", "-1"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--tail", "nan"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--tail", "1e9"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "3"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "3=1.5"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "3=-0.1"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "-3=0.5"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "=0.5"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--set", "x=0.5"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--json"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "a.so", "b.so"},
        {"info", "--midi", "x.mid"},
        {"info", "--verbose"},
        {"demo"},
        {"demo", "3", "--midi", "x.mid"},
        {"demo", "3", "--patch", "x.ppp"},
        {"demo", "3", "--set", "3=0.5"},
        {"demo", "3", "a.so", "b.so"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--seed", "-1"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--seed", "18446744073709551616"},
        {"render", "--midi", "x.mid", "-o", "x.wav", "--seed", "0x10"},
        {"info", "--seed", "1"},
        {"editor", "-o", "x.png", "--seed", "1"},
        {"demo", "3", "--no-demos"},
        {"compare"},
        {"compare", "ref"},
        {"compare", "ref", "new", "more"},
        {"compare", "ref", "new", "--seed", "1"},
    };
    for (const auto& arguments : cases) {
        std::string joined;
        for (const std::string& a : arguments) joined += a + ' ';
        // Names the failing case by its arguments; the loop would otherwise report the same source
        // line for each of them.
        SCOPED_TRACE(joined);
        // Another exception type, such as one escaping from a number conversion, fails the test as
        // well.
        EXPECT_THROW(parseCommandLine(arguments), UsageError);
    }
}

TEST(CommandLineTest, HelpOfEachCommandAndTheVersion) {
    for (const char* command : {"info", "render", "survey", "demo", "editor", "compare"}) {
        SCOPED_TRACE(command);
        // --help wins over anything else on the line, even what would be a usage error.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{command, "--help"}, std::vector<std::string>{command, "--rate", "x", "-h"},
              std::vector<std::string>{"help", command}}) {
            const CommandLine line = parseCommandLine(arguments);
            EXPECT_EQ(line.command, Command::Help);
            // Guards the dereference below. A topic is set when a command is named, whether before
            // the flag or after the word help.
            ASSERT_TRUE(line.helpTopic.has_value());
            const std::string text = commandHelpText(*line.helpTopic);
            // rfind with position 0 can match at the very start alone, so this tests for a prefix:
            // the usage line must come first and name the right command.
            EXPECT_EQ(text.rfind(std::string("usage: vortan-render ") + command, 0), 0u) << text;
        }
    }
    // Ties the printed limit to the range that the parser enforces, 1800 seconds, which the test
    // of messages below checks from the other side. The spacing in the string is part of the
    // match.
    EXPECT_NE(commandHelpText(Command::Render).find("--tail      seconds rendered after the last MIDI event, 0 .. 1800"),
              std::string::npos);
    // Without a command there is no topic, which lets the caller tell general help from the help
    // of one command.
    EXPECT_FALSE(parseCommandLine(std::vector<std::string>{"--help"}).helpTopic.has_value());
    EXPECT_THROW(parseCommandLine(std::vector<std::string>{"help", "play"}), UsageError);
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--version"}).command, Command::Version);
    // Just the major number is fixed, so a new minor version does not break the test.
    EXPECT_EQ(versionText().rfind("vortan-render 1.", 0), 0u) << versionText();
}

TEST(CommandLineTest, MessagesShowLimitsAsWrittenAndKeyNamesAreChecked) {
    // The message is compared as a prefix, so text may follow it. The limits must appear as plain
    // numbers, 192000 and not 1.92e+05.
    const struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"render", "--midi", "x.mid", "-o", "x.wav", "--tail", "5000"}, "--tail 5000 is outside 0 .. 1800"},
        {{"render", "--midi", "x.mid", "-o", "x.wav", "--rate", "10"}, "--rate 10 is outside 8000 .. 192000"},
        {{"editor", "--key", "Enter", "-o", "x.png"}, "--key knows no key named \"Enter\""},
    };
    for (const Case& c : cases) {
        // EXPECT_THROW would not show the message, so the exception is caught by hand.
        try {
            parseCommandLine(c.arguments);
            // Reached when the parser accepts the line, which would otherwise let the case pass
            // without a check.
            ADD_FAILURE() << c.message << ": no usage error";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // Return is the accepted name where Enter is refused above. Repeated keys add up in the order
    // given instead of replacing each other, so End is the second step.
    const CommandLine keys =
        parseCommandLine(std::vector<std::string>{"editor", "--key", "Return", "--key", "End", "-o", "x.png"});
    ASSERT_EQ(keys.editorSteps.size(), 2u);
    EXPECT_EQ(keys.editorSteps[1].text, "End");
}

TEST(PluginInfoTest, JsonStringsAreAlwaysValid) {
    struct Case {
        std::string text;
        std::string json;
    } cases[] = {
        {"Env 1 Attack", "\"Env 1 Attack\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\there\nline", "\"tab\\there\\nline\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},              // valid UTF-8 stays
        {"caf\xe9", "\"caf\\u00e9\""},                    // a Latin-1 byte becomes its code point
        {"\xc3", "\"\\u00c3\""},                          // a sequence cut short
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},               // an overlong form
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},    // a surrogate
        {"\xf0\x9f\x8e\xb9", "\"\xf0\x9f\x8e\xb9\""},     // four bytes
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(jsonQuoted(c.text), c.json);
    }
}

TEST(PluginInfoTest, IdentityTexts) {
    EXPECT_EQ(uniqueIdText(vst::fourCharacters('T', 'R', 'V', 'X')), "TRVX");
    // The bytes are read from the most significant down: 0x41 is A, 0x00 and 0x01 are not
    // printable and become \x00 and \x01, and 0x42 is B.
    EXPECT_EQ(uniqueIdText(0x41000142), "A\\x00\\x01B");
    struct Category {
        intptr_t number;
        // Zero has a name of its own, while numbers outside the known range, above it or negative,
        // share another.
        const char* name;
    } categories[] = {{0, "unknown"}, {1, "effect"}, {2, "synth"}, {11, "generator"}, {12, "unrecognised"},
                      {-1, "unrecognised"}};
    for (const Category& c : categories) EXPECT_EQ(categoryName(c.number), c.name) << c.number;
    // The vectors are compared element by element, so the order of the names matters as well as
    // the names.
    EXPECT_EQ(flagNames(vst::effFlagsCanReplacing | vst::effFlagsIsSynth),
              (std::vector<std::string>{"CanReplacing", "IsSynth"}));
    // A bit without a name is still reported, as eight hexadecimal digits: 1 << 3 is 8, hence
    // 0x00000008.
    EXPECT_EQ(flagNames(1 << 3), (std::vector<std::string>{"other 0x00000008"}));
    EXPECT_EQ(canDoText(1), "yes");
    EXPECT_EQ(canDoText(-1), "no");
    // Zero means that the plug-in gave no opinion, which must stay distinct from the explicit no
    // of -1.
    EXPECT_EQ(canDoText(0), "don't know");
}

}  // namespace
}  // namespace vortan::render
