// The program text format: layout of the written lines, round trips, the
// reader's handling of odd input, line pieces and locale independence.
#include "storage/ProgramText.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/ParameterTable.h"

namespace vortan::test {
namespace {

// A default record as stored: typed from the format's definition, not taken
// from the writer, since every stored bank and patch depends on it.
constexpr std::string_view kDefaultProgramText =
    "NAME \n"
    "TRNS 24\n"
    "MNGL 0\n"
    "MCT1 16\n"
    "MCT2 17\n"
    "MCT3 18\n"
    "MCT4 19\n"
    "DETN 0.500000\n"
    "DETNM 0\n"
    "PORT 0.100000\n"
    "PORTM 0\n"
    "BEND 12\n"
    "KYMD 0\n"
    "CHDP 0.500000\n"
    "CHDPM 0\n"
    "CHSP 0.500000\n"
    "CHSPM 0\n"
    "PCMX 0.500000\n"
    "PCMXM 0\n"
    "PPMX 0.000000\n"
    "PPMXM 0\n"
    "PLP0 0 1 2\n" "PLP0 0 2 1.000000\n" "PLP0 0 3 0\n"
    "PLP0 1 1 0\n" "PLP0 1 2 0.500000\n" "PLP0 1 3 0\n"
    "PLP0 2 1 0\n" "PLP0 2 2 0.500000\n" "PLP0 2 3 0\n"
    "PLP1 0 1 2\n" "PLP1 0 2 1.000000\n" "PLP1 0 3 0\n"
    "PLP1 1 1 1\n" "PLP1 1 2 0.440000\n" "PLP1 1 3 0\n"
    "PLP1 2 1 0\n" "PLP1 2 2 0.500000\n" "PLP1 2 3 0\n"
    "PLW0 0 1 1\n" "PLW0 0 2 0.570000\n" "PLW0 0 3 0\n"
    "PLW0 1 1 2\n" "PLW0 1 2 1.000000\n" "PLW0 1 3 0\n"
    "PLW0 2 1 0\n" "PLW0 2 2 0.500000\n" "PLW0 2 3 0\n"
    "PLW1 0 1 1\n" "PLW1 0 2 0.600000\n" "PLW1 0 3 0\n"
    "PLW1 1 1 2\n" "PLW1 1 2 0.900000\n" "PLW1 1 3 0\n"
    "PLW1 2 1 0\n" "PLW1 2 2 0.500000\n" "PLW1 2 3 0\n"
    "PLO0 0 1 0\n" "PLO0 0 2 0.500000\n" "PLO0 0 3 0\n"
    "PLO0 1 1 0\n" "PLO0 1 2 0.500000\n" "PLO0 1 3 0\n"
    "PLO0 2 1 0\n" "PLO0 2 2 0.500000\n" "PLO0 2 3 0\n"
    "PLO1 0 1 0\n" "PLO1 0 2 0.500000\n" "PLO1 0 3 0\n"
    "PLO1 1 1 0\n" "PLO1 1 2 0.500000\n" "PLO1 1 3 0\n"
    "PLO1 2 1 0\n" "PLO1 2 2 0.500000\n" "PLO1 2 3 0\n"
    "PFP0 0 1 1\n" "PFP0 0 2 0.620000\n" "PFP0 0 3 0\n"
    "PFP0 1 1 2\n" "PFP0 1 2 1.000000\n" "PFP0 1 3 0\n"
    "PFP0 2 1 0\n" "PFP0 2 2 0.500000\n" "PFP0 2 3 0\n"
    "PFO0 0 1 0\n" "PFO0 0 2 0.500000\n" "PFO0 0 3 0\n"
    "PFO0 1 1 0\n" "PFO0 1 2 0.500000\n" "PFO0 1 3 0\n"
    "PFO0 2 1 0\n" "PFO0 2 2 0.500000\n" "PFO0 2 3 0\n"
    "PZDL 0 1 1\n" "PZDL 0 2 0.530000\n" "PZDL 0 3 0\n"
    "PZDL 1 1 2\n" "PZDL 1 2 1.000000\n" "PZDL 1 3 0\n"
    "PZDL 2 1 0\n" "PZDL 2 2 0.500000\n" "PZDL 2 3 0\n"
    "PZFB 0 1 1\n" "PZFB 0 2 0.450000\n" "PZFB 0 3 0\n"
    "PZFB 1 1 0\n" "PZFB 1 2 0.500000\n" "PZFB 1 3 0\n"
    "PZFB 2 1 0\n" "PZFB 2 2 0.500000\n" "PZFB 2 3 0\n"
    "PANO 0 1 1\n" "PANO 0 2 0.650000\n" "PANO 0 3 0\n"
    "PANO 1 1 0\n" "PANO 1 2 0.500000\n" "PANO 1 3 0\n"
    "PANO 2 1 0\n" "PANO 2 2 0.500000\n" "PANO 2 3 0\n"
    "ATT0 0.300000\n"
    "DEC0 0.700000\n"
    "SUS0 0.200000\n"
    "REL0 0.500000\n"
    "ATTM0 0\n"
    "DECM0 0\n"
    "SUSM0 0\n"
    "RELM0 0\n"
    "ATT1 0.300000\n"
    "DEC1 0.700000\n"
    "SUS1 0.200000\n"
    "REL1 0.500000\n"
    "ATTM1 0\n"
    "DECM1 0\n"
    "SUSM1 0\n"
    "RELM1 0\n"
    "SPD0 0.400000\n"
    "SPDM0 0\n"
    "DLY0 0.700000\n"
    "DLYM0 0\n"
    "WAV0 2\n"
    "MOD0 2\n"
    "SPD1 0.600000\n"
    "SPDM1 0\n"
    "DLY1 0.500000\n"
    "DLYM1 0\n"
    "WAV1 1\n"
    "MOD1 3\n";

// Tests compare records through this text, so they compare what a file would hold: differences
// that vanish in rounding to six decimals do not show. The sink writes into the string it was
// given, so text has to exist before it and is complete once writeProgram returns.
std::string textOf(const ProgramRecord& record) {
    std::string text;
    StringLineSink sink(text);
    writeProgram(record, sink);
    return text;
}

// std::getline drops the line feed and adds no empty entry after a final one, so "a\nb\n" gives
// two lines and one record gives exactly kProgramTextLines. Trailing blanks stay, which lets a
// test tell "NAME " from "NAME".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The result counts the records opened by name lines, not the lines understood, and never exceeds
// count in these tests. The caller has to supply at least count records at run.
int readText(std::string_view text, ProgramRecord* run, int count) {
    TextLineSource source(text);
    return readProgramFile(source, run, count);
}

// Distinct values in every field, reals with more than six decimals. Ranges
// do not matter to the text: values are stored as read.
ProgramRecord everyFieldSet() {
    ProgramRecord r;
    r.setName("Every field, set apart");
    for (int i = 0; i < kParameterCount; ++i) {
        // A null pointer means that the parameter is not of that kind, so both accessors are tried
        // for each index. Dividing by the prime 157 gives reals that do not end within six
        // decimals: index 0 becomes 1/157 = 0.00636942..., which is written as 0.006369. Using i +
        // 1 keeps zero out, so a field that was dropped cannot pass as one that was set.
        if (Relaxed<double>* v = valueField(r, i)) *v = (i + 1) / 157.0;
        if (Relaxed<int32_t>* c = choiceField(r, i)) *c = i + 1;
    }
    // The panner's third slot is no host parameter but is stored all the same.
    r.panner.slot[2].source = 6;
    // Written as 0.246801, so this value also goes through rounding.
    r.panner.slot[2].amount = 0.2468013579;
    r.panner.slot[2].midiDepth = 13;
    return r;
}

// Rounding to six decimals moves a value by at most half a unit of the last digit, 0.5e-6. The
// extra 1e-15 leaves room for the binary representation of the decimal numbers. For 1/157 the text
// 0.006369 is off by about 0.43e-6, which is within the bound.
constexpr double kSixDecimalRounding = 0.5e-6 + 1e-15;

// The line count ties kProgramTextLines to the typed text. The other tests index into lines by
// that constant, so a field added to the format has to change the text and the constant together.
TEST(ProgramTextLayout, DefaultRecordIsWrittenInTheStoredForm) {
    const ProgramRecord record;
    const std::string text = textOf(record);
    EXPECT_EQ(text, kDefaultProgramText);
    EXPECT_EQ(linesOf(text).size(), static_cast<std::size_t>(kProgramTextLines));
}

TEST(ProgramTextLayout, RecordsFollowOneAnotherWithNothingBetween) {
    std::array<ProgramRecord, 3> records;
    records[1].setName("second");
    std::string text;
    StringLineSink sink(text);
    writeProgramFile(sink, records.data(), static_cast<int>(records.size()));
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), records.size() * kProgramTextLines);
    EXPECT_EQ(lines[kProgramTextLines], "NAME second");
    EXPECT_EQ(lines[2 * kProgramTextLines], "NAME ");
    // The first record takes the default length and the second that length plus the six characters
    // of its name, so the third starts at twice the default length plus six. The substring runs to
    // the end of the text, which also shows that nothing follows the last record.
    EXPECT_EQ(text.substr(2 * kDefaultProgramText.size() + std::strlen("second")), kDefaultProgramText);
}

// The pair 0.1234564 and 0.1234566 shows rounding to the nearest sixth decimal rather than
// cutting. The values 0.0000004 and 1e7 are the ones for which a general number format would
// switch to an exponent.
TEST(ProgramTextWriter, RealsHaveSixDecimalsAndNoExponent) {
    const struct Case {
        double value;
        const char* line;
    } cases[] = {
        {0.5, "DETN 0.500000"},       {1.0, "DETN 1.000000"},          {0.0, "DETN 0.000000"},
        {0.1234564, "DETN 0.123456"}, {0.1234566, "DETN 0.123457"},    {0.0000004, "DETN 0.000000"},
        {-0.25, "DETN -0.250000"},    {12345.5, "DETN 12345.500000"}, {1e7, "DETN 10000000.000000"},
    };
    // Counted from zero: NAME, TRNS, MNGL and the four MCT lines come first. The index has to
    // follow any change in the order of the stored lines.
    constexpr std::size_t kDetuneLine = 7;
    for (const Case& c : cases) {
        ProgramRecord record;
        record.detune = c.value;
        EXPECT_EQ(linesOf(textOf(record))[kDetuneLine], c.line) << c.value;
    }
}

// A line feed kept in the name would put "lines" on a line of its own and shift every later line
// of the record. Each line end becomes one blank instead, so the name keeps its length.
TEST(ProgramTextWriter, LineEndsInANameCannotAddLines) {
    ProgramRecord record;
    record.setName("two\nlines\r");
    const std::vector<std::string> lines = linesOf(textOf(record));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kProgramTextLines));
    EXPECT_EQ(lines[0], "NAME two lines ");
}

TEST(ProgramTextRoundTrip, EveryFieldSurvivesUpToSixDecimals) {
    ProgramRecord original = everyFieldSet();
    ProgramRecord read;
    // Fatal on purpose: if no record was opened, every field comparison below would fail without
    // adding anything.
    ASSERT_EQ(readText(textOf(original), &read, 1), 1);

    EXPECT_STREQ(read.name, original.name);
    for (int i = 0; i < kParameterCount; ++i) {
        // The original decides which kind a parameter is. The same index in the read record then
        // gives the same kind of field, so its pointer is used without a test of its own.
        if (Relaxed<double>* v = valueField(original, i)) {
            EXPECT_NEAR(*valueField(read, i), *v, kSixDecimalRounding) << kParameterTable[i].longName;
        }
        if (Relaxed<int32_t>* c = choiceField(original, i)) {
            EXPECT_EQ(*choiceField(read, i), *c) << kParameterTable[i].longName;
        }
    }
    EXPECT_EQ(read.panner.slot[2].source, 6);
    EXPECT_NEAR(read.panner.slot[2].amount, 0.2468013579, kSixDecimalRounding);
    EXPECT_EQ(read.panner.slot[2].midiDepth, 13);
    // What was read is exactly what the text says: writing it again changes nothing.
    EXPECT_EQ(textOf(read), textOf(original));
}

// A run of records with a guard record on each side, so a test sees any write
// outside the run. The run's records start with a name and values of their
// own, which a read must keep wherever it has no line for them.
class ProgramTextReading : public ::testing::Test {
protected:
    // Two records are enough to show a name opening the next record as well as names that find no
    // room left.
    static constexpr int kRun = 2;

    // The starting values differ from the record defaults, 0.875 against 0.5 for detune and 30
    // against 24 for transpose. A reader that reset a record to its defaults on opening it would
    // therefore be noticed, not only one that wrote a wrong value.
    ProgramTextReading() {
        for (int i = 0; i < kRun; ++i) {
            run()[i].setName(i == 0 ? "kept" : "kept too");
            run()[i].detune = 0.875;
            run()[i].transpose = 30;
        }
        // Taken after the names and values are set, because this copy is both the state each case
        // starts from and the base of what it expects.
        initial = records;
    }

    // The run starts at index 1, which leaves records[0] and records[3] as guards. The reader is
    // told only about the kRun records between them.
    ProgramRecord* run() { return &records[1]; }
    int read(std::string_view text) { return readText(text, run(), kRun); }

    // Compares every record with its state before the read, changed by edit.
    void expectRecords(void (*edit)(ProgramRecord* run), const std::string& what) {
        // The edit gets the expected copy at the same offset as the run, so r[0] and r[1] in a
        // case mean the records the reader saw as 0 and 1. The guards are out of its intended
        // reach and are expected unchanged.
        std::array<ProgramRecord, kRun + 2> expected = initial;
        // A case without an edit expects every record to stay as it was, which is how a text that
        // opens no record is described.
        if (edit != nullptr) edit(&expected[1]);
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(textOf(records[i]), textOf(expected[i])) << what << ", record " << i;
    }

    std::array<ProgramRecord, kRun + 2> records;
    std::array<ProgramRecord, kRun + 2> initial;
};

// Lines of exactly the given length: "NAME " and x's, then the tail.
std::string paddedName(std::size_t length, std::string_view tail) {
    // The length counts the key and its blank: a length of 99 gives 94 x's. It must be at least 5,
    // since the subtraction is unsigned and would wrap below that. The tail follows directly, so a
    // tail without a leading line feed continues the same line.
    return "NAME " + std::string(length - std::strlen("NAME "), 'x') + std::string(tail);
}

// Each case pairs a text with the few changes it may cause, and everything else has to stay. The
// key rules differ by length: a four-letter key needs a blank after it, so "TRNS\t5" is ignored,
// while after a five-letter key any one character is skipped, so "DETNMx7" stores 7.
TEST_F(ProgramTextReading, LinesSetTheirFieldsAndOddLinesChangeNothing) {
    const struct Case {
        const char* what;
        std::string text;
        // The number of records opened, which stops at the size of the run: four names in a run of
        // two still give 2.
        int opened;
        // A plain function pointer, so the lambdas in the table cannot capture anything and have
        // to spell out their values.
        void (*edit)(ProgramRecord* run);
    } cases[] = {
        {"four- and five-letter keys", "NAME a\nDETN 0.25\nDETNM 3\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); r[0].detune = 0.25; r[0].detuneMidi = 3; }},
        {"any separator after a five-letter key", "NAME a\nDETNMx7\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); r[0].detuneMidi = 7; }},
        {"tab after a four-letter key", "NAME a\nTRNS\t5\n", 1, [](ProgramRecord* r) { r[0].setName("a"); }},
        {"keys are case-sensitive", "NAME a\ntrns 5\nTrns 5\ndetnm 2\n", 1, [](ProgramRecord* r) { r[0].setName("a"); }},
        {"unknown keys, blank and short lines", "NAME a\nTRNX 5\nDETNN 2\n\nXY\n   \n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); }},
        {"name keeps inner, leading and trailing blanks", "NAME  sample / hold \n", 1,
         [](ProgramRecord* r) { r[0].setName(" sample / hold "); }},
        {"empty name keeps the name but opens the record", "NAME \nTRNS 5\n", 1,
         [](ProgramRecord* r) { r[0].transpose = 5; }},
        {"name longer than 24 characters is cut", "NAME 123456789012345678901234567890\nTRNS 5\n", 1,
         [](ProgramRecord* r) { r[0].setName("123456789012345678901234"); r[0].transpose = 5; }},
        {"slot lines", "NAME a\nPLP1 1 2 0.594981\nPANO 2 1 7\nPANO 2 3 15\n", 1,
         [](ProgramRecord* r) {
             r[0].setName("a");
             // The key's last digit picks the array element, the first number the slot and the
             // second the field: 1 is the source, 2 the amount and 3 the MIDI depth. "PLP1 1 2" is
             // therefore the amount of slot 1 in vortanPitch[1].
             r[0].vortanPitch[1].slot[1].amount = 0.594981;
             r[0].panner.slot[2].source = 7;
             r[0].panner.slot[2].midiDepth = 15;
         }},
        {"slot selectors other than 1, 2, 3", "NAME a\nPLP1 1 4 0.5\nPLP1 1 0 3\nPLP1 1 -1 3\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); }},
        {"slot numbers outside 0..2", "NAME a\nPLP1 3 2 0.1\nPLP1 -1 1 3\nPANO 2147483647 3 1\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); }},
        {"keys alone on their line", "NAME a\nTRNS\nDETNM\nTRNS \nDETNM \nPLP0\nPLP0 \nPLP0 0 2\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); }},
        {"values that do not parse",
         "NAME a\nTRNS abc\nDETN x\nDETN nan\nDETN inf\nDETN -inf\nDETN 1e999\nTRNS 99999999999\nTRNS +-3\n"
         "TRNS - 3\nPLP0 0 2 abc\nPLP0 x 2 0.1\nPLP0 0 1 ?\nPLP0 0 3 nan\n",
         1, [](ProgramRecord* r) { r[0].setName("a"); }},
        {"numbers as \"%d\" and \"%lf\" read them",
         "NAME a\nTRNS +3\nMNGL  7\nDETN .25\nPORT 5e-1\nCHDP 0.75xyz\nKYMD 2.9\nBEND -0\nPLP0 0 2 +0.125\n", 1,
         [](ProgramRecord* r) {
             r[0].setName("a");
             r[0].transpose = 3;
             r[0].mangler = 7;
             r[0].detune = 0.25;
             r[0].portamento = 0.5;
             r[0].chorusDepth = 0.75;
             // An integer stops at the first character that cannot belong to it, so "2.9" is
             // stored as 2 and not rounded to 3.
             r[0].keyboardMode = 2;
             // "-0" is a valid zero and replaces the default of 12, unlike a value that does not
             // parse, which would leave 12 in place.
             r[0].bendRange = 0;
             r[0].vortanPitch[0].slot[0].amount = 0.125;
         }},
        {"values outside their ranges are stored as read",
         "NAME a\nKYMD 9\nTRNS -3\nDETN 1.5\nCHSP -0.25\nWAV0 7\nPLP0 0 1 12\nPLP0 0 3 99\nPLP0 0 2 -2\n", 1,
         [](ProgramRecord* r) {
             // The reader does no clamping, so code that uses a record from a file has to cope
             // with values such as a keyboard mode of 9.
             r[0].setName("a");
             r[0].keyboardMode = 9;
             r[0].transpose = -3;
             r[0].detune = 1.5;
             r[0].chorusSpeed = -0.25;
             r[0].lfo[0].waveform = 7;
             r[0].vortanPitch[0].slot[0].source = 12;
             r[0].vortanPitch[0].slot[0].midiDepth = 99;
             r[0].vortanPitch[0].slot[0].amount = -2;
         }},
        {"carriage return and line feed end a line", "NAME crlf\r\nTRNS 5\r\nDETN 0.25\r\n", 1,
         [](ProgramRecord* r) { r[0].setName("crlf"); r[0].transpose = 5; r[0].detune = 0.25; }},
        {"lines before the first name change nothing", "TRNS 5\nDETN 0.1\nPANO 0 1 3\nNAME a\n", 1,
         [](ProgramRecord* r) { r[0].setName("a"); }},
        {"a key alone opens no record", "NAME\nTRNS 5\n", 0, nullptr},
        {"each name opens the next record", "NAME a\nTRNS 1\nNAME b\nTRNS 2\n", 2,
         [](ProgramRecord* r) { r[0].setName("a"); r[0].transpose = 1; r[1].setName("b"); r[1].transpose = 2; }},
        {"names beyond the run are skipped", "NAME a\nNAME b\nTRNS 2\nNAME c\nTRNS 9\nNAME d\nDETN 0\n", 2,
         [](ProgramRecord* r) { r[0].setName("a"); r[1].setName("b"); r[1].transpose = 2; }},
        {"a line of 99 characters is one piece", paddedName(kLinePieceLength, "\nTRNS 7\n"), 1,
         [](ProgramRecord* r) { r[0].setName("xxxxxxxxxxxxxxxxxxxxxxxx"); r[0].transpose = 7; }},
        {"the piece after 99 characters is read as a line", paddedName(kLinePieceLength, "TRNS 7\n"), 1,
         [](ProgramRecord* r) { r[0].setName("xxxxxxxxxxxxxxxxxxxxxxxx"); r[0].transpose = 7; }},
        {"a key cut across pieces is no key", paddedName(kLinePieceLength - 1, "TRNS 7\n"), 1,
         [](ProgramRecord* r) { r[0].setName("xxxxxxxxxxxxxxxxxxxxxxxx"); }},
    };
    for (const Case& c : cases) {
        // Without this reset, the changes of one case would stay in the records and appear as
        // unexpected ones in the next.
        records = initial;
        // The padded cases depend on where pieces end. After 99 characters the next piece starts
        // at "TRNS 7" and is read as a line of its own. After 98, the T still belongs to the first
        // piece and the next one starts with "RNS 7", which is no key.
        EXPECT_EQ(read(c.text), c.opened) << c.what;
        expectRecords(c.edit, c.what);
    }
}

// With the key this line has 95 characters, so it arrives as one piece and the cut to the name
// length is left to the name field alone.
TEST_F(ProgramTextReading, LongNameStaysInsideTheNameField) {
    read("NAME " + std::string(90, 'n') + "\n");
    EXPECT_EQ(std::strlen(run()[0].name), static_cast<std::size_t>(kProgramNameLength));
    // Checks the terminator and all storage behind it, not just the first zero, so no remains of
    // the long name may stay after the cut.
    for (int i = kProgramNameLength; i < kProgramNameStorage; ++i) EXPECT_EQ(run()[0].name[i], '\0') << i;
}

// A line feed that would be the 100th character is left for the next piece, so 99 a's and a line
// end give an extra empty piece, while 98 a's do not. A carriage return is removed only directly
// before a line feed; elsewhere it stays part of the text.
TEST(ProgramTextSources, CutLinesInPiecesOfAtMost99Characters) {
    const std::string a98(98, 'a');
    const std::string a99(99, 'a');
    const struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\n", {"a\rb"}},
        {a98 + "\nb", {a98, "b"}},
        {a98 + "\r\nb", {a98, "b"}},
        {a99 + "\nb", {a99, "", "b"}},
        {a99 + "\r\nb", {a99, "", "b"}},
        {a99 + "bb\n", {a99, "bb"}},
        {a99 + a99 + "c", {a99, a99, "c"}},
    };
    // Takes the base class, so the text and file sources go through the same loop and must agree
    // on every case.
    const auto piecesOf = [](LineSource& source) {
        std::vector<std::string> pieces;
        // Only an empty optional ends the loop. A blank line is a piece of size zero and has to be
        // kept, as in "a\n\nb", which gives three pieces.
        while (const std::optional<std::string_view> piece = source.nextPiece()) {
            EXPECT_LE(piece->size(), static_cast<std::size_t>(kLinePieceLength));
            pieces.emplace_back(*piece);
        }
        return pieces;
    };
    for (const Case& c : cases) {
        TextLineSource text(c.text);
        EXPECT_EQ(piecesOf(text), c.pieces) << "text: " << c.text;

        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), file);
        // Moves back to the start, and is also required by the C library between writing to a
        // stream and reading from it.
        std::rewind(file);
        FileLineSource fileSource(file);
        EXPECT_EQ(piecesOf(fileSource), c.pieces) << "file: " << c.text;
        // The test opened the stream and closes it itself; closing a std::tmpfile also deletes it.
        std::fclose(file);
    }
}

TEST(ProgramTextSources, EveryTableEntryIsALine) {
    const std::string long120(120, 'l');
    // The null entry counts as an empty line instead of ending the table. Entries follow the same
    // rules as other text: one with a line feed gives two pieces, and the 120 characters are cut
    // into 99 and 21.
    const char* const table[] = {"NAME t", nullptr, "", "TRNS 5\nDETNM 2", long120.c_str(), "last"};
    LineTableSource source(table);
    std::vector<std::string> pieces;
    while (const std::optional<std::string_view> piece = source.nextPiece()) pieces.emplace_back(*piece);
    const std::vector<std::string> expected = {"NAME t", "", "", "TRNS 5", "DETNM 2",
                                               long120.substr(0, kLinePieceLength), long120.substr(kLinePieceLength),
                                               "last"};
    EXPECT_EQ(pieces, expected);
}

// Files in a folder of their own, removed afterwards.
class ProgramTextFiles : public ::testing::Test {
protected:
    // The test name and process id keep the folders of different tests and of parallel runs apart.
    // The folder has to be private because a test counts what is in it.
    ProgramTextFiles() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 (std::string("vortan-program-text-") + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~ProgramTextFiles() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ProgramTextFiles, WriteReplacesTheFileAndReadsBack) {
    const std::filesystem::path path = folder / "bank.dat";
    std::array<ProgramRecord, 3> written;
    ASSERT_TRUE(writeProgramFile(path, written.data(), 3));  // an older file to replace
    // Changed only after the first write, so reading back the old file would show up as a
    // difference in records 0 and 2.
    written[0] = everyFieldSet();
    written[2].setName("third");
    written[2].keyboardMode = 3;
    ASSERT_TRUE(writeProgramFile(path, written.data(), 3));

    std::array<ProgramRecord, 3> read;
    // Record 1 still has an empty name. Its "NAME " line must open a record all the same, or the
    // count would be 2 and the third program would land in the wrong place.
    EXPECT_EQ(readProgramFile(path, read.data(), 3), std::optional<int>(3));
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(textOf(read[i]), textOf(written[i])) << i;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

// A file that cannot be opened gives no value at all, which a caller can tell from a file that was
// read but opened 0 records.
TEST_F(ProgramTextFiles, FailuresLeaveRecordsAndFilesAlone) {
    ProgramRecord record;
    record.setName("untouched");
    const std::string before = textOf(record);
    EXPECT_EQ(readProgramFile(folder / "missing.ppp", &record, 1), std::nullopt);
    EXPECT_EQ(textOf(record), before);

    // The writer does not create missing folders; a caller that needs them has to make them first.
    EXPECT_FALSE(writeProgramFile(folder / "no such folder" / "patch.ppp", &record, 1));
    EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));
}

// Runs a test under a locale whose decimal mark is a comma, for the C library
// and the C++ streams alike.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            // Setting a named global locale also sets the C library's locale, so one call covers
            // both. The constructor throws std::runtime_error when the system lacks the locale,
            // and the test is then skipped rather than failed.
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
        }
        // Confirms that the comma is really in force; otherwise the test would pass without
        // testing anything.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    // The locale belongs to the whole process, so it has to be put back for the tests that follow.
    // GoogleTest calls this after a skip in SetUp too.
    void TearDown() override { std::locale::global(std::locale::classic()); }
};

TEST_F(DecimalCommaLocale, NumbersAreWrittenAndReadWithADecimalPoint) {
    EXPECT_EQ(textOf(ProgramRecord()), kDefaultProgramText);

    ProgramRecord record;
    // "PORT 0,5" is read as 0 and stops at the comma. The default portamento is 0.1, so the zero
    // expected below shows that the line was read and not ignored.
    ASSERT_EQ(readText("NAME x\nDETN 0.75\nPLP0 0 2 0.375\nPORT 0,5\n", &record, 1), 1);
    // 0.75 and 0.375 have exact binary forms, so they can be compared without a tolerance.
    EXPECT_EQ(record.detune, 0.75);
    EXPECT_EQ(record.vortanPitch[0].slot[0].amount, 0.375);
    EXPECT_EQ(record.portamento, 0.0) << "a comma ends the number as in any other locale";

    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("vortan-program-text-locale-" + std::to_string(::getpid()) + ".ppp");
    const ProgramRecord original = everyFieldSet();
    ASSERT_TRUE(writeProgramFile(path, &original, 1));
    ProgramRecord read;
    EXPECT_EQ(readProgramFile(path, &read, 1), std::optional<int>(1));
    std::ifstream in(path);
    // Reads the raw characters, line ends included, and has to come before the file is removed.
    const std::string fileText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(fileText.find(','), fileText.find(", set apart")) << "the only comma is the name's";
    EXPECT_EQ(textOf(read), textOf(original));
}

}  // namespace
}  // namespace vortan::test
