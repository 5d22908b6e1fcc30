// The MIDI file reader: well-formed files give the right merged events and
// times; every kind of damage gives a MidiFileError, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/render/MidiBytes.h"
#include "tools/render/MidiFile.h"

namespace vortan::render {
namespace {

using namespace testing;

// Feeds hand-built byte strings to readMidiFile and checks the merged events, their times through
// the tempo map, or the reason given for a refusal. In the track bodies an event is a delta time
// followed by its message; format0 and ended add the end-of-track event, so cases about a missing
// or cut end assemble the track with track() instead. Two sweeps then shorten and overwrite one
// feature-rich file, where any exception other than MidiFileError fails the test. The last tests
// go through the overload that takes a path.
struct Expected {
    uint64_t tick;
    int track;
    std::vector<uint8_t> bytes;
};

struct ReadCase {
    const char* name;
    Bytes file;
    // In merged order. An empty list means the file must read without error and yield no events.
    std::vector<Expected> events;
};

// The 0x05 counts the bytes after it, including the closing 0xF7. There is no delta time here, so
// a user of this array puts one in front.
const Bytes kSysExGmOn = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Delta times use 7 bits per byte: 0x83 0x60 is 3 * 128 + 96 = 480 ticks, and 0x81 0x70 is 128 +
// 112 = 240. In the sysex case the skipped event's 0x10 and the note's own 0x10 add up to tick 32.
// In the longer header, 0x01 0xE0 is the usual division of 480, and 0xAA 0xBB are the extra bytes
// to pass over.
std::vector<ReadCase> readCases() {
    return {
        {"format 0 note on and off",
         format0({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40}),
         {{0, 0, {0x90, 0x3C, 0x64}}, {480, 0, {0x80, 0x3C, 0x40}}}},
        {"running status carries the status to later messages",
         format0({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x50, 0x60, 0x3C, 0x00}),
         {{0, 0, {0x90, 0x3C, 0x64}}, {96, 0, {0x90, 0x3E, 0x50}}, {192, 0, {0x90, 0x3C, 0x00}}}},
        {"note-on with velocity 0 is kept as it is",
         format0({0x00, 0x91, 0x40, 0x7F, 0x10, 0x91, 0x40, 0x00}),
         {{0, 0, {0x91, 0x40, 0x7F}}, {16, 0, {0x91, 0x40, 0x00}}}},
        {"one and two data bytes by message kind, all channels",
         format0({0x00, 0xC5, 0x07, 0x00, 0xDF, 0x30, 0x00, 0xEF, 0x00, 0x40, 0x00, 0xB0, 0x01, 0x7F, 0x00, 0xA3, 0x3C,
                  0x20}),
         {{0, 0, {0xC5, 0x07}},
          {0, 0, {0xDF, 0x30}},
          {0, 0, {0xEF, 0x00, 0x40}},
          {0, 0, {0xB0, 0x01, 0x7F}},
          {0, 0, {0xA3, 0x3C, 0x20}}}},
        {"sysex and escaped sysex are skipped, their delta times count",
         format0(concat({{0x00}, kSysExGmOn, {0x10, 0xF7, 0x02, 0xF3, 0x01, 0x10, 0x90, 0x3C, 0x64}})),
         {{32, 0, {0x90, 0x3C, 0x64}}}},
        {"meta events are skipped and running status resumes after a new status",
         format0({0x00, 0xFF, 0x03, 0x04, 'L',  'e',  'a',  'd',  0x00, 0x90,
                  0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x05, 0x90, 0x3C, 0x00}),
         {{0, 0, {0x90, 0x3C, 0x64}}, {5, 0, {0x90, 0x3C, 0x00}}}},
        {"format 1 merges by tick, then by track",
         concat({header(1, 2), track(ended({0x00, 0x90, 0x30, 0x40, 0x83, 0x60, 0x80, 0x30, 0x40})),
                 track(ended({0x00, 0x91, 0x40, 0x40, 0x81, 0x70, 0x81, 0x40, 0x40}))}),
         {{0, 0, {0x90, 0x30, 0x40}},
          {0, 1, {0x91, 0x40, 0x40}},
          {240, 1, {0x81, 0x40, 0x40}},
          {480, 0, {0x80, 0x30, 0x40}}}},
        {"same tick keeps the order within a track",
         format0({0x00, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x64}),
         {{0, 0, {0x80, 0x3C, 0x40}}, {0, 0, {0x90, 0x3C, 0x64}}}},
        {"events after end of track are ignored", format0({0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x3C, 0x64}), {}},
        {"a track may end without an end-of-track event",
         concat({header(0, 1), track({0x00, 0x90, 0x3C, 0x64})}),
         {{0, 0, {0x90, 0x3C, 0x64}}}},
        {"chunks of unknown kinds are skipped",
         concat({header(1, 2), chunk("XFIH", {1, 2, 3}), track(ended({0x00, 0x90, 0x3C, 0x64})), chunk("abcd", {}),
                 track(ended({0x01, 0x91, 0x3D, 0x64}))}),
         {{0, 0, {0x90, 0x3C, 0x64}}, {1, 1, {0x91, 0x3D, 0x64}}}},
        {"a longer header keeps its extra bytes out of the tracks",
         concat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0x01, 0xE0, 0xAA, 0xBB},
                 track(ended({0x00, 0x90, 0x3C, 0x64}))}),
         {{0, 0, {0x90, 0x3C, 0x64}}}},
        {"four-byte delta time",
         format0({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}),
         {{0x0FFFFFFF, 0, {0x90, 0x3C, 0x64}}}},
    };
}

TEST(MidiFileTest, ReadsWellFormedFiles) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        // Leaves the test on an exception, since song would hold nothing worth comparing.
        ASSERT_NO_THROW(song = readMidiFile(c.file));
        // Has to be an ASSERT: the loop indexes song.events by the expected count.
        ASSERT_EQ(song.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const MidiEvent& got = song.events[i];
            EXPECT_EQ(got.tick, c.events[i].tick) << "event " << i;
            EXPECT_EQ(got.track, c.events[i].track) << "event " << i;
            // Only the first size bytes belong to the message. A program change such as 0xC5 0x07
            // has two.
            EXPECT_EQ(std::vector<uint8_t>(got.bytes, got.bytes + got.size), c.events[i].bytes) << "event " << i;
        }
    }
}

TEST(MidiFileTest, TempoChangesPlaceEventsInTime) {
    const Bytes tempo120 = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500000 us per quarter
    const Bytes tempo60 = {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};   // 1000000 us per quarter
    // At 480 ticks per quarter, 480 ticks last 0.5 s at 120 BPM and 1 s at 60, so a change at tick
    // 480 puts an event at tick 960 at 0.5 + 1.0 = 1.5 s. In the SMPTE case 0xE7 is -25 as a
    // signed byte: 25 * 40 = 1000 ticks a second, and 0x87 0x68 is 7 * 128 + 104 = 1000 ticks,
    // hence 1 s whatever the tempo.
    struct Case {
        const char* name;
        Bytes file;
        // One time for each channel message, in merged order. Tempo events shape the map but do
        // not appear in the event list.
        std::vector<double> seconds;
    } cases[] = {
        {"no tempo event means 120 BPM", format0({0x83, 0x60, 0x90, 0x3C, 0x64}), {0.5}},
        {"a change halfway slows what follows",
         format0(
             concat({{0x00}, tempo120, {0x83, 0x60, 0x90, 0x3C, 0x64, 0x00}, tempo60, {0x83, 0x60, 0x80, 0x3C, 0x40}})),
         {0.5, 1.5}},
        {"tempo in the first track of format 1 times the second track",
         concat({header(1, 2), track(ended(concat({{0x83, 0x60}, tempo60}))),
                 track(ended({0x87, 0x40, 0x90, 0x3C, 0x64}))}),
         {1.5}},
        {"25 fps with 40 ticks per frame ignores tempo",
         concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 40},
                 track(ended(concat({{0x00}, tempo60, {0x87, 0x68, 0x90, 0x3C, 0x64}})))}),
         {1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiSong song = readMidiFile(c.file);
        ASSERT_EQ(song.events.size(), c.seconds.size());
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            EXPECT_DOUBLE_EQ(song.tempoMap.secondsAt(song.events[i].tick), c.seconds[i]) << "event " << i;
        }
        // Events are sorted by tick, so the song's last event is also the last entry of the table.
        EXPECT_DOUBLE_EQ(song.lastEventSeconds(), c.seconds.back());
    }
}

// Each case is close to a valid file with one thing wrong. The length 0xFFFFFFFF would wrap if it
// were added to a 32-bit position, so it has to be compared with the bytes that remain. In the
// SMPTE cases 0xE1 is -31, a frame rate that does not exist, and 0xE7 0x00 is a valid 25 with zero
// ticks per frame. Sysex and meta events both cancel running status, so a data byte straight after
// either is an error.
TEST(MidiFileTest, DamagedFilesAreErrors) {
    struct Case {
        const char* name;
        Bytes file;
        // Part of the expected message, so a file refused for some other reason does not pass.
        const char* messagePart;
    } cases[] = {
        {"empty file", {}, "MThd"},
        {"another file type", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "MThd"},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "remain"},
        {"header too small", concat({{'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}, track(ended({}))}), "header chunk"},
        {"track length past the end", concat({header(0, 1), {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0x00, 0x90}}), "remain"},
        {"track length near 4 GiB", concat({header(0, 1), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}),
         "remain"},
        {"no tracks", header(1, 0), "no tracks"},
        {"format 0 with two tracks", concat({header(0, 2), track(ended({})), track(ended({}))}), "instead of 1"},
        {"absurd track count", concat({header(1, 65535), track(ended({}))}), "room for"},
        {"fewer tracks than declared", concat({header(1, 3), track(ended({})), track(ended({})), chunk("junk", {1})}),
         "holds only"},
        {"format 2", concat({header(2, 1), track(ended({}))}), "format 2"},
        {"unknown format", concat({header(7, 1), track(ended({}))}), "unknown format"},
        {"zero ticks per quarter", format0({}, 0), "zero ticks"},
        {"SMPTE with 31 fps", format0({}, 0xE150), "frames per second"},
        {"SMPTE with zero ticks per frame", format0({}, 0xE700), "ticks per frame"},
        {"delta time cut off by the track end", concat({header(0, 1), track({0x00, 0x90, 0x3C, 0x64, 0x81})}),
         "delta time"},
        {"delta time of five bytes", format0({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64}), "longer than four"},
        {"running status before any status", format0({0x00, 0x3C, 0x64}), "running status"},
        {"running status after sysex",
         format0(concat({{0x00, 0x90, 0x3C, 0x64, 0x00}, kSysExGmOn, {0x00, 0x3C, 0x00}})), "running status"},
        {"running status after a meta event",
         format0({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00}), "running status"},
        {"message cut off by the track end", concat({header(0, 1), track({0x00, 0x90, 0x3C})}), "channel message"},
        {"status byte inside a message", format0({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x64}), "data byte expected"},
        {"meta event longer than the track", concat({header(0, 1), track({0x00, 0xFF, 0x01, 0x7F, 'a'})}),
         "past the end"},
        {"meta length cut off", concat({header(0, 1), track({0x00, 0xFF, 0x01})}), "meta event length"},
        {"sysex longer than the track", concat({header(0, 1), track({0x00, 0xF0, 0x40, 0x7E})}), "past the end"},
        {"tempo of two bytes", format0({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "not 3"},
        {"tempo of zero", format0({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), "zero microseconds"},
        {"song position pointer", format0({0x00, 0xF2, 0x00, 0x00}), "does not belong"},
        {"timing clock", format0({0x00, 0xF8}), "does not belong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readMidiFile(c.file);
            // Reached only if nothing was thrown; the remaining cases still run.
            ADD_FAILURE() << "read without error";
        } catch (const MidiFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
    }
}

// A file using most features, for the sweeps below.
Bytes richFile() {
    // Holds a tempo, a sysex, a track name, running status in both tracks, a two-byte message and
    // an unknown chunk between the tracks. It yields six channel messages, four from the first
    // track and two from the second, and the test that reads it from disk depends on that count.
    return concat({header(1, 2),
                   track(ended({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00,
                                0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x81, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xC0, 0x05})),
                   chunk("XXXX", {0, 1, 2}),
                   track(ended({0x00, 0xFF, 0x03, 0x02, 'B', 's', 0x00, 0x91, 0x30, 0x64, 0x83, 0x60, 0x30, 0x00}))});
}

TEST(MidiFileTest, EveryTruncationIsAnErrorOrAShorterSong) {
    const Bytes full = richFile();
    // Makes sure the uncut file is valid; otherwise the sweep would only repeat one unrelated
    // error.
    ASSERT_NO_THROW(readMidiFile(full));
    // Starts with the empty file and stops one byte short of the full one.
    for (std::size_t length = 0; length < full.size(); ++length) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            // The result is ignored, because a cut may be refused or read as a shorter song.
            readMidiFile(cut);
        } catch (const MidiFileError&) {
        }  // anything else escapes and fails the test
    }
}

TEST(MidiFileTest, CorruptedBytesNeverCrash) {
    const Bytes full = richFile();
    // Values at the edges of the format: the smallest and largest data bytes, the lowest status
    // bytes, which also act as continuation bytes in a length or delta time, and the sysex and
    // meta markers.
    constexpr uint8_t kReplacements[] = {0x00, 0x7F, 0x80, 0x81, 0xF0, 0xFF};
    for (std::size_t at = 0; at < full.size(); ++at) {
        for (uint8_t replacement : kReplacements) {
            // A fresh copy each time, so exactly one position is overwritten and damage does not
            // add up.
            Bytes damaged = full;
            damaged[at] = replacement;
            try {
                // Either outcome is accepted, since some replacements equal the original byte or
                // still leave a valid file.
                readMidiFile(damaged);
            } catch (const MidiFileError&) {
            }
        }
    }
}

TEST(MidiFileTest, FilesOnDiskAreReadAndOversizedOnesRefused) {
    // The process id keeps runs that share the temporary directory apart.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("vortan-midi-file-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path good = folder / "good.mid";
    {
        const Bytes bytes = richFile();
        // Closed at the end of this scope, so the bytes are flushed before the reader opens the
        // file.
        std::FILE* out = std::fopen(good.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    // The same six channel messages that richFile holds, this time through the file path.
    EXPECT_EQ(readMidiFile(good.string()).events.size(), 6u);

    const std::filesystem::path huge = folder / "huge.mid";
    {
        std::FILE* out = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
        // One byte over the limit, the smallest size that must be refused.
        std::filesystem::resize_file(huge, kMaxMidiFileBytes + 1);  // sparse: costs no disk space
    }
    EXPECT_THROW(readMidiFile(huge.string()), MidiFileError);
    EXPECT_THROW(readMidiFile((folder / "missing.mid").string()), MidiFileError);
    // On Linux a folder can be opened for reading and only the read itself fails, so this is a
    // different path from the missing file above.
    EXPECT_THROW(readMidiFile(folder.string()), MidiFileError);
    std::filesystem::remove_all(folder);
}

// The committed examples must stay readable; they are generated by vortan-midi-examples.
TEST(MidiFileTest, ExampleFilesAreReadable) {
    // Found relative to this source file's path as it was given at compile time, so the test does
    // not need a configured data folder.
    const std::filesystem::path examples = std::filesystem::path(__FILE__).parent_path() / "../../examples";
    // Where the sources are not available at run time, the test is skipped rather than failed.
    if (!std::filesystem::is_directory(examples)) GTEST_SKIP() << "no examples folder at " << examples;
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        // The comparison is case-sensitive, so a file ending in ".MID" is passed over.
        if (entry.path().extension() != ".mid") continue;
        SCOPED_TRACE(entry.path().string());
        const MidiSong song = readMidiFile(entry.path().string());
        EXPECT_FALSE(song.events.empty());
        // Loose bounds that catch a badly wrong tempo or division without fixing the exact length
        // of an example.
        EXPECT_GT(song.lastEventSeconds(), 1.0);
        EXPECT_LT(song.lastEventSeconds(), 60.0);
        ++read;
    }
    // Without a minimum, a folder with no MIDI files would pass because the loop checked nothing.
    EXPECT_GE(read, 4);
}

}  // namespace
}  // namespace vortan::render
