// Ticks to sample frames through the tempo map, and events handed out block
// by block with their offsets inside the block.
#include <gtest/gtest.h>

#include <vector>

#include "tools/render/EventSchedule.h"
#include "tools/render/MidiTempoMap.h"
#include "engine/MidiMessage.h"

namespace vortan::render {
namespace {

// A division counted in ticks per quarter, where the length of a tick depends on the tempo.
TimeDivision ppq(int ticks) {
    TimeDivision division;
    division.ticksPerQuarter = ticks;
    return division;
}

// A division counted in ticks per film frame, which is independent of the tempo. An fps of 29
// stands for the 29.97 rate: 3000 ticks at 100 per frame are 30 frames, or 1.001 s, hence 48048
// frames at 48 kHz.
TimeDivision smpte(int fps, int ticksPerFrame) {
    TimeDivision division;
    division.smpte = true;
    division.framesPerSecond = fps;
    division.ticksPerFrame = ticksPerFrame;
    return division;
}

TEST(TempoMapTest, TicksBecomeSampleFrames) {
    // 1,670,400 ticks make 3480 quarters of half a second, or 1740 s. An error of a tiny fraction
    // of a frame per tick would show over this length.
    constexpr int64_t kTwentyNineMinutesOfTicks = 480LL * 2 * 60 * 29;  // at 120 BPM
    struct Case {
        const char* name;
        TimeDivision division;
        // Each change is a tick and the microseconds per quarter from there on. In the
        // out-of-order case the quarters last 0.5, 1.0 and 0.25 s, so tick 1440 is at 1.75 s,
        // which is frame 84000 at 48 kHz.
        std::vector<TempoChange> tempos;
        uint64_t tick;
        int rate;
        int64_t frame;
    } cases[] = {
        {"a quarter at the default 120 BPM", ppq(480), {}, 480, 44100, 22050},
        {"one tick rounds to the nearest frame", ppq(480), {}, 1, 44100, 46},  // 45.9375
        {"coarse division", ppq(96), {}, 1, 48000, 250},
        {"tick 0 is frame 0 whatever the tempo", ppq(480), {{0, 1234567}}, 0, 44100, 0},
        {"after a change the new tempo counts", ppq(480), {{480, 1000000}}, 960, 44100, 66150},
        {"before a change the old tempo counts", ppq(480), {{480, 1000000}}, 240, 44100, 11025},
        {"changes given out of order", ppq(480), {{960, 250000}, {480, 1000000}}, 1440, 48000, 84000},
        {"two changes at one tick: the later wins", ppq(480), {{0, 1000000}, {0, 250000}}, 480, 44100, 11025},
        {"long files do not drift", ppq(480), {}, kTwentyNineMinutesOfTicks, 44100, 1740LL * 44100},
        {"odd tempo and rate", ppq(384), {{0, 461538}}, 384 * 1000, 96000, 44307648},
        {"25 fps, 40 ticks per frame", smpte(25, 40), {{0, 1000000}}, 1000, 44100, 44100},
        {"29.97 drop-frame", smpte(29, 100), {}, 3000, 48000, 48048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiTempoMap map(c.division, c.tempos);
        EXPECT_EQ(map.sampleAt(c.tick, c.rate), c.frame);
        // secondsAt is not rounded to frames, so it may differ from the frame by up to half of
        // one: 45.9375 against 46.
        EXPECT_NEAR(map.secondsAt(c.tick) * c.rate, static_cast<double>(c.frame), 0.5);
    }
}

// Each event gets its own key number, so events that share a frame still differ in content.
std::vector<ScheduledEvent> eventsAt(std::initializer_list<int64_t> frames) {
    std::vector<ScheduledEvent> events;
    uint8_t key = 0;
    for (int64_t frame : frames) {
        ScheduledEvent event;
        event.frame = frame;
        event.size = 3;
        event.bytes[0] = midi::kNoteOn;
        event.bytes[1] = key++;
        event.bytes[2] = 100;
        events.push_back(event);
    }
    return events;
}

TEST(BlockSchedulerTest, EventsArriveInTheirBlockAtTheirOffset) {
    struct Arrival {
        int block;
        int32_t delta;
    };
    struct Case {
        const char* name;
        std::vector<ScheduledEvent> events;
        std::vector<int32_t> blockSizes;  // the last size repeats
        int64_t totalFrames;
        // The block index and the offset in it. With sizes 256, 100, 512 the second block covers
        // frames 256 to 355, so frame 300 arrives in block 1 at 300 - 256 = 44.
        std::vector<Arrival> arrivals;  // one per event, in order
    } cases[] = {
        {"frame 1000 in blocks of 512 is block 1, delta 488", eventsAt({1000}), {512}, 2048, {{1, 488}}},
        {"block edges", eventsAt({0, 511, 512, 1023, 1024}), {512}, 2048, {{0, 0}, {0, 511}, {1, 0}, {1, 511}, {2, 0}}},
        {"several events on one frame keep their order", eventsAt({7, 7, 7}), {64}, 64, {{0, 7}, {0, 7}, {0, 7}}},
        {"blocks of one frame", eventsAt({0, 3}), {1}, 5, {{0, 0}, {3, 0}}},
        {"a short last block", eventsAt({1100}), {512}, 1101, {{2, 76}}},
        {"changing block sizes", eventsAt({100, 300}), {256, 100, 512}, 1000, {{0, 100}, {1, 44}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockScheduler scheduler(c.events);
        std::vector<Arrival> got;
        std::vector<const ScheduledEvent*> order;
        int block = 0;
        for (int64_t start = 0; start < c.totalFrames; ++block) {
            // Once the list is used up, its last entry serves for all further blocks.
            const int32_t size = c.blockSizes[std::min<std::size_t>(block, c.blockSizes.size() - 1)];
            // The last block is cut to what is left: of 1101 frames the third block holds 77, so
            // frame 1100 arrives at offset 76, the highest one allowed.
            const auto frames = static_cast<int32_t>(std::min<int64_t>(size, c.totalFrames - start));
            for (const BlockEvent& event : scheduler.eventsInBlock(start, frames)) {
                EXPECT_GE(event.deltaFrames, 0);
                EXPECT_LT(event.deltaFrames, frames);
                got.push_back({block, event.deltaFrames});
                order.push_back(event.event);
            }
            // Blocks are requested in order and without gaps, so each event should be handed out
            // exactly once.
            start += frames;
        }
        ASSERT_EQ(got.size(), c.arrivals.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].block, c.arrivals[i].block) << "event " << i;
            EXPECT_EQ(got[i].delta, c.arrivals[i].delta) << "event " << i;
            // Compares addresses, not contents: the scheduler has to point into the caller's
            // events, which must therefore outlive it.
            EXPECT_EQ(order[i], &c.events[i]) << "event " << i;
        }
    }
}

TEST(BlockSchedulerTest, ScheduleFollowsTheSongsTempo) {
    MidiSong song;
    song.division = ppq(480);
    // The map is built from the same division as the song, since ticks mean nothing without it.
    // The tempo doubles at tick 480.
    song.tempoMap = MidiTempoMap(song.division, {{480, 250000}});
    MidiEvent first;
    first.tick = 480;
    first.size = 3;
    first.bytes[0] = midi::kNoteOn;
    MidiEvent second = first;
    second.tick = 960;
    song.events = {first, second};
    const std::vector<ScheduledEvent> scheduled = scheduleEvents(song, 48000);
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].frame, 24000);
    // The first quarter lasts 0.5 s, 24000 frames, and the second only 0.25 s, 12000 more. A
    // schedule that ignored the change would say 48000.
    EXPECT_EQ(scheduled[1].frame, 36000);
    EXPECT_EQ(scheduled[1].bytes[0], midi::kNoteOn);
}

}  // namespace
}  // namespace vortan::render
