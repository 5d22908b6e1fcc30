// The plug-in object behind its dispatcher, where a host's faults land: events
// stamped far beyond their block, bursts of thousands of events in one call,
// and texts that must reach the host whole within their bound.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/InstrumentFixture.h"
#include "core/vst/VstAbi.h"

namespace vortan::test {
namespace {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr int kControlChange = 0xB0;
constexpr int kMiddleC = 60;
constexpr int kMiddleCVoice = kMiddleC - Keyboard::kLowestPolyKey;
constexpr int kUnassignedController = 100;  // drives no parameter

class HostBoundaryTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        makePlayable();
    }
    // The host's event call, through the dispatcher.
    void hostSends(const std::vector<Midi>& messages) {
        std::vector<vst::VstMidiEvent> records(messages.size());
        std::vector<vst::VstEvent*> pointers;
        for (size_t i = 0; i < messages.size(); ++i) {
            vst::VstMidiEvent& r = records[i];
            r.type = vst::kVstMidiType;
            r.byteSize = sizeof(vst::VstMidiEvent);
            r.deltaFrames = messages[i].delta;
            r.midiData[0] = static_cast<char>(messages[i].status);
            r.midiData[1] = static_cast<char>(messages[i].data1);
            r.midiData[2] = static_cast<char>(messages[i].data2);
            pointers.push_back(reinterpret_cast<vst::VstEvent*>(&r));
        }
        // The list as hosts allocate it: the header, then numEvents pointers.
        std::vector<intptr_t> list(2 + pointers.size());
        auto* events = reinterpret_cast<vst::VstEvents*>(list.data());
        events->numEvents = static_cast<vst::int32>(pointers.size());
        std::memcpy(&events->events[0], pointers.data(), pointers.size() * sizeof(vst::VstEvent*));
        EXPECT_EQ(plugin->dispatch(vst::effProcessEvents, 0, 0, events, 0.0f), 1);
    }
    bool sounds(int voiceIndex) { return isActive(voiceIndex) && note(voiceIndex).held; }
    intptr_t vendor(intptr_t request) { return plugin->dispatch(vst::effVendorSpecific, kUniqueId, request, nullptr, 0.0f); }
};

TEST_F(HostBoundaryTest, EventsStampedBeyondTheirBlockPlayInItsLastFrame) {
    struct Case {
        int32_t delta;
        int32_t block;
        int age;  // samples the note has sounded at the end of the block
    } cases[] = {
        {10, 64, 54},     {63, 64, 1},  // within the block: as stamped
        {64, 64, 1},      {65, 64, 1},     {1000, 64, 1}, {INT_MAX, 64, 1},
        {INT_MAX, 1, 1},  {300, 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << " block " << c.block);
        hostSends({{c.delta, kNoteOn, kMiddleC, 100}});
        render(c.block);
        EXPECT_TRUE(sounds(kMiddleCVoice));
        EXPECT_EQ(note(kMiddleCVoice).age, c.age);
        hostSends({{0, kNoteOff, kMiddleC, 0}});
        render(1);
    }
}

TEST_F(HostBoundaryTest, AnEventStampedForeverNeitherDelaysNorDeafensWhatFollows) {
    // The far event and one behind it in the same call: both in this block,
    // in arrival order, the later one at its own sample.
    hostSends({{INT_MAX, kNoteOn, kMiddleC, 100}, {5, kNoteOn, 64, 100}});
    render(64);
    EXPECT_EQ(note(kMiddleCVoice).age, 1);
    EXPECT_EQ(note(64 - Keyboard::kLowestPolyKey).age, 64 - 5);
    // Block after block of busy traffic behind more such events, far more
    // than the ring holds in all: were any of them kept for later, the ring
    // would fill and drop the last note.
    for (int block = 0; block < 20; ++block) {
        std::vector<Midi> traffic(1, {INT_MAX, kControlChange, kUnassignedController, block});
        for (int i = 0; i < 400; ++i) traffic.push_back({i % 64, kControlChange, kUnassignedController, i % 128});
        hostSends(traffic);
        render(64);
    }
    hostSends({{7, kNoteOn, 67, 100}});
    render(64);
    EXPECT_TRUE(sounds(67 - Keyboard::kLowestPolyKey));
    EXPECT_EQ(note(67 - Keyboard::kLowestPolyKey).age, 64 - 7);
}

TEST_F(HostBoundaryTest, AFarEventWaitsOutTheResetBlockThenPlaysInTheNextBlock) {
    plugin->setProgram(0);
    hostSends({{INT_MAX, kNoteOn, kMiddleC, 100}});
    render(64);  // the reset block: events keep waiting
    EXPECT_FALSE(sounds(kMiddleCVoice));
    render(64);
    EXPECT_TRUE(sounds(kMiddleCVoice));
    EXPECT_EQ(note(kMiddleCVoice).age, 1);
}

TEST_F(HostBoundaryTest, AFarEventThatWaitedForADemoPlaysInTheBlockTheDemoStops) {
    ASSERT_EQ(vendor(kVendorToggleDemo), 1);
    render(64);
    ASSERT_EQ(vendor(kVendorIsDemoPlaying), 1);
    hostSends({{INT_MAX, kNoteOn, kMiddleC, 100}});
    for (int block = 0; block < 4; ++block) render(64);
    EXPECT_FALSE(sounds(kMiddleCVoice));  // host events wait while a demo plays
    vendor(kVendorToggleDemo);
    render(64);
    ASSERT_EQ(vendor(kVendorIsDemoPlaying), 0);
    EXPECT_TRUE(sounds(kMiddleCVoice));
}

TEST_F(HostBoundaryTest, ThousandsOfNotesInOneCallKeepTheirNoteOffs) {
    // 3000 note-ons over the keyboard, then a note-off for every key: all
    // 3128 fit the ring, so no note is left sounding.
    std::vector<Midi> burst;
    for (int i = 0; i < 3000; ++i)
        burst.push_back({i % 64, kNoteOn, Keyboard::kLowestPolyKey + i % VoicePool::kVoiceCount, 100});
    for (int key = 0; key < 128; ++key) burst.push_back({100, kNoteOff, key, 0});
    hostSends(burst);
    EXPECT_EQ(engine().eventQueue.pendingCount(), static_cast<int>(burst.size()));
    render(64);
    for (int v = 0; v < VoicePool::kVoiceCount; ++v) ASSERT_FALSE(note(v).held) << v;
}

TEST_F(HostBoundaryTest, AFullRingDropsTheNewestEventsOfTheCall) {
    std::vector<Midi> burst(MidiEventQueue::kMaxPending, {0, kControlChange, kUnassignedController, 1});
    burst.push_back({0, kNoteOn, kMiddleC, 100});
    hostSends(burst);
    EXPECT_EQ(engine().eventQueue.pendingCount(), 4095);
    render(64);
    EXPECT_FALSE(sounds(kMiddleCVoice));
}

TEST_F(HostBoundaryTest, EveryTextReachesTheHostWhole) {
    // What the plug-in's own operations give, with room to spare, is what
    // the host gets within the bound: the bound never cuts a text.
    const auto host = [&](int32_t opcode, int32_t index) {
        char buffer[vst::kHostTextSize + 1] = {};
        plugin->dispatch(opcode, index, 0, buffer, 0.0f);
        return std::string(buffer);
    };
    const float values[] = {0.0f, 0.01f, 0.1f, 0.25f, 0.37f, 0.5f, 0.63f, 0.75f, 0.9f, 0.99f, 1.0f};
    for (int32_t index = 0; index < kParameterCount; ++index) {
        char own[256] = {};
        plugin->getParameterName(index, own);
        EXPECT_EQ(host(vst::effGetParamName, index), own);
        for (float value : values) {
            plugin->setParameter(index, value);
            plugin->getParameterDisplay(index, own);
            ASSERT_EQ(host(vst::effGetParamDisplay, index), own) << index << " at " << value;
        }
    }
    char own[256] = {};
    plugin->getProductString(own);
    EXPECT_EQ(host(vst::effGetProductString, 0), own);
}

}  // namespace
}  // namespace vortan::test
