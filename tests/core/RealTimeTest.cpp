// The audio path allocates nothing, and the host side may switch programs and
// move parameters while the audio thread renders.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "core/PluginFixture.h"
#include "core/vst/HostEvents.h"
#include "core/vst/VstAbi.h"
#include "engine/MidiMessage.h"

// The replaced operators pair malloc with free; once inlined, the compiler
// takes the sized delete for the library's own and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gCountedAllocations{0};
thread_local bool gCountAllocations = false;
}  // namespace

// Counts allocations made while the current thread has counting switched on.
void* operator new(std::size_t size) {
    if (gCountAllocations) gCountedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vortan::test {
namespace {

class RealTime : public PluginObjectTest {
protected:
    void makeAudible() {
        plugin->setParameter(Param::Vortan1Amplitude1Source, 3.0f / 7);  // Envelope 1
        plugin->setParameter(Param::Vortan1Amplitude1, 1.0f);
        plugin->setParameter(Param::FormantAmplitude1Source, 4.0f / 7);  // Envelope 2
        plugin->setParameter(Param::FormantAmplitude1, 0.8f);
        plugin->setParameter(Param::VortanPhazorMix, 0.6f);  // some phazor
        plugin->setParameter(Param::SpectralMangler, 0.5f);  // a mangler type
    }
    void send(const std::vector<vst::VstMidiEvent>& events) {
        const vst::HostEventRecords records(events);
        gCountAllocations = true;
        plugin->processEvents(records.list());
        gCountAllocations = false;
    }
    void renderCounted(int32_t frames) {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        gCountAllocations = true;
        plugin->processReplacing(nullptr, outputs, frames);
        gCountAllocations = false;
    }
};

TEST_F(RealTime, RenderingAndEventsAllocateNothing) {
    makeAudible();
    gCountedAllocations = 0;
    renderCounted(512);  // reset block with the whole program hand-over
    std::vector<vst::VstMidiEvent> chord;
    for (int key = 40; key < 88; key += 3) chord.push_back(vst::midiEvent(key % 7, midi::kNoteOn, key, 100));
    chord.push_back(vst::midiEvent(10, midi::kControlChange, midi::kModulationWheel, 90));
    chord.push_back(vst::midiEvent(20, midi::kPitchBend, 0, 80));
    send(chord);
    for (int block = 0; block < 40; ++block) {
        if (block == 10) plugin->setParameter(Param::Detune, 0.2f);  // a glide
        if (block == 20) send({vst::midiEvent(0, midi::kNoteOff, 40, 0), vst::midiEvent(5, midi::kNoteOn, 41, 0)});
        renderCounted(block % 2 == 0 ? 512 : 77);
    }
    plugin->setSampleRate(48000.0f);
    plugin->setProgram(3);
    renderCounted(256);
    renderCounted(256);
    EXPECT_EQ(gCountedAllocations.load(), 0);
    EXPECT_GT(plugin->engine().activeVoiceCount(), 0);
}

// Run under the ThreadSanitizer preset this shows the hand-over free of data
// races; under any build it shows the engine ends up with the last program.
TEST_F(RealTime, HostThreadMayChangeEverythingWhileAudioRenders) {
    for (int p = 0; p < kProgramCount; p += 17) {
        plugin->working()[p].vortanAmplitude[0].slot[0].source = 3;
        plugin->working()[p].vortanAmplitude[0].slot[0].amount = 1.0;
        plugin->working()[p].keyboardMode = p % 4;
    }
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(128), r(128);
        float* outputs[2] = {l.data(), r.data()};
        int key = 30;
        for (int block = 0; !stop.load(); ++block) {
            const vst::VstMidiEvent on = vst::midiEvent(block % 128, midi::kNoteOn, key, 90);
            const vst::VstMidiEvent off = vst::midiEvent(0, midi::kNoteOff, key - 12, 0);
            const void* events[2] = {&on, &off};
            plugin->processEvents({2, events});
            plugin->processReplacing(nullptr, outputs, 128);
            for (float s : l) ASSERT_TRUE(std::isfinite(s));
            key = key == 90 ? 30 : key + 1;
        }
    });
    std::vector<int32_t> sources;  // every slot's source parameter
    for (const ParameterRow& p : kParameterTable)
        if (p.field.member == FieldMember::Source) sources.push_back(p.index);
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        switch (round % 4) {
            case 0: plugin->setProgram(static_cast<int32_t>(random() % 16) * 17); break;
            case 1: plugin->setParameter(static_cast<int32_t>(random() % kParameterCount), (random() % 1000) / 999.0f); break;
            case 2: plugin->setParameter(sources[random() % sources.size()], (random() % 8) / 7.0f); break;
            default: {
                char text[kDisplayTextSize];
                plugin->getParameterDisplay(static_cast<int32_t>(random() % kParameterCount), text);
                plugin->getParameter(static_cast<int32_t>(random() % kParameterCount));
            }
        }
    }
    plugin->setProgram(34);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    audio.join();
    render(16);  // the reset block takes the program, keyboard mode included
    // The last switch reached the engine whole (the random changes above
    // also edited the working records, so compare with the record itself).
    const ProgramRecord& record = plugin->working()[34];
    for (int d = 0; d < kVoiceDestinationCount; ++d)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(static_cast<int32_t>(plugin->engine().modulation.destination(d).slot(s).source()),
                      record.destination(static_cast<DestinationId>(d)).slot[s].source.load())
                << d << " " << s;
    EXPECT_EQ(plugin->engine().keyboard.keyboardMode(), record.keyboardMode.load());
    EXPECT_FALSE(plugin->isResetRequested());
}

TEST_F(RealTime, SwitchBetweenBlocksGivesACleanResetBlock) {
    makeAudible();
    passResetBlock();
    send({vst::midiEvent(0, midi::kNoteOn, 64, 127)});
    render(4000);
    const float lastLeft = left.back();
    ASSERT_NE(lastLeft, 0.0f);
    plugin->setProgram(1);
    send({vst::midiEvent(0, midi::kNoteOn, 70, 127)});  // waits for the block after the reset
    render(256);
    // The reset block holds the previous output and fades it by 255/256 a frame.
    double expected = plugin->lastOutput()[0] / std::pow(0.99609375, 256);
    EXPECT_NEAR(left[0], expected, 1e-6 * std::fabs(expected) + 1e-9);
    for (int i = 1; i < 256; ++i) EXPECT_NEAR(left[i], left[i - 1] * 0.99609375, 1e-6);
    EXPECT_NEAR(left[255] / left[0], std::pow(0.99609375, 255), 1e-4);
}

}  // namespace
}  // namespace vortan::test
