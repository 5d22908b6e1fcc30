// The demo-song notation of tools/demo-songs: times, pitches, order at equal
// times, chords, repeats, voices, controllers, the byte stream and mistakes.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/demo-songs/SongScore.h"

namespace vortan::songs {
namespace {

// Each test writes a short song as text, has readScore turn it into a Score of timed events, and
// compares those events, the song's length or its gain with values worked out by hand. The byte
// tests go one step further through encodeSong, and the last test turns such bytes back into
// readable lines with describeSong. Songs that must be refused call readScore directly, because
// the read helper expects success. Times are in ticks: a quarter note lasts 6000 divided by the
// tempo, which makes 50 ticks when a song names no tempo. A release is a kOn event with velocity
// 0, so tests tell the two apart by data2.
constexpr int kOn = kNoteOn;

// Records a failure with the text and the parser's message when the song is refused, but still
// returns the score, because gtest's ASSERT macros cannot be used in a function that returns a
// value. Callers that index into the events therefore check the count first.
Score read(const std::string& text) {
    Score score;
    std::string error;
    EXPECT_TRUE(readScore(text, score, error)) << text << "\n" << error;
    return score;
}

std::vector<uint8_t> compile(const std::string& text) { return encodeSong(read(text)); }

// Start times of the sounding notes in event order. Releases share the note-on status and are left
// out by their zero velocity.
std::vector<int32_t> noteOnTicks(const Score& score) {
    std::vector<int32_t> ticks;
    for (const SongEvent& e : score.events)
        if (e.status == kOn && e.data2 > 0) ticks.push_back(e.tick);
    return ticks;
}

// A delta byte is 0x80 plus the ticks to wait, so 0xC4 is 68 ticks. The two voices merge by time:
// a#1 starts at 68, d#1 ends at 70, c#2 starts at 282 and g#1 at 352. The ~ puts the release of
// c#2 after the start of g#1 on that same tick, hence 0x20 0x23 0x80 before 0x25 0x00.
TEST(SongNotation, FormantBassScoreGivesItsBytes) {
    const std::string score =
        "gain 1.0\n"
        "voice low\n"
        "d#1:70t@70 r:212t c#2:70t@35~   # hands over to g#1\n"
        "voice high\n"
        "r:68t a#1:214t@38 r:70t g#1:212t@35\n";
    const std::vector<uint8_t> expected = {0x90, 0x1B, 0x46, 0xC4, 0x22, 0x26, 0x82, 0x1B, 0x00, 0xFF,
                                           0xFE, 0xD5, 0x22, 0x00, 0x80, 0x25, 0x23, 0xC6, 0x20, 0x23,
                                           0x80, 0x25, 0x00, 0xFF, 0xFE, 0xD5, 0x20, 0x00, 0x80, 0xFF};
    EXPECT_EQ(compile(score), expected);
}

// Lengths are fractions of a whole note of 200 ticks, and halves round up: 8. is 37.5 and gives
// 38, 4.. is 87.5 and gives 88. A length written with t is in ticks already, so the tempo leaves
// it alone.
TEST(SongNotation, LengthsAndTempo) {
    struct Case {
        const char* score;
        int32_t ticks;  // how long the one note lasts
    } cases[] = {
        {"c4", 50},           {"c4:4", 50},          {"c4:1", 200},        {"c4:8", 25},
        {"c4:8.", 38},        {"c4:4..", 88},        {"c4:3/8", 75},       {"c4:12", 17},
        {"c4:70t", 70},       {"tempo 60 c4:4", 100}, {"tempo 90 c4", 67}, {"tempo 100 c4:70t", 70},
        {"c4:2 r", 100},      {"tempo 6000 c4:1", 4},
    };
    for (const Case& c : cases) {
        const Score score = read(c.score);
        // Two events mean one start and one release. This also shows that a rest adds no message,
        // and it guards the indexing below.
        ASSERT_EQ(score.events.size(), 2u) << c.score;
        EXPECT_EQ(score.events[1].tick - score.events[0].tick, c.ticks) << c.score;
    }
}

// Positions must be rounded from the exact running time. Rounding each length to 14 first would
// end the song at 294 and put the fourth note at 42, where 42.857 rounds to 43.
TEST(SongNotation, TimesDoNotDriftOverManyOddLengths) {
    // At 140 per minute a triplet eighth is 14.2857 ticks; 21 of them are 300.
    const Score score = read("tempo 140 (c4:12)x21");
    const std::vector<int32_t> ticks = noteOnTicks(score);
    ASSERT_EQ(ticks.size(), 21u);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(ticks[i], static_cast<int32_t>(std::lround(i * 300.0 / 21))) << i;
    EXPECT_EQ(score.lengthTicks, 300);
}

// A note without an octave takes the one written last, so d after c4 is 62 and a after e#4 is 69.
// The octave belongs to the letter, not the sounding key: cb4 is 59, just below c4. A velocity
// after @ holds for its own note only, as c-1 is back at 90 after c5@30.
TEST(SongNotation, PitchesOctavesAndVelocities) {
    const Score score = read("velocity 90 c4 d e f# bb b c5@30 c-1 g9 cb4 e#4 a@127");
    std::vector<int> keys;
    std::vector<int> velocities;
    for (const SongEvent& e : score.events)
        if (e.data2 > 0) {
            keys.push_back(e.data1);
            velocities.push_back(e.data2);
        }
    EXPECT_EQ(keys, (std::vector<int>{60, 62, 64, 66, 70, 71, 72, 0, 127, 59, 65, 69}));
    EXPECT_EQ(velocities, (std::vector<int>{90, 90, 90, 90, 90, 90, 30, 90, 90, 90, 90, 127}));
}

// Each expected event is tick, status, data1, data2, with the default velocity of 100. The order
// within one tick matters to a player: were the same key started before its old release, that
// release would silence the new note, which is why ~ gives way there.
TEST(SongNotation, OrderAtEqualTimes) {
    struct Case {
        const char* what;
        const char* score;
        std::vector<SongEvent> expected;
    } cases[] = {
        {"a release comes before the next note", "c4:4 d4",
         {{0, kOn, 60, 100}, {50, kOn, 60, 0}, {50, kOn, 62, 100}, {100, kOn, 62, 0}}},
        {"a legato release comes after the next note", "c4:4~ d4",
         {{0, kOn, 60, 100}, {50, kOn, 62, 100}, {50, kOn, 60, 0}, {100, kOn, 62, 0}}},
        {"legato into the same key releases before it starts again", "c4:4~ c4",
         {{0, kOn, 60, 100}, {50, kOn, 60, 0}, {50, kOn, 60, 100}, {100, kOn, 60, 0}}},
        {"voices sound together, in the order written", "voice a c4:4 voice b e4:4",
         {{0, kOn, 60, 100}, {0, kOn, 64, 100}, {50, kOn, 60, 0}, {50, kOn, 64, 0}}},
        {"a controller before a note stays before it", "cc1=5 c4:4",
         {{0, kControlChange, 1, 5}, {0, kOn, 60, 100}, {50, kOn, 60, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.score).events, c.expected) << c.what;
}

// Start times are merged over all voices, while the length is that of the longest one, including
// rests and notes still ringing. In the second case c4 rings to 200 although the chord moves time
// on by only 50, so c5 starts at 50. A note without a length reuses the last one, as d does in the
// first repeat.
TEST(SongNotation, ChordsRepeatsAndVoices) {
    struct Case {
        const char* what;
        const char* score;
        std::vector<int32_t> onTicks;
        int32_t length;
    } cases[] = {
        {"a chord starts its notes together", "[c4 e g]:2 c5:4", {0, 0, 0, 100}, 150},
        {"a note in a chord may ring longer", "[c4:1 e g]:4 c5:4", {0, 0, 0, 50}, 200},
        {"a repeat plays its inside again", "(c4:8 d)x3", {0, 25, 50, 75, 100, 125}, 150},
        {"repeats nest and span lines", "( (c4:8)x2\n d:4 )x2", {0, 25, 50, 100, 125, 150}, 200},
        {"a bare ) plays once", "(c4:4) d", {0, 50}, 100},
        {"voices keep their own time", "voice a c4:4 d voice b r:8 e4:8", {0, 25, 50}, 100},
        {"naming a voice again goes on", "voice a c4:4 voice b e4:1 voice a d4", {0, 0, 50}, 200},
        {"a trailing rest lengthens the song", "c4:4 r:1", {0}, 250},
        {"bar lines are for the reader", "c4:4 | d | e", {0, 50, 100}, 150},
    };
    for (const Case& c : cases) {
        const Score score = read(c.score);
        EXPECT_EQ(noteOnTicks(score), c.onTicks) << c.what;
        EXPECT_EQ(score.lengthTicks, c.length) << c.what;
    }
}

// Settings written before the first voice hold for voice a, and those inside voice b stay there:
// c4 lasts 100 ticks at velocity 50 while d4 and e4 last 50 each at 70. Both voices end at 100,
// where the releases keep the order of the voices.
TEST(SongNotation, TempoAndVelocityOfTheSongAndOfOneVoice) {
    const Score score = read("tempo 60 velocity 50 voice a c4:4 voice b tempo 120 velocity 70 d4:4 e4:4");
    const std::vector<SongEvent> expected = {{0, kOn, 60, 50}, {0, kOn, 62, 70}, {50, kOn, 62, 0},
                                             {50, kOn, 64, 70}, {100, kOn, 60, 0}, {100, kOn, 64, 0}};
    EXPECT_EQ(score.events, expected);
}

// Sweeps are rounded at each tick and repeated values dropped. From 10 to 8 over 8 ticks the value
// falls by 0.25 per tick: 9.5 at tick 2 still rounds to 10, 9.25 at tick 3 gives 9, and 8.25 at
// tick 7 gives 8. Bends are 14-bit with the low seven bits in data1: the centre 8192 is 0, 64, and
// the top stops at 16383, which is 127, 127.
TEST(SongNotation, ControllersAndBends) {
    struct Case {
        const char* what;
        const char* score;
        std::vector<SongEvent> expected;  // without the note's messages
    } cases[] = {
        {"an instant controller move", "cc74=100", {{0, kControlChange, 74, 100}}},
        {"a sweep sends each changed value on its tick", "cc1=0>4:4t",
         {{0, kControlChange, 1, 0}, {1, kControlChange, 1, 1}, {2, kControlChange, 1, 2},
          {3, kControlChange, 1, 3}, {4, kControlChange, 1, 4}}},
        {"a slow sweep sends only changes", "cc1=10>8:8t",
         {{0, kControlChange, 1, 10}, {3, kControlChange, 1, 9}, {7, kControlChange, 1, 8}}},
        {"bend centre, top and bottom", "bend=0 bend=1 bend=-1 bend=0.5",
         {{0, kPitchBend, 0, 64}, {0, kPitchBend, 127, 127}, {0, kPitchBend, 0, 0}, {0, kPitchBend, 0, 96}}},
        {"a bend sweep", "bend=0>-1:2t", {{0, kPitchBend, 0, 64}, {1, kPitchBend, 0, 32}, {2, kPitchBend, 0, 0}}},
    };
    for (const Case& c : cases) {
        // A song without a note is refused, so a one-tick note is added here and its messages are
        // filtered out below.
        Score score = read(std::string(c.score) + " c4:1t");
        std::vector<SongEvent> moves;
        for (const SongEvent& e : score.events)
            if (e.status != kOn) moves.push_back(e);
        EXPECT_EQ(moves, c.expected) << c.what;
    }
}

// Data bytes stay below 0x80, which is how a delta is told from them. Waits above 127 are split:
// 128 is 0xFF, then 0xFE and 0x81 for the last tick, and 254 is 0xFF, 0xFE, 0xFF. 0xFF thus also
// means a full delta of 127, and only its place after a complete delta makes it the end mark.
TEST(SongNotation, ByteStream) {
    struct Case {
        const char* what;
        const char* score;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a wait of 127 ticks is one delta", "c4:127t", {0x90, 0x3C, 0x64, 0xFF, 0x3C, 0x00, 0x80, 0xFF}},
        {"128 ticks chain one pause", "c4:128t", {0x90, 0x3C, 0x64, 0xFF, 0xFE, 0x81, 0x3C, 0x00, 0x80, 0xFF}},
        {"254 ticks", "c4:254t", {0x90, 0x3C, 0x64, 0xFF, 0xFE, 0xFF, 0x3C, 0x00, 0x80, 0xFF}},
        {"a song opening with a rest", "r:200t c4:1t",
         {0xFE, 0xFF, 0xFE, 0xC9, 0x90, 0x3C, 0x64, 0x81, 0x3C, 0x00, 0x80, 0xFF}},
        {"a trailing rest is the last delta", "c4:1t r:130t",
         {0x90, 0x3C, 0x64, 0x81, 0x3C, 0x00, 0xFF, 0xFE, 0x83, 0xFF}},
        {"a status is written again only when it changes", "c4:2t cc1=5 d4:1t",
         {0x90, 0x3C, 0x64, 0x82, 0x3C, 0x00, 0x80, 0xB0, 0x01, 0x05, 0x80, 0x90, 0x3E, 0x64, 0x81, 0x3E, 0x00,
          0x80, 0xFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.score), c.bytes) << c.what;
}

// The comparison is exact, so the parsed text must give the same double as the literal. A song
// that names no gain gets 1.0.
TEST(SongNotation, GainIsRead) {
    EXPECT_EQ(read("gain 0.55 c4").gain, 0.55);
    EXPECT_EQ(read("c4").gain, 1.0);
}

// The expected texts may be just the start of a message, since they are searched for inside the
// error. The nested repeats at the end multiply to about 10 to the 12th passes, so the reader has
// to stop at a limit while expanding. Rests run into the time limit and controller moves into the
// message limit, but a bar line adds neither time nor messages and needs a limit of its own.
TEST(SongNotation, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* score;
        const char* error;
    } cases[] = {
        {"c4\nz4", "line 2: unknown word 'z4'"},
        {"c4:0", "line 1: length ':0'"},
        {"c4:4x", "line 1: length ':4x'"},
        {"c4@0", "line 1: velocity '@0' must be from 1 to 127"},
        {"c4@128", "line 1: velocity '@128'"},
        {"c4:4:8", "line 1: two lengths on one note"},
        {"\n\ng#9", "line 3: 'g#9' is outside the keys c-1 to g9"},
        {"c-2", "line 1: 'c-2' is outside the keys"},
        {"c-", "line 1: bad octave in 'c-'"},
        {"tempo 6000 c4:64", "line 1: a note lasts less than one tick"},
        {"(c4 d", "line 1: '(' without its ')'"},
        {"c4 )", "line 1: ')' without its '('"},
        {"(c4)x0", "line 1: a repeat ends with ')' or ')xN'"},
        {"[c4 e", "line 1: '[' without its ']'"},
        {"[]:4", "line 1: a chord without notes"},
        {"[c4 r]", "line 1: only notes go inside a chord"},
        {"gain 1 gain 2 c4", "line 1: the gain is given twice"},
        {"gain 5 c4", "line 1: gain must be a number from 0.3 to 3.0"},
        {"gain x c4", "line 1: gain must be"},
        {"tempo 0 c4", "line 1: tempo must be"},
        {"velocity 0 c4", "line 1: velocity must be from 1 to 127"},
        {"c4 tempo", "line 1: 'tempo' needs a value"},
        {"r:4", "line 1: the song plays no note"},
        {"", "line 1: the song plays no note"},
        {"(voice a c4)", "line 1: a voice cannot start inside a repeat"},
        {"cc1=128 c4", "line 1: controller values go from 0 to 127"},
        {"cc128=1 c4", "line 1: a controller move is"},
        {"cc1=1:4 c4", "line 1: only a sweep takes a length"},
        {"cc1=1>5 c4", "line 1: a sweep needs a length"},
        {"cc1=0>5:4@3 c4", "line 1: a sweep takes only a length"},
        {"bend=2 c4", "line 1: a bend is"},
        {"bend=0>1 c4", "line 1: a bend is"},
        {"rx", "line 1: a rest is 'r' or 'r:length'"},
        {"c4~x", "line 1: '~' must come last"},
        {"(c4:1)x999 (c4:1)x999 (c4:1)x999", "the song is longer than ten minutes"},
        {"c4 ((((r:64)x999)x999)x999)x999", "the song is longer than ten minutes"},
        {"c4 ((((cc1=1)x999)x999)x999)x999", "the song has too many messages"},
        {"c4 ((((|)x999)x999)x999)x999", "repeats make the song too long to read"},
        {"c4:2048", "line 1: length ':2048'"},
    };
    for (const Case& c : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(readScore(c.score, score, error)) << c.score;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.score << " gave: " << error;
    }
}

// The top bend reads +0.9999 and not 1 because the stored 16383 lies 8191 above the centre, and
// 8191 / 8192 is 0.99988. Each line is searched for separately, so their order is not checked. The
// rest moves d#1 from tick 2 to 3 and its one tick puts the end at 4.
TEST(SongNotation, DescribeShowsTheMessages) {
    const std::string text = describeSong(compile("c4:2t cc1=5 bend=1 r:1t d#1:1t"));
    EXPECT_NE(text.find("     0  on c4 100\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     2  cc1=5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     2  bend=+0.9999\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     3  on d#1 100\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     4  end\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vortan::songs
