// Whole-instrument renders through the real boundary, checked for properties.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/PluginHost.h"

namespace vortan::test {
namespace {

class RenderTest : public PluginTest {
protected:
    void sendMidi(int32 delta, int status, int data1, int data2) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = delta;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&event);
        dispatch(effProcessEvents, 0, 0, &events);
    }
    // Renders seconds of audio in blocks, appending to left/right.
    void renderSeconds(double seconds, int32 block = 512) {
        const size_t frames = static_cast<size_t>(seconds * 44100);
        std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
        for (size_t done = 0; done < frames; done += static_cast<size_t>(block)) {
            render(l, r);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
    }
    static double rms(const std::vector<float>& x, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    }
    std::vector<float> left, right;
};

// The default program has no amplitude routing; this gives Vortan 1 the
// first envelope at full depth.
void makeAudible(AEffect* effect) {
    effect->setParameter(effect, 48, 3.0f / 7);  // Vortan 1 Amplitude 1st Src: Envelope 1
    effect->setParameter(effect, 46, 1.0f);      // at +100 %
}

TEST_F(RenderTest, DefaultProgramPlaysANote) {
    dispatch(effMainsChanged, 0, 1);
    makeAudible(effect);
    renderSeconds(0.05);  // the reset block after construction
    sendMidi(0, 0x90, 60, 100);
    renderSeconds(1.0);
    const size_t start = left.size() - 44100 / 2;
    EXPECT_GT(rms(left, start, left.size()), 0.001);
    for (float s : left) ASSERT_TRUE(std::isfinite(s));
}

}  // namespace
}  // namespace vortan::test
