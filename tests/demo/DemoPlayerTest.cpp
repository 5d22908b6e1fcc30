// The demo player: song reading, tick timing, gain, the buttons, auto mode,
// and songs that hold no time or lack their end.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/demo/DemoFixture.h"
#include "engine/MidiMessage.h"

namespace vortan::test {
namespace {

// Program A1's song: two low voices answering each other.
const std::vector<uint8_t> kFormantBass = {0x90, 0x1B, 0x46, 0xC4, 0x22, 0x26, 0x82, 0x1B, 0x00, 0xFF,
                                           0xFE, 0xD5, 0x22, 0x00, 0x80, 0x25, 0x23, 0xC6, 0x20, 0x23,
                                           0x80, 0x25, 0x00, 0xFF, 0xFE, 0xD5, 0x20, 0x00, 0x80, 0xFF};

// A note of 10 ticks, then 10 ticks of silence.
const std::vector<uint8_t> kShortNote = {0x90, 0x3C, 0x64, 0x8A, 0x3C, 0x00, 0x8A, 0xFF};

// A note that is released only after 127 + 10 * 127 ticks.
std::vector<uint8_t> longSong() {
    // This 0xFF is a delta of 127 and not the end byte, because it stands where a delta is due.
    // Each 0xFE 0xFF pair below adds a pause of 127, which makes 1397 ticks, about 14 s at 44.1
    // kHz.
    std::vector<uint8_t> bytes = {0x90, 0x3C, 0x64, 0xFF};
    for (int i = 0; i < 10; ++i) bytes.insert(bytes.end(), {0xFE, 0xFF});
    // The running status is still note-on after the pauses, so key 60 with velocity 0 is the
    // release.
    bytes.insert(bytes.end(), {0x3C, 0x00, 0x80, 0xFF});
    return bytes;
}

using DemoPlayerTest = DemoFixture;

// Deltas add up to the tick of the next message: the first note's 0xC4 is 68 ticks, 0x82 adds 2 to
// make 70, and 0xFF with the pause 0xFE 0xD5 adds 127 + 85 to make 282. Releases are expected as
// note-ons of velocity 0, just as the song writes them.
TEST_F(DemoPlayerTest, WorkedExamplePlaysItsNotesAtTheirTimes) {
    useSong(kFormantBass);
    player().toggleDemo();
    const int64_t stopped = runUntilStopped(600 * kSamplesPerTick);
    const std::vector<Message> expected = {
        {sampleOfTick(0), midi::kNoteOn, 27, 70},  {sampleOfTick(68), midi::kNoteOn, 34, 38}, {sampleOfTick(70), midi::kNoteOn, 27, 0},
        {sampleOfTick(282), midi::kNoteOn, 34, 0}, {sampleOfTick(282), midi::kNoteOn, 37, 35}, {sampleOfTick(352), midi::kNoteOn, 32, 35},
        {sampleOfTick(352), midi::kNoteOn, 37, 0}, {sampleOfTick(564), midi::kNoteOn, 32, 0},
    };
    EXPECT_EQ(target.messages, expected);
    // The end byte follows the last note-off after a delta of 0.
    EXPECT_EQ(stopped, sampleOfTick(564));
    // The stop releases all notes in the sample of the last release, 563 * 441 = 248283.
    EXPECT_EQ(target.allNotesOffAt, std::vector<int64_t>{sampleOfTick(564)});
    EXPECT_FALSE(player().isPlaying());
}

// Each case compares everything the target receives, with samples counted from the start of the
// song. A status arrives without its channel, and a message with one data byte arrives with 0 as
// its second.
TEST_F(DemoPlayerTest, ReadsRunningStatusPausesAndChannels) {
    struct Case {
        const char* what;
        std::vector<uint8_t> song;
        std::vector<Message> expected;
    } cases[] = {
        {"running status after a note-on makes note-ons",
         {0x90, 0x3C, 0x64, 0x80, 0x40, 0x50, 0x80, 0x43, 0x01, 0x80, 0xFF},
         {{0, midi::kNoteOn, 60, 100}, {0, midi::kNoteOn, 64, 80}, {0, midi::kNoteOn, 67, 1}}},
        {"running status of a controller and a bend",
         {0xB0, 0x01, 0x10, 0x80, 0x01, 0x20, 0x80, 0xE0, 0x00, 0x40, 0x80, 0x7F, 0x7F, 0x80, 0xFF},
         {{0, midi::kControlChange, 1, 16}, {0, midi::kControlChange, 1, 32}, {0, midi::kPitchBend, 0, 64}, {0, midi::kPitchBend, 127, 127}}},
        {"one data byte for program change, channel pressure and system",
         {0xC0, 0x05, 0x80, 0x06, 0x80, 0xD3, 0x40, 0x80, 0xF8, 0x11, 0x80, 0xFF},
         {{0, midi::kProgramChange, 5, 0}, {0, midi::kProgramChange, 6, 0}, {0, midi::kChannelPressure, 64, 0}, {0, midi::kSystem, 17, 0}}},
        {"channels are dropped: channel 10 plays as channel 1",
         {0x99, 0x24, 0x70, 0x80, 0x89, 0x24, 0x00, 0x80, 0xBF, 0x01, 0x7F, 0x80, 0xE5, 0x00, 0x40, 0x80, 0xFF},
         {{0, midi::kNoteOn, 36, 112}, {0, midi::kNoteOff, 36, 0}, {0, midi::kControlChange, 1, 127}, {0, midi::kPitchBend, 0, 64}}},
        {"a pause of 212 ticks: delta 127, then 0xFE and 85",
         {0x90, 0x3C, 0x64, 0xFF, 0xFE, 0xD5, 0x3C, 0x00, 0x80, 0xFF},
         {{0, midi::kNoteOn, 60, 100}, {sampleOfTick(212), midi::kNoteOn, 60, 0}}},
        {"a song may open with a chain of pauses",
         {0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0x81, 0x90, 0x3C, 0x64, 0x80, 0xFF},
         {{sampleOfTick(255), midi::kNoteOn, 60, 100}}},
        {"delta bytes may be 0xFE and 0xFF",
         {0x90, 0x3C, 0x64, 0xFE, 0x3D, 0x64, 0xFF, 0x3E, 0x64, 0x80, 0xFF},
         {{0, midi::kNoteOn, 60, 100}, {sampleOfTick(126), midi::kNoteOn, 61, 100}, {sampleOfTick(253), midi::kNoteOn, 62, 100}}},
        {"data bytes before any status are skipped",
         {0x3C, 0x64, 0x80, 0x90, 0x3D, 0x64, 0x80, 0xFF},
         {{0, midi::kNoteOn, 61, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the bytes of the previous case while the song table still points at them, so
        // useSong must refill every entry before the player ticks again.
        DemoFixture::data.clear();
        target.messages.clear();
        useSong(c.song);
        // The target stamps messages through a reference to this counter, so the reset makes each
        // case count from 0.
        sample = 0;
        player().selectDemoSong(0);
        // The same button stops a running song, so each case relies on the one before having
        // played to its end.
        player().toggleDemo();
        EXPECT_NE(runUntilStopped(300 * kSamplesPerTick), -1);
        EXPECT_EQ(target.messages, c.expected);
    }
}

// Ticks 0 and 1 share the first sample of the song, and a later tick T starts T - 1 tick lengths
// after it. At 22050 Hz a tick is 220.5 samples, rounded to 221, so a message due at tick 5 sounds
// 4 * 221 = 884 samples after the start.
TEST_F(DemoPlayerTest, MessageDueAtTickTSoundsInTheFirstSampleOfTickMaxT1) {
    struct Case {
        int32_t dueTick;
        double sampleRate;
        int32_t samplesPerTick;
    } cases[] = {{0, 44100, 441}, {1, 44100, 441}, {2, 44100, 441}, {3, 44100, 441}, {127, 44100, 441},
                 {200, 44100, 441}, {2, 48000, 480}, {5, 22050, 221}, {4, 96000, 960}, {3, 11025, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tick " << c.dueTick << " at " << c.sampleRate << " Hz");
        DemoFixture::data.clear();
        target.messages.clear();
        std::vector<uint8_t> song;
        // A delta byte holds at most 127 ticks, so a longer wait becomes a chain of pauses: 200
        // gives 0xFE 0xFF and 0xFE 0xC9, which is 127 + 73. A wait of 0 adds no pause.
        for (int32_t wait = c.dueTick; wait > 0; wait -= std::min(wait, 127))
            song.insert(song.end(), {0xFE, static_cast<uint8_t>(0x80 | std::min(wait, 127))});
        song.insert(song.end(), {0x90, 0x3C, 0x64, 0x80, 0xFF});
        useSong(song);
        player().setSampleRate(c.sampleRate);
        EXPECT_EQ(player().samplesPerTick(), c.samplesPerTick);
        player().selectDemoSong(0);
        run(3);  // the player idles; nothing happens
        const int64_t started = sample;
        player().toggleDemo();
        runUntilStopped(300 * c.samplesPerTick);
        ASSERT_EQ(target.messages.size(), 1u);
        EXPECT_EQ(target.messages[0].sample - started, sampleOfTick(c.dueTick, c.samplesPerTick));
    }
}

// Each note carries a delta of 1, so the five are due at ticks 0 to 4. Ticks 0 and 1 fall
// together, hence the first gap of 0: the samples are 0, 0, 441, 882 and 1323.
TEST_F(DemoPlayerTest, EveryTickIsSamplesPerTickLong) {
    std::vector<uint8_t> song;
    for (int key = 0; key < 5; ++key)
        for (const int b : {0x90, key, 0x64, 0x81}) song.push_back(static_cast<uint8_t>(b));
    song.push_back(0xFF);
    useSong(song);
    player().toggleDemo();
    runUntilStopped(10 * kSamplesPerTick);
    ASSERT_EQ(target.messages.size(), 5u);
    for (size_t i = 1; i < target.messages.size(); ++i)
        EXPECT_EQ(target.messages[i].sample - target.messages[i - 1].sample, i == 1 ? 0 : kSamplesPerTick);
}

// A tick is a hundredth of a second, rounded to whole samples and never below one: 150 Hz gives
// 1.5 and so 2, and 1 Hz gives 0.01, raised to 1. Zero, negative, NaN and infinite rates must give
// 1 as well.
TEST_F(DemoPlayerTest, TickLengthFollowsTheSampleRate) {
    struct Case {
        double rate;
        int32_t samplesPerTick;
    } cases[] = {{44100, 441}, {48000, 480}, {22050, 221}, {88200, 882}, {192000, 1920}, {150, 2}, {1, 1}};
    for (const Case& c : cases) {
        player().setSampleRate(c.rate);
        EXPECT_EQ(player().samplesPerTick(), c.samplesPerTick) << c.rate;
    }
    for (double bad : {0.0, -44100.0, std::nan(""), HUGE_VAL}) {
        player().setSampleRate(bad);
        EXPECT_EQ(player().samplesPerTick(), 1) << bad;
    }
}

TEST_F(DemoPlayerTest, SongGainHoldsWhilePlayingAndReturnsToOne) {
    useSong(kShortNote);
    gains[5] = 2.0;
    gains[128 + 5] = 2.0;
    player().selectDemoSong(5);
    player().toggleDemo();
    tick();
    EXPECT_EQ(target.gain, 2.0);
    // After these ten ticks the note is released, but the closing silence still runs to tick 20,
    // so the gain has to last for the whole song and not just while a key is down.
    run(10 * kSamplesPerTick);
    EXPECT_EQ(target.gain, 2.0);
    EXPECT_NE(runUntilStopped(20 * kSamplesPerTick), -1);
    EXPECT_EQ(target.gain, 1.0) << "the song ended";

    player().toggleDemo();
    tick();
    EXPECT_EQ(target.gain, 2.0);
    player().toggleDemo();
    EXPECT_FALSE(tick());
    EXPECT_EQ(target.gain, 1.0) << "stopped by the button";
}

// Each press is followed by a tick before the state is read, so the checks see what the render
// loop would see. The long song cannot end within these few samples, so every stop comes from a
// button or a program change.
TEST_F(DemoPlayerTest, ButtonsStartAndStop) {
    useSong(longSong());
    EXPECT_FALSE(tick()) << "idle after construction";
    EXPECT_FALSE(player().isPlaying());

    player().toggleDemo();
    EXPECT_TRUE(tick());
    EXPECT_TRUE(player().isPlaying());
    EXPECT_FALSE(player().isAuto());
    EXPECT_TRUE(target.allNotesOffAt.empty()) << "held host notes are not silenced when a demo starts";
    EXPECT_EQ(target.resetControllersAt.size(), 1u);

    player().toggleDemo();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(target.allNotesOffAt.size(), 1u);

    // "Demo Auto" on, then "Demo" turns it off and stops.
    player().toggleDemoAuto();
    EXPECT_TRUE(tick());
    EXPECT_TRUE(player().isAuto());
    player().toggleDemo();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(player().isAuto());

    // "Demo Auto" off stops.
    player().toggleDemoAuto();
    EXPECT_TRUE(tick());
    player().toggleDemoAuto();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(player().isAuto());
    EXPECT_FALSE(player().isPlaying());

    // A program change stops a single play; programs outside 0..255 are ignored.
    player().toggleDemo();
    EXPECT_TRUE(tick());
    EXPECT_FALSE(player().selectDemoSong(256));
    EXPECT_FALSE(player().selectDemoSong(-1));
    EXPECT_TRUE(tick());
    // All programs hold the same notes here, so it is the change of program and not of song
    // content that stops the play.
    player().selectDemoSong(3);
    EXPECT_FALSE(tick());
    EXPECT_FALSE(player().isPlaying());
}

TEST_F(DemoPlayerTest, StopEndsAnyPlayAndNeverStartsOne) {
    useSong(longSong());
    struct Case {
        bool autoMode;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        c.autoMode ? player().toggleDemoAuto() : player().toggleDemo();
        EXPECT_TRUE(tick());
        // Both ways of starting must lead back to the same idle state. If auto mode stayed on, a
        // later program change would start a song again.
        player().stopDemo();
        EXPECT_FALSE(tick());
        EXPECT_FALSE(player().isPlaying());
        EXPECT_FALSE(player().isAuto());
        EXPECT_EQ(target.gain, 1.0);
    }
    // Nothing plays: the stop leaves held host notes alone and starts nothing.
    const size_t silenced = target.allNotesOffAt.size();
    player().stopDemo();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(target.allNotesOffAt.size(), silenced);
}

TEST_F(DemoPlayerTest, FirstMessageSoundsInTheFirstSampleAfterTheButton) {
    useSong(kShortNote);
    run(100);
    player().toggleDemo();
    // tick() raises the counter after demoTick returns, so the value taken here, 100, is the one
    // the next tick stamps on its messages.
    const int64_t pressed = sample;
    tick();
    ASSERT_EQ(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0].sample, pressed);
}

TEST_F(DemoPlayerTest, AutoModeRestartsTheSongAtItsEnd) {
    useSong(kShortNote);
    player().toggleDemoAuto();  // nothing played: the song starts at once
    run(3 * 20 * kSamplesPerTick);
    // The song ends at tick 20; its restart plays time 0 in that same sample
    // and counts its ticks from the next.
    const int64_t end = sampleOfTick(20);
    ASSERT_GE(target.messages.size(), 4u);
    EXPECT_EQ(target.messages[0], (Message{0, midi::kNoteOn, 60, 100}));
    EXPECT_EQ(target.messages[1], (Message{sampleOfTick(10), midi::kNoteOn, 60, 0}));
    EXPECT_EQ(target.messages[2], (Message{end, midi::kNoteOn, 60, 100}));
    // With the end at 19 * 441 = 8379, this release comes at 8380 + 9 * 441 = 12349.
    EXPECT_EQ(target.messages[3], (Message{end + 1 + sampleOfTick(10), midi::kNoteOn, 60, 0}));
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(target.allNotesOffAt, std::vector<int64_t>{0}) << "only the button releases notes, not a restart";
}

// A new program in auto mode cuts the old song at once and brings in its own gain, then sounds its
// first note at tick 50, which is 49 * 441 = 21609 samples after the change.
TEST_F(DemoPlayerTest, AutoModeFollowsProgramChangesAfterFiftyTicks) {
    useSong(longSong());
    useSong(7, {0x90, 0x48, 0x50, 0x8A, 0x48, 0x00, 0x80, 0xFF});
    gains[7] = 0.55;
    player().toggleDemoAuto();
    run(1000);
    target.messages.clear();

    const int64_t changed = sample;
    player().selectDemoSong(7);
    EXPECT_TRUE(tick()) << "the silence before the new song holds host events back too";
    EXPECT_EQ(target.allNotesOffAt.back(), changed) << "the old song stops at once";
    EXPECT_EQ(target.gain, 0.55);
    run(60 * kSamplesPerTick);
    ASSERT_GE(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0], (Message{changed + sampleOfTick(50), midi::kNoteOn, 72, 80}));

    // "Demo Auto" pressed during a single play cuts it and starts 50 ticks later.
    player().toggleDemoAuto();
    tick();
    player().toggleDemo();
    tick();
    target.messages.clear();
    const int64_t pressed = sample;
    player().toggleDemoAuto();
    run(60 * kSamplesPerTick);
    EXPECT_EQ(target.allNotesOffAt.back(), pressed);
    ASSERT_GE(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0], (Message{pressed + sampleOfTick(50), midi::kNoteOn, 72, 80}));
}

// Plays each song once and then in auto mode. A song cut short stops where its bytes run out, and
// a message that lacks a data byte is not sent. A stopTick of 1 means the very first sample, since
// sampleOfTick(1) is 0.
TEST_F(DemoPlayerTest, SongsWithoutTimeOrEndStopSafely) {
    struct Case {
        const char* what;
        std::vector<uint8_t> song;
        int notes;             // messages the song dispatches when played once
        int32_t stopTick;      // the tick in which it stops
    } cases[] = {
        {"no data at all", {}, 0, 1},
        {"only an end byte", {0xFF}, 0, 1},
        {"a pause of no time", {0xFE, 0x80, 0xFF}, 0, 1},
        {"notes but no time", {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0x80, 0xFF}, 2, 1},
        {"no end byte", {0x90, 0x3C, 0x64, 0x8A, 0x3C, 0x00, 0x8A}, 2, 20},
        {"the last delta missing", {0x90, 0x3C, 0x64, 0x8A, 0x3C, 0x00}, 2, 10},
        {"the last data byte missing", {0x90, 0x3C, 0x64, 0x8A, 0x3C}, 1, 10},
        {"only a status byte", {0x90}, 0, 1},
        {"a pause without its delta", {0xFE}, 0, 1},
    };
    for (const bool autoMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (autoMode ? " in auto mode" : ""));
            DemoFixture::data.clear();
            target.messages.clear();
            useSong(c.song);
            sample = 0;
            player().selectDemoSong(0);
            if (autoMode)
                player().toggleDemoAuto();
            else
                player().toggleDemo();
            // A song without time ends in the sample it starts in, so restarting it at its end
            // would repeat within that one sample without finishing. Auto mode therefore loops
            // only songs that hold time.
            const bool holdsTime = c.stopTick > 1;
            const int64_t stopped = runUntilStopped(3 * 20 * kSamplesPerTick);
            if (autoMode && holdsTime) {
                // A song that holds time loops even without its end byte.
                EXPECT_EQ(stopped, -1);
                EXPECT_GT(static_cast<int>(target.messages.size()), c.notes);
                player().toggleDemoAuto();
                EXPECT_FALSE(tick());
                continue;
            }
            EXPECT_EQ(stopped, sampleOfTick(c.stopTick));
            EXPECT_EQ(static_cast<int>(target.messages.size()), c.notes) << "played once";
            EXPECT_FALSE(player().isPlaying());
            EXPECT_EQ(player().isAuto(), autoMode) << "auto stays on for the next program";
            EXPECT_EQ(target.gain, 1.0);
            // Auto mode is still on after a song without time. This press and the tick below bring
            // the player back to idle, so that the next case starts from the same state.
            if (autoMode) player().toggleDemoAuto();
            tick();
        }
    }
}

TEST_F(DemoPlayerTest, AutoModeLeftOnAfterAZeroTimeSongPlaysTheNextProgram) {
    useSong({0xFF});
    // Must follow the call that fills all programs, which would overwrite this entry.
    useSong(9, kShortNote);
    player().toggleDemoAuto();
    EXPECT_FALSE(tick());
    const int64_t changed = sample;
    player().selectDemoSong(9);
    // The song starts 21609 samples after the change and these 26460 samples end 4851 later,
    // within its 20 ticks, so it is still playing at the last check.
    run(60 * kSamplesPerTick);
    ASSERT_GE(target.messages.size(), 1u);
    EXPECT_EQ(target.messages[0].sample, changed + sampleOfTick(50));
    EXPECT_TRUE(player().isPlaying());
}

}  // namespace
}  // namespace vortan::test
