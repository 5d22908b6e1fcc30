// Timing, order and capacity of the MIDI event ring.
#include "engine/MidiEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace vortan {
namespace {

struct Released {
    int sample;
    int status;
    int data1;
    int data2;
    bool operator==(const Released&) const = default;
};

MidiMessage midiEvent(int deltaFrames, int status, int data1, int data2) {
    return MidiMessage{deltaFrames, static_cast<uint8_t>(status), static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)};
}

// Runs the queue for a number of samples, as the render loop does, and
// records which event came out in which sample.
class QueueFixture : public ::testing::Test {
protected:
    void runSamples(int count) {
        for (int i = 0; i < count; ++i, ++sample) {
            queue.dispatchPending([this](int status, int data1, int data2) {
                released.push_back({sample, status, data1, data2});
            });
        }
    }

    MidiEventQueue queue;
    std::vector<Released> released;
    int sample = 0;
};

TEST_F(QueueFixture, EventsAreReleasedInTheSampleOfTheirDeltaFrames) {
    struct Case {
        int deltaFrames;
        int expectedSample;
    } cases[] = {{0, 0}, {1, 1}, {63, 63}, {200, 200}, {-5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deltaFrames);
        MidiEventQueue fresh;
        int releasedAt = -1;
        ASSERT_TRUE(fresh.push(midiEvent(c.deltaFrames, midi::kNoteOn, 60, 100)));
        for (int s = 0; s < 256; ++s)
            fresh.dispatchPending([&](int, int, int) {
                EXPECT_EQ(releasedAt, -1) << "released twice";
                releasedAt = s;
            });
        EXPECT_EQ(releasedAt, c.expectedSample);
    }
}

TEST_F(QueueFixture, EventsDueInTheSameSampleKeepArrivalOrder) {
    queue.push(midiEvent(5, midi::kNoteOn, 64, 1));
    queue.push(midiEvent(2, midi::kNoteOn, 60, 2));
    queue.push(midiEvent(5, midi::kNoteOff, 60, 3));
    queue.push(midiEvent(2, midi::kControlChange, 1, 4));
    runSamples(8);
    const std::vector<Released> expected = {
        {2, midi::kNoteOn, 60, 2}, {2, midi::kControlChange, 1, 4}, {5, midi::kNoteOn, 64, 1}, {5, midi::kNoteOff, 60, 3}};
    EXPECT_EQ(released, expected);
}

TEST_F(QueueFixture, DataBytesArriveAsUnsignedValues) {
    queue.push(midiEvent(0, midi::kPitchBend, 0x7F, 0xFF));
    runSamples(1);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], (Released{0, midi::kPitchBend, 0x7F, 0xFF}));
}

TEST_F(QueueFixture, OverflowDropsTheNewestEvents) {
    for (int i = 0; i < MidiEventQueue::kMaxPending; ++i)
        ASSERT_TRUE(queue.push(midiEvent(10, midi::kNoteOn, i % 128, 1 + i % 127))) << i;
    EXPECT_FALSE(queue.push(midiEvent(0, midi::kNoteOff, 5, 0)));
    EXPECT_FALSE(queue.push(midiEvent(0, midi::kNoteOff, 6, 0)));
    EXPECT_EQ(queue.pendingCount(), MidiEventQueue::kMaxPending);

    runSamples(11);
    ASSERT_EQ(released.size(), static_cast<size_t>(MidiEventQueue::kMaxPending));
    for (int i = 0; i < MidiEventQueue::kMaxPending; ++i) {
        EXPECT_EQ(released[i].sample, 10);
        EXPECT_EQ(released[i].data1, i % 128);
    }
    // Once dispatched, the space is free again.
    EXPECT_TRUE(queue.push(midiEvent(0, midi::kNoteOn, 1, 1)));
}

TEST_F(QueueFixture, EventsReleasedInTheLastSampleFreeTheirSpace) {
    for (int i = 0; i < MidiEventQueue::kMaxPending; ++i) queue.push(midiEvent(0, midi::kNoteOn, 1, 1));
    runSamples(1);
    // The next block's events arrive before the next dispatch call.
    for (int i = 0; i < MidiEventQueue::kMaxPending; ++i)
        EXPECT_TRUE(queue.push(midiEvent(0, midi::kNoteOff, 1, 0))) << i;
}

TEST_F(QueueFixture, RingWrapsAroundKeepingTimingAndOrder) {
    // Blocks of 64 samples with 100 events each walk the indexes round the
    // ring several times.
    int next = 0;
    for (int block = 0; block < 12; ++block) {
        const int blockStart = sample;
        for (int i = 0; i < 100; ++i, ++next)
            ASSERT_TRUE(queue.push(midiEvent(i % 64, midi::kNoteOn, next % 128, next / 128 % 128)));
        runSamples(64);
        ASSERT_EQ(released.size(), static_cast<size_t>(next));
        // Within a block, events come out by sample, then by arrival.
        for (int i = 0; i < 100; ++i) {
            const int arrival = next - 100 + i;
            const int s = i % 64;
            const int position = s < 36 ? 2 * s + (i >= 64) : 36 + s;
            const Released& r = released[next - 100 + position];
            EXPECT_EQ(r.sample, blockStart + s);
            EXPECT_EQ(r.data1 + 128 * r.data2, arrival);
        }
    }
}

TEST_F(QueueFixture, FrozenCountdownsResumeInOrder) {
    // While the render loop does not call dispatchPending (a demo plays), the
    // countdowns stand still.
    queue.push(midiEvent(3, midi::kNoteOn, 60, 100));
    queue.push(midiEvent(3, midi::kNoteOff, 60, 0));
    sample = 1000;
    runSamples(4);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0], (Released{1003, midi::kNoteOn, 60, 100}));
    EXPECT_EQ(released[1], (Released{1003, midi::kNoteOff, 60, 0}));
}

// A stretch of samples skipped with countDown() releases every event in the
// sample the per-sample calls would have, also after the ring has released
// some and with events of the same delta.
TEST_F(QueueFixture, CountingDownAQuietStretchKeepsTheTiming) {
    EXPECT_EQ(queue.quietCalls(), MidiEventQueue::kNothingDue);
    queue.push(midiEvent(3, midi::kNoteOn, 60, 1));
    queue.push(midiEvent(40, midi::kNoteOn, 61, 1));
    queue.push(midiEvent(40, midi::kNoteOff, 60, 0));
    queue.push(midiEvent(90, midi::kNoteOff, 61, 0));
    const int expected[] = {3, 40, 40, 90};
    while (sample < 100) {
        runSamples(1);
        const int quiet = queue.quietCalls();
        if (quiet == MidiEventQueue::kNothingDue) break;
        queue.countDown(quiet);
        sample += quiet;
    }
    ASSERT_EQ(released.size(), 4u);
    for (size_t i = 0; i < released.size(); ++i) EXPECT_EQ(released[i].sample, expected[i]) << "event " << i;
    EXPECT_EQ(queue.quietCalls(), MidiEventQueue::kNothingDue);
}

}  // namespace
}  // namespace vortan
