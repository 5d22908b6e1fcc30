// MIDI intake through the plug-in's event call: offsets before the block,
// notes on every channel, controllers, learning, pitch bend and a full queue.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/InstrumentFixture.h"
#include "engine/MidiMessage.h"

namespace vortan::test {
namespace {

using midi::kNoteOn;
using midi::kNoteOff;
using midi::kControlChange;
using midi::kPitchBend;
constexpr int kMiddleC = 60;
constexpr int kMiddleCVoice = kMiddleC - Keyboard::kLowestPolyKey;

class MidiIntakeTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        makePlayable();
    }
    bool sounds(int voiceIndex) { return isActive(voiceIndex) && note(voiceIndex).held; }
};

TEST_F(MidiIntakeTest, OffsetsBeforeTheBlockPlayAtItsStartAndHoldUpNothing) {
    // -1 is also the queue's mark of a dispatched event.
    send({{-1, kNoteOn, kMiddleC, 100}, {20, kNoteOn, 64, 100}, {-300, kNoteOn, 67, 100}});
    render(64);
    // A voice counts its age from the sample its note arrived in.
    EXPECT_EQ(note(kMiddleCVoice).age, 64);
    EXPECT_EQ(note(64 - Keyboard::kLowestPolyKey).age, 64 - 20);
    EXPECT_EQ(note(67 - Keyboard::kLowestPolyKey).age, 64);
}

TEST_F(MidiIntakeTest, OnlyMidiEventsOfTheHostListAreQueued) {
    // A system exclusive event (its data cut short) and a null entry around a note-on.
    vst::VstEvent sysex{};
    sysex.type = vst::kVstSysExType;
    sysex.byteSize = static_cast<int32_t>(sizeof(sysex));
    sysex.data[8] = static_cast<char>(kNoteOn);  // where a MIDI event keeps its status
    sysex.data[9] = 40;
    sysex.data[10] = 100;
    const vst::VstMidiEvent note = midiRecord({0, kNoteOn, kMiddleC, 100});
    const void* events[] = {&sysex, nullptr, &note};
    EXPECT_EQ(plugin->processEvents({3, events}), 1);
    EXPECT_EQ(engine().eventQueue.pendingCount(), 1);
    render(1);
    EXPECT_TRUE(sounds(kMiddleCVoice));
    EXPECT_FALSE(isActive(40 - Keyboard::kLowestPolyKey));
}

TEST_F(MidiIntakeTest, NoteOffAndNoteOnWithVelocityZeroRelease) {
    struct Case {
        int status;
        int velocity;
    } cases[] = {{kNoteOff, 0}, {kNoteOff, 64}, {kNoteOn, 0}, {kNoteOn | 0x0F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status << " velocity " << std::dec << c.velocity);
        send({{0, kNoteOn, kMiddleC, 100}});
        render(16);
        ASSERT_TRUE(sounds(kMiddleCVoice));
        send({{0, c.status, kMiddleC, c.velocity}});
        render(1);
        EXPECT_FALSE(note(kMiddleCVoice).held);
        for (const Envelope& e : voice(kMiddleCVoice).envelopes) EXPECT_EQ(e.stage(), EnvelopeStage::Release);
    }
}

TEST_F(MidiIntakeTest, EveryChannelPlays) {
    for (int channel = 0; channel < 16; ++channel) {
        const int key = 40 + channel;
        send({{0, kNoteOn | channel, key, 100}});
        render(1);
        EXPECT_TRUE(sounds(key - Keyboard::kLowestPolyKey)) << "channel " << channel;
        EXPECT_EQ(note(key - Keyboard::kLowestPolyKey).velocityTarget, 100 / 127.0);
    }
}

TEST_F(MidiIntakeTest, ControllerSetsTheOffsetsOfItsSlotAtEachDepth) {
    plugin->setParameter(Param::MidiController2, choiceValue(74, 127));  // "MIDI Controller 2" answers controller 74
    render(1);
    struct Case {
        int number;
        int value;
        int slot;
    } cases[] = {
        {1, 127, 0},   // the modulation wheel
        {1, 0, 0},
        {16, 127, 1},  // "MIDI Controller 1" of the default program
        {74, 127, 2},
        {74, 100, 2},
        {19, 64, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "controller " << c.number << " at " << c.value);
        send({{0, kControlChange | 3, c.number, c.value}});
        render(1);
        EXPECT_EQ(plugin->controllerOffsets()[static_cast<size_t>(1 + c.slot)], c.value / 127.0);
        EXPECT_EQ(plugin->controllerOffsets()[static_cast<size_t>(6 + c.slot)], c.value * 0.5 / 127.0);
        EXPECT_EQ(plugin->controllerOffsets()[static_cast<size_t>(11 + c.slot)], c.value * 0.2 / 127.0);
    }
    EXPECT_EQ(plugin->controllerOffsets()[0], 0.0);
    // Controller 17 is no slot's number any more: slot 2 answers 74 now.
    send({{0, kControlChange, 17, 50}});
    render(1);
    EXPECT_EQ(plugin->controllerOffsets()[3], 100 / 127.0);
}

// What hosts send when the transport stops or a track is muted: All Notes Off
// (123) releases every note, All Sound Off (120) silences at once; on every
// channel, and also when a controller slot is assigned that number.
TEST_F(MidiIntakeTest, AllNotesOffReleasesAndAllSoundOffSilencesOnEveryChannel) {
    constexpr int kAllSoundOff = 120;
    constexpr int kAllNotesOff = 123;
    const int keys[] = {kMiddleC, 64, 67};
    const struct Case {
        int channel;
        int number;
        bool assigned;  // "MIDI Controller 2" answers the same number
    } cases[] = {
        {0, kAllNotesOff, false}, {9, kAllNotesOff, false}, {15, kAllNotesOff, true},
        {0, kAllSoundOff, false}, {5, kAllSoundOff, false}, {15, kAllSoundOff, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "controller " << c.number << " on channel " << c.channel
                                        << (c.assigned ? ", assigned" : ""));
        plugin->setParameter(Param::MidiController2, choiceValue(c.assigned ? c.number : 17, 127));
        settle();
        send({{0, kControlChange | c.channel, c.number, 100}});
        render(1);
        if (c.assigned) {
            ASSERT_EQ(plugin->controllerOffsets()[3], 100 / 127.0);
        }
        for (int key : keys) send({{0, kNoteOn | (c.channel ^ 1), key, 100}});
        render(64);
        for (int key : keys) ASSERT_TRUE(sounds(key - Keyboard::kLowestPolyKey));
        const double before = std::fabs(left.back());
        ASSERT_GT(before, 0.0);

        send({{0, kControlChange | c.channel, c.number, 0}});
        render(2);
        for (int key : keys) {
            const int v = key - Keyboard::kLowestPolyKey;
            EXPECT_FALSE(note(v).held);
            const EnvelopeStage expected = c.number == kAllSoundOff ? EnvelopeStage::Off : EnvelopeStage::Release;
            for (const Envelope& e : voice(v).envelopes) EXPECT_EQ(e.stage(), expected);
            if (c.number == kAllSoundOff) {
                EXPECT_EQ(voice(v).envelopes[0].level(), 0.0);
            }
        }
        if (c.number == kAllSoundOff) {
            EXPECT_EQ(left.back(), 0.0f);
            EXPECT_EQ(right.back(), 0.0f);
        } else {
            EXPECT_GT(std::fabs(left.back()), 0.0f) << "a release, not a cut";
        }
        if (c.assigned) {
            EXPECT_EQ(plugin->controllerOffsets()[3], 0.0) << "the slot follows the controller too";
        }
        render(80000);  // every release over
    }
}

TEST_F(MidiIntakeTest, ModWheelAtFullMovesItsParameterAcrossTheWholeWindow) {
    plugin->setParameter(Param::Detune, 0.5f);
    plugin->setParameter(Param::DetuneMidi, choiceValue(1, 15));  // Detune MIDI: "100% Mod. Wheel"
    render(1);
    send({{0, kControlChange, midi::kModulationWheel, 127}});
    renderThroughGlide();
    EXPECT_EQ(plugin->controllerOffsets()[1], 1.0);
    EXPECT_EQ(engine().keyboard.detune(), 1.0);
}

TEST_F(MidiIntakeTest, LearningTakesAControllerThatMovesMoreThan20Steps) {
    plugin->startLearning(2);  // as the editor arms it
    for (int value : {40, 60, 20}) {  // never more than 20 from the first value
        SCOPED_TRACE(value);
        send({{0, kControlChange, 40, value}});
        render(1);
        EXPECT_EQ(plugin->learnSlot(), 2);
        EXPECT_EQ(plugin->controllerNumber(2), 17);
    }
    // While learning, controllers drive nothing.
    EXPECT_EQ(plugin->controllerOffsets()[3], 0.0);

    // 61 is learned, and the next message of the same controller already drives the slot.
    send({{0, kControlChange, 40, 61}, {1, kControlChange, 40, 127}});
    render(2);
    EXPECT_EQ(plugin->learnSlot(), -1);
    EXPECT_EQ(plugin->controllerNumber(2), 40);
    EXPECT_EQ(plugin->controllerOffsets()[3], 1.0);
    EXPECT_EQ(plugin->currentRecord().midiController[1], 40);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::MidiController2), 40.0f / 127);
    char text[kDisplayTextSize] = {};
    plugin->getParameterDisplay(Param::MidiController2, text);
    EXPECT_STREQ(text, "#40");
}

TEST_F(MidiIntakeTest, LearningIgnoresOtherControllersAndNeverTakesTheWheelSlot) {
    plugin->startLearning(3);
    // Every new number starts over from its own first value.
    send({{0, kControlChange, 30, 0}, {0, kControlChange, 31, 100}, {0, kControlChange, 30, 100}});
    render(1);
    EXPECT_EQ(plugin->controllerNumber(3), 18);
    EXPECT_EQ(plugin->learnSlot(), 3);

    plugin->startLearning(0);
    send({{0, kControlChange, 30, 0}, {0, kControlChange, 30, 100}});
    render(1);
    EXPECT_EQ(plugin->controllerNumber(0), 1);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(plugin->controllerNumber(k), 15 + k);
}

TEST_F(MidiIntakeTest, PitchBendSpansTheBendRange) {
    struct Case {
        int low;
        int high;
        int32_t range;
        double semitones;
    } cases[] = {
        {0, 64, 12, 0.0},
        {0, 0, 12, -12.0},
        {127, 127, 12, (127 * 0.0078125 + 63) * 0.015625 * 12},  // 0.99987793 x range
        {0, 96, 2, 1.0},
        {0, 0, 0, 0.0},
    };
    EXPECT_NEAR(cases[2].semitones / 12, 0.99987793, 1e-8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " " << c.high << " range " << c.range);
        plugin->setParameter(Param::BendRange, choiceValue(c.range, 12));
        render(1);
        send({{0, kPitchBend | 5, c.low, c.high}});
        render(1);
        EXPECT_EQ(engine().keyboard.bendTarget(), c.semitones);
    }
}

TEST_F(MidiIntakeTest, FullQueueDropsTheNewestEventsAndRecovers) {
    // 511 harmless controller messages fill the queue; the notes behind them are dropped.
    std::vector<vst::VstMidiEvent> events;
    for (int i = 0; i < MidiEventQueue::kMaxPending; ++i) events.push_back(midiRecord({100, kControlChange, 100, i % 128}));
    for (int key = Keyboard::kLowestPolyKey; key <= Keyboard::kHighestPolyKey; ++key)
        events.push_back(midiRecord({0, kNoteOn, key, 100}));
    send(events);
    EXPECT_EQ(engine().eventQueue.pendingCount(), MidiEventQueue::kMaxPending);
    render(256);
    EXPECT_EQ(engine().activeVoiceCount(), 0);
    EXPECT_EQ(engine().eventQueue.pendingCount(), 0);
    // Space again once the waiting events have played.
    send({{0, kNoteOn, kMiddleC, 100}});
    render(1);
    EXPECT_TRUE(sounds(kMiddleCVoice));
}

}  // namespace
}  // namespace vortan::test
