// Patch files turned into host parameter values: every stored choice and MIDI
// depth must come out of the plug-in's truncation unchanged, out-of-range
// values are clamped, and the values reach the plug-in in full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/ParameterIndex.h"
#include "core/vst/VstAbi.h"
#include "storage/ProgramText.h"
#include "tests/render/FakePlugin.h"
#include "tools/render/PatchFile.h"
#include "tools/render/Renderer.h"

namespace vortan::render {
namespace {

// What the plug-in does with a host value for a choice or a MIDI depth.
constexpr double kPluginRounding = 0.99;
// Scaling by max + 0.99 before truncating gives every choice its own step, with the top one
// reached at exactly 1.0. For max 20 and stored 7 the host value 7/20 = 0.35 gives 0.35 * 20.99 =
// 7.35, which truncates to 7. In general stored / max lands 0.99 * stored / max above the choice,
// so it cannot spill into the next one.
int32_t pluginChoice(float x, int32_t max) { return static_cast<int32_t>(x * (max + kPluginRounding)); }

// Companion rows hold a MIDI depth, whose limit is the shared kMidiDepthMax; their own maxChoice
// is not consulted.
int32_t choiceMaximum(const ParameterRow& row) {
    return row.kind == ParameterKind::Companion ? kMidiDepthMax : row.maxChoice;
}

TEST(PatchFileTest, EveryStoredChoiceIsSelectedExactly) {
    int checked = 0;
    for (const ParameterRow& row : kParameterTable) {
        if (row.kind == ParameterKind::Continuous) continue;
        const int32_t max = choiceMaximum(row);
        // The loop includes max itself, because the top choice has the least room before
        // truncation would go wrong.
        for (int32_t stored = 0; stored <= max; ++stored) {
            ProgramRecord record;
            Relaxed<int32_t>* field = choiceField(record, row.index);
            // The fatal check leaves the test before the null pointer would be written through on
            // the next line.
            ASSERT_NE(field, nullptr) << row.longName;
            *field = stored;
            // Starts false for every value, so a true result can only come from this one call.
            bool clamped = false;
            const float x = hostValue(row, record, clamped);
            EXPECT_FALSE(clamped);
            EXPECT_EQ(pluginChoice(x, max), stored) << row.longName << " choice " << stored;
            ++checked;
        }
    }
    // Without this the test would pass without checking anything if the table held only continuous
    // rows.
    EXPECT_GT(checked, 0);
}

TEST(PatchFileTest, ValuesOutsideTheirRangeAreClampedAndCounted) {
    struct Case {
        int32_t index;
        double value;  // continuous value, or choice
        float expected;
    } cases[] = {
        {0, 1.5, 1.0f},                   // Env 1 Attack
        {0, -0.25, 0.0f},
        {0, std::nan(""), 0.0f},
        {139, 200, 1.0f},                 // Spectral Mangler, 0..20
        {139, -1, 0.0f},
        {4, 16, 1.0f},                    // a MIDI depth, 0..15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kParameterTable[c.index].longName) + " " + std::to_string(c.value));
        ProgramRecord record;
        // The field's own type decides how the case value is stored: valueField gives null for a
        // choice, and the number is then cast to an integer. The NaN case depends on parameter 0
        // having a double field, since converting NaN to int32_t is undefined.
        if (Relaxed<double>* value = valueField(record, c.index)) {
            *value = c.value;
        } else {
            *choiceField(record, c.index) = static_cast<int32_t>(c.value);
        }
        const Patch patch = patchFromRecord(record);
        EXPECT_EQ(patch.values[c.index], c.expected);
        // Only one field of a default record is spoiled, so the count must be exactly 1. The plain
        // record below shows that the defaults themselves add nothing to it.
        EXPECT_EQ(patch.clampedCount, 1);
    }
    ProgramRecord plain;
    EXPECT_EQ(patchFromRecord(plain).clampedCount, 0);
}

class PatchFileOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // gFake is global, so settings and recorded calls would otherwise leak from one test into
        // the next.
        testing::gFake = testing::FakePlugin{};
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::path(::testing::TempDir()) / ("vortan-patch-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes the text byte for byte; binary mode keeps newlines from being translated, so byte and
    // line counts in the tests hold on disk. The temporary stream closes at the end of its
    // statement, before the path is returned for reading. Writing to the same name again replaces
    // the old content.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(PatchFileOnDiskTest, FilesAreReadIntoADefaultRecord) {
    // The second NAME line starts another program and ends the reading, so ATT0 must stay 0.25 and
    // not become 0.75.
    const Patch patch =
        readPatch(write("a.ppp", "NAME my patch\nATT0 0.25\nTRNS 36\nMNGL 7\nNAME second\nATT0 0.75\n"));
    EXPECT_EQ(patch.name, "my patch");
    EXPECT_EQ(patch.values[0], 0.25f);           // Env 1 Attack, from the first program only
    EXPECT_EQ(patch.values[136], 36.0f / 48.0f);  // Transpose
    EXPECT_EQ(patch.values[Param::SpectralMangler], 7.0f / 20.0f);
    ProgramRecord defaults;
    // Compared with a default record's own conversion, so the test holds whatever the default bend
    // range is.
    EXPECT_EQ(patch.values[137], patchFromRecord(defaults).values[137]);  // Bend Range had no line

    EXPECT_THROW(readPatch(folder / "missing.ppp"), RenderError);
    EXPECT_THROW(readPatch(write("empty.ppp", "")), RenderError);
    // Value lines without a NAME line ahead of them do not make a program, even though the same
    // lines are accepted in a.ppp above.
    EXPECT_THROW(readPatch(write("nameless.ppp", "ATT0 0.25\nTRNS 36\n")), RenderError);
}

TEST_F(PatchFileOnDiskTest, FilesThatSetOnlySomeParametersAreToldAndThoseThatSetNoneRefused) {
    std::string whole;
    {
        ProgramRecord record;
        record.setName("whole");
        StringLineSink sink(whole);
        writeProgram(record, sink);
    }
    // Searches backwards from byte 900 for a newline and keeps it, so the cut falls on a line
    // boundary and no half line is left at the end.
    const std::size_t cut900 = whole.rfind('\n', 900) + 1;
    // Newlines in the kept part equal its lines. One of them is the NAME line, which is why the
    // case below expects linesIn900 - 1 parameters.
    const int linesIn900 = static_cast<int>(std::count(whole.begin(), whole.begin() + cut900, '\n'));
    struct Case {
        const char* what;
        std::string text;
        int parametersSet;  // -1: refused
        int lastLine;
        const char* warningPart;  // null: no warning
    };
    const Case cases[] = {
        {"a whole program", whole, kParameterCount, 148, nullptr},
        {"a whole program and another", whole + "NAME next\nATT0 0.5\n", kParameterCount, 148, nullptr},
        {"cut after 7 bytes", "NAME fo", -1, 1, nullptr},
        {"a name alone", "NAME lonely\n\n", -1, 1, nullptr},
        {"cut after 900 bytes", whole.substr(0, cut900), linesIn900 - 1, linesIn900, ", the end of the file"},
        {"three values, then the next program", "NAME short\nATT0 0.25\nTRNS 36\nbad line\nMNGL 7\nNAME b\nDEC0 1\n",
         3, 5, ", where the next program begins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = write("case.ppp", c.text);
        if (c.parametersSet < 0) {
            try {
                readPatch(path);
                // Reached only when readPatch returns normally; a refusal jumps straight to the
                // handler, where the message must also name the last line.
                ADD_FAILURE() << "a file that sets no parameter is taken";
            } catch (const RenderError& error) {
                EXPECT_NE(std::string(error.what()).find("sets none of the 144 parameters"), std::string::npos)
                    << error.what();
                EXPECT_NE(std::string(error.what()).find("ends at line " + std::to_string(c.lastLine)),
                          std::string::npos)
                    << error.what();
            }
            continue;
        }
        const Patch patch = readPatch(path);
        EXPECT_EQ(patch.parametersSet, c.parametersSet);
        EXPECT_EQ(patch.lastLine, c.lastLine);
        const std::string warning = partialPatchWarning(patch, "case.ppp");
        if (c.warningPart == nullptr) {
            // A file that sets everything must give an empty warning, also when another program
            // follows it.
            EXPECT_EQ(warning, "");
        } else {
            EXPECT_NE(warning.find("sets only " + std::to_string(c.parametersSet) + " of the 144 parameters"),
                      std::string::npos)
                << warning;
            EXPECT_NE(warning.find("ends at line " + std::to_string(c.lastLine) + c.warningPart), std::string::npos)
                << warning;
        }
    }
}

TEST_F(PatchFileOnDiskTest, ApplyingSetsEveryParameterBetweenTwoProgramSelections) {
    using testing::gFake;
    ProgramRecord record;
    record.transpose = 30;
    const Patch patch = patchFromRecord(record);

    gFake.numParams = kParameterCount;
    // Makes the fake answer reads with what was written; applyPatch reads the values back and
    // throws when they differ.
    gFake.keepsParameters = true;
    {
        PluginHost host(testing::fakeEntry, "fake", 44100, 512);
        // Drops the calls made while the host was being constructed, so the searches below see
        // only what applyPatch sends.
        gFake.opcodes.clear();
        applyPatch(host, 2, patch);
        EXPECT_EQ(gFake.program, 2);
        ASSERT_EQ(gFake.parameterWrites.size(), static_cast<std::size_t>(kParameterCount));
        std::set<int> indices;
        for (const auto& [index, value] : gFake.parameterWrites) {
            indices.insert(index);
            EXPECT_EQ(value, patch.values[index]) << "parameter " << index;
        }
        // Together with the number of writes above, this proves that each parameter is written
        // exactly once: 144 writes with 144 different indices.
        EXPECT_EQ(indices.size(), static_cast<std::size_t>(kParameterCount));
        // Program selected before the values (so they edit it) and after (so they take effect at once).
        const auto first = std::find(gFake.opcodes.begin(), gFake.opcodes.end(), vst::effSetProgram);
        // Must be fatal, because first + 1 below is undefined when nothing was found.
        ASSERT_NE(first, gFake.opcodes.end());
        EXPECT_NE(std::find(first + 1, gFake.opcodes.end(), vst::effSetProgram), gFake.opcodes.end());
    }

    gFake = testing::FakePlugin{};
    gFake.numParams = kParameterCount;  // answers 0.5 for everything: it did not keep the values
    {
        PluginHost host(testing::fakeEntry, "fake", 44100, 512);
        // Transpose 30 of 48 is sent as 0.625, so a plug-in that reads back 0.5 cannot pass for
        // one that kept the patch.
        EXPECT_THROW(applyPatch(host, 0, patch), RenderError);
    }
    gFake = testing::FakePlugin{};  // three parameters: not the plug-in patches are for
    {
        PluginHost host(testing::fakeEntry, "fake", 44100, 512);
        EXPECT_THROW(applyPatch(host, 0, patch), RenderError);
        // The parameter count has to be checked before the first write, so that a foreign plug-in
        // is left untouched.
        EXPECT_TRUE(gFake.parameterWrites.empty());
    }
}

}  // namespace
}  // namespace vortan::render
