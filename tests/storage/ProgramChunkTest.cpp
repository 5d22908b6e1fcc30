// The chunk a host keeps: what each form holds, exact round trips, and every
// kind of damaged chunk refused.
#include "storage/ProgramChunk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ParameterTable.h"
#include "storage/ProgramText.h"
#include "storage/UserBank.h"

namespace vortan::test {
namespace {

using Bank = std::vector<ProgramRecord>;

// Gives a record's text with exact digits, so that two records can be compared by one string. A
// field that writeProgram leaves out would not be noticed.
std::string exactText(const ProgramRecord& r) {
    std::string text;
    StringLineSink sink(text);
    writeProgram(r, sink, RealDigits::Exact);
    return text;
}

// A stored bank of factory programs and a working bank with a few changes.
class ProgramChunkTest : public ::testing::Test {
protected:
    ProgramChunkTest() : stored(kProgramCount), working(kProgramCount) {
        loadFactoryPrograms(stored.data());
        // Both halves hold the same factory programs, so any difference between stored and working
        // comes from the changes made below.
        loadFactoryPrograms(stored.data() + kProgramsPerBank);
        working = stored;
        // Programs 5, 130, 200 and 201 now differ from the stored bank. The tests below count on
        // exactly these four, so a further change here alters their expected lists.
        working[5].detune = 0.59498101472854614;  // a host's float, not six decimals
        working[200].setName("my own pad");
        // With six decimals this value would become 0.
        working[201].envelope[1].sustain = 1e-7;
        working[130].panner.slot[2].amount = 0.123456789;  // no parameter shows it
    }

    // The default current program, 130, is itself one of the changed ones.
    std::string chunk(ChunkForm form, int32_t current = 130, bool edited = true) const {
        return writeChunk(form, current, edited, working.data(), stored.data());
    }

    Bank stored;
    Bank working;
};

TEST_F(ProgramChunkTest, ProgramFormHoldsTheCurrentProgramOnly) {
    const std::string bytes = chunk(ChunkForm::Program);
    // rfind with position 0 tests for a prefix. The size and checksum that follow are left open.
    EXPECT_EQ(bytes.substr(0, bytes.find('\n')).rfind("VORTAN-CHUNK 1 PROGRAM ", 0), 0u) << bytes.substr(0, 60);
    const std::optional<ChunkContents> read = readChunk(ChunkForm::Program, bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->current.number, 130);
    EXPECT_TRUE(read->currentEdited);
    EXPECT_EQ(exactText(read->current.record), exactText(working[130]));
    EXPECT_EQ(read->current.record.panner.slot[2].amount, 0.123456789);
    EXPECT_TRUE(read->changed.empty());
}

TEST_F(ProgramChunkTest, BankFormAddsEveryOtherChangedProgramExactly) {
    // Program 7 is unchanged, so all four changed programs must appear in the list beside it.
    const std::optional<ChunkContents> read = readChunk(ChunkForm::Bank, chunk(ChunkForm::Bank, 7, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->current.number, 7);
    EXPECT_FALSE(read->currentEdited);
    std::vector<int32_t> numbers;
    for (const ChunkProgram& p : read->changed) {
        numbers.push_back(p.number);
        EXPECT_EQ(exactText(p.record), exactText(working[p.number])) << p.number;
    }
    // The numbers come in ascending order, which the indices below rely on: 0 is program 5, 2 is
    // 200 and 3 is 201.
    EXPECT_EQ(numbers, (std::vector<int32_t>{5, 130, 200, 201}));
    EXPECT_EQ(read->changed[0].record.detune, 0.59498101472854614);
    EXPECT_STREQ(read->changed[2].record.name, "my own pad");
    EXPECT_EQ(read->changed[3].record.envelope[1].sustain, 1e-7);

    // The current program is never listed twice, changed or not.
    const std::optional<ChunkContents> onChanged = readChunk(ChunkForm::Bank, chunk(ChunkForm::Bank, 5));
    ASSERT_TRUE(onChanged);
    // With 5 as the current program, 130, 200 and 201 are left.
    EXPECT_EQ(onChanged->changed.size(), 3u);
}

// Rewrites the header of a body so that size and checksum match it again:
// what a damaged body that a careless host or editor "fixed" would look like.
std::string withHeader(std::string_view form, std::string_view body, int version = kChunkVersion) {
    // Eight hex digits and the closing zero take nine of the 16 bytes.
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(chunkChecksum(body)));
    std::string chunk = "VORTAN-CHUNK ";
    chunk.append(std::to_string(version)).append(" ").append(form).append(" ");
    chunk.append(std::to_string(body.size())).append(" ").append(checksum).append("\n").append(body);
    return chunk;
}

// Replaces the first match only. Without a match the text comes back unchanged, so a case built on
// a single replacement would then be accepted by the reader and fail the test.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(ProgramChunkTest, DamagedChunksAreRefused) {
    const std::string good = chunk(ChunkForm::Bank);
    const std::string header = good.substr(0, good.find('\n') + 1);
    const std::string body = good.substr(header.size());
    ASSERT_TRUE(readChunk(ChunkForm::Bank, good));
    // Shows that a header built by withHeader is accepted, so the edited bodies below are refused
    // for what they hold and not for their header.
    ASSERT_TRUE(readChunk(ChunkForm::Bank, withHeader("BANK", body)));

    std::string flipped = good;
    flipped[header.size() + 500] ^= 0x01;
    // The spaces on both sides make the match a whole word, and the header comes first, so the
    // size there is what gets replaced.
    const std::string sizeWord = std::string(" ").append(std::to_string(body.size())).append(" ");
    std::string headerFlipped = good;
    headerFlipped[3] = 'x';

    // The last ten characters of the header are a space, eight checksum digits and the line end.
    // The out-of-order case turns PROG 5 and PROG 200 into 9 and 6, both valid numbers but
    // descending. The cut-off case replaces the last program by one that has a name and nothing
    // else.
    const struct Case {
        const char* what;
        std::string bytes;
        ChunkForm form = ChunkForm::Bank;
    } cases[] = {
        {"empty", ""},
        {"not a chunk", "NAME some patch\nTRNS 24\n"},
        {"header only", header},
        {"header without line end", header.substr(0, header.size() - 1)},
        {"truncated in the body", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"a byte more", good + "\n"},
        {"zero padding", good + std::string(8, '\0')},
        {"a body byte changed", flipped},
        {"magic changed", headerFlipped},
        {"newer version", withHeader("BANK", body, kChunkVersion + 1)},
        {"version 0", withHeader("BANK", body, 0)},
        {"other form", good, ChunkForm::Program},
        {"size that overstates", replaced(good, sizeWord, " 99999999999999 ")},
        {"size that understates", replaced(good, sizeWord, " 10 ")},
        {"negative size", replaced(good, sizeWord, " -1 ")},
        {"checksum cut short", replaced(good, header.substr(header.size() - 10), " 1234\n")},
        {"extra header word", replaced(good, "\n", " x\n")},
        // Bodies that carry a matching size and checksum but are not what the writer writes.
        {"current beyond the banks", withHeader("BANK", replaced(body, "CURR 130 ", "CURR 256 "))},
        {"edit mark not 0 or 1", withHeader("BANK", replaced(body, "CURR 130 1", "CURR 130 2"))},
        {"number with a sign", withHeader("BANK", replaced(body, "CURR 130 ", "CURR +130 "))},
        {"a value that does not parse", withHeader("BANK", replaced(body, "TRNS ", "TRNS x"))},
        {"a line missing", withHeader("BANK", replaced(body, "BEND 12\n", ""))},
        {"a line added", withHeader("BANK", replaced(body, "BEND 12\n", "BEND 12\nBEND 11\n"))},
        {"programs out of order", withHeader("BANK", replaced(replaced(body, "PROG 5\n", "PROG 9\n"), "PROG 200\n", "PROG 6\n"))},
        {"the current program listed again", withHeader("BANK", replaced(body, "PROG 5\n", "PROG 130\n"))},
        {"unknown section", withHeader("BANK", replaced(body, "PROG 5\n", "PATCH 5\n"))},
        {"a program cut off", withHeader("BANK", body.substr(0, body.rfind("PROG")) + "PROG 255\nNAME x\n")},
    };
    for (const Case& c : cases) EXPECT_FALSE(readChunk(c.form, c.bytes)) << c.what;

    // A program chunk holds nothing after its program.
    const std::string program = chunk(ChunkForm::Program);
    const std::string programBody = program.substr(program.find('\n') + 1);
    // The added section is well formed, with a matching size and checksum. The next line accepts
    // the same body without it, so the addition alone causes the refusal.
    EXPECT_FALSE(readChunk(ChunkForm::Program, withHeader("PROGRAM", programBody + "PROG 5\n" + exactText(working[5]))));
    EXPECT_TRUE(readChunk(ChunkForm::Program, withHeader("PROGRAM", programBody)));
}

// Bytes that no writer made must never crash the reader or be taken.
TEST_F(ProgramChunkTest, EveryPrefixOfAChunkIsRefused) {
    const std::string good = chunk(ChunkForm::Program);
    // Steps of 7 bytes place cuts in the header and all through the body. The full length is left
    // out, since that chunk is valid.
    for (std::size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(readChunk(ChunkForm::Program, good.substr(0, n))) << n;
}

}  // namespace
}  // namespace vortan::test
