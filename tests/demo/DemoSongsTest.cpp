// The built-in songs and gains: program A1's exact bytes, the gain table, and
// every song read to its end with all its notes released.
#include <gtest/gtest.h>

#include <set>

#include "demo/data/DemoSongData.h"
#include "tests/demo/DemoFixture.h"
#include "engine/MidiMessage.h"

namespace vortan::test {
namespace {

TEST(DemoSongs, ProgramA1IsTheFormantBassSong) {
    const std::vector<uint8_t> expected = {0x90, 0x1B, 0x46, 0xC4, 0x22, 0x26, 0x82, 0x1B, 0x00, 0xFF,
                                           0xFE, 0xD5, 0x22, 0x00, 0x80, 0x25, 0x23, 0xC6, 0x20, 0x23,
                                           0x80, 0x25, 0x00, 0xFF, 0xFE, 0xD5, 0x20, 0x00, 0x80, 0xFF};
    const DemoSong& song = builtInDemoSongs().songs[0];
    // Building the vector from pointer and size compares the length too, so an extra or lost byte
    // also fails.
    EXPECT_EQ(std::vector<uint8_t>(song.bytes, song.bytes + song.size), expected);
}

TEST(DemoSongs, GainTable) {
    const DemoSongBook book = builtInDemoSongs();
    struct Row {
        int32_t program;
        double gain;
    } rows[] = {{0, 1.0}, {2, 0.7}, {6, 2.0}, {7, 0.55}, {57, 3.0}, {73, 0.4}};
    for (const Row& r : rows) {
        // The doubles are compared exactly, so a gain such as 0.7 must not pass through a float on
        // its way into the table.
        EXPECT_EQ(book.gains[r.program], r.gain) << r.program;
        EXPECT_EQ(book.gains[kDemoSongCount + r.program], r.gain) << kDemoSongCount + r.program;
    }
    for (int32_t p = 0; p < kDemoProgramCount; ++p) {
        EXPECT_GE(book.gains[p], 0.3) << p;
        EXPECT_LE(book.gains[p], 3.0) << p;
    }
}

// Comparing pointers shows that both banks use the same bytes in memory and not equal copies. The
// set shows that no two programs of the first bank share a block.
TEST(DemoSongs, BankBSharesTheSongsAndGainsOfBankA) {
    const DemoSongBook book = builtInDemoSongs();
    std::set<const uint8_t*> distinct;
    for (int32_t p = 0; p < kDemoSongCount; ++p) {
        EXPECT_EQ(book.songs[p].bytes, book.songs[kDemoSongCount + p].bytes) << p;
        EXPECT_EQ(book.songs[p].size, book.songs[kDemoSongCount + p].size) << p;
        EXPECT_EQ(book.gains[p], book.gains[kDemoSongCount + p]) << p;
        distinct.insert(book.songs[p].bytes);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kDemoSongCount));
}

// Walks a song as written: the ticks it lasts, and whether its one end byte
// is its last byte.
struct Walk {
    int32_t ticks = 0;
    // Stays false when the bytes run out before an end byte is met.
    bool endIsLastByte = false;
};

// Reads a song independently of the player, so that the two can be checked against each other. For
// 0x90 0x3C 0x64 0x8A 0x3C 0x00 0x8A 0xFF it adds 10 + 10 = 20 ticks and finds the end at the last
// byte.
Walk walk(const DemoSong& song) {
    Walk w;
    int32_t i = 0;
    int dataCount = 2;
    const auto delta = [&] {
        if (i < song.size) w.ticks += song.bytes[i++] & 0x7F;
    };
    while (i < song.size) {
        const uint8_t b = song.bytes[i];
        // Tested only where an event may start; a 0xFF in the place of a delta is consumed by
        // delta() as 127.
        if (b == 0xFF) {
            w.endIsLastByte = i == song.size - 1;
            return w;
        }
        ++i;
        if (b == 0xFE) {
            delta();
            continue;
        }
        if (b >= midi::kStatusBit) {
            const int status = b & midi::kKindMask;
            dataCount = status == midi::kProgramChange || status == midi::kChannelPressure || status == midi::kSystem ? 1 : 2;
        } else {
            // A data byte here means running status: the step back lets it count as the first data
            // byte, and dataCount keeps the number set by the last status.
            --i;
        }
        // May pass the end of a song cut short; delta() then adds nothing and the loop ends.
        i += dataCount;
        delta();
    }
    return w;
}

// Keys held by the song's own messages when the player stopped it.
class NoteTracker : public DemoTarget {
public:
    void dispatchMidi(int status, int data1, int data2) override {
        // A note-on of velocity 0 counts as a release. Keys are kept in a set, so one release
        // clears a key struck twice.
        if (status == midi::kNoteOn && data2 > 0)
            held.insert(data1);
        else if (status == midi::kNoteOn || status == midi::kNoteOff)
            held.erase(data1);
    }
    void allNotesOff() override { heldAtStop = held; }
    void resetControllers() override {}
    void setOutputGain(double) override {}

    std::set<int> held;
    std::set<int> heldAtStop;
};

TEST(DemoSongs, EverySongPlaysToItsEndAndReleasesItsNotes) {
    for (int32_t s = 0; s < kDemoSongCount; ++s) {
        SCOPED_TRACE(testing::Message() << "song " << s);
        const DemoSong& song = builtInDemoSongs().songs[s];
        const Walk w = walk(song);
        EXPECT_TRUE(w.endIsLastByte);
        EXPECT_GT(w.ticks, 0);

        NoteTracker tracker;
        DemoPlayer player(tracker);
        player.setSampleRate(DemoPlayer::kTicksPerSecond);  // one sample per tick
        player.selectDemoSong(s);
        player.toggleDemo();
        int32_t stoppedAt = -1;
        // With one sample per tick, sample t is the start of tick t + 1, so a song of 564 ticks
        // stops at t = 563. The bound leaves room to see a late stop.
        for (int32_t t = 0; t <= w.ticks + 1; ++t)
            if (!player.demoTick()) {
                stoppedAt = t;
                break;
            }
        // The end byte comes at the song's last tick.
        EXPECT_EQ(stoppedAt, std::max(w.ticks, 1) - 1);
        // The streamed message is evaluated only on failure, when the set has a first element to
        // read.
        EXPECT_TRUE(tracker.heldAtStop.empty()) << *tracker.heldAtStop.begin() << " still held";
    }
}

}  // namespace
}  // namespace vortan::test
