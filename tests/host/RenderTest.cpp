// Whole-instrument renders through the real boundary, checked for properties.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ParameterIndex.h"
#include "host/PluginHost.h"
#include "engine/MidiMessage.h"

namespace vortan::test {
namespace {

class RenderTest : public PluginTest {
protected:
    void sendMidi(int32 delta, int status, int data1, int data2) { sendMidiEvent(effect, delta, status, data1, data2); }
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
    // Renders one block of frames samples into left/right (replacing them).
    void renderBlock(int32 frames) {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        render(left, right);
    }
    int firstSoundingSample() const {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f || right[i] != 0.0f) return static_cast<int>(i);
        return -1;
    }
    std::vector<float> left, right;
};

// The default program has no amplitude routing; this gives Vortan 1 the
// first envelope at full depth.
void makeAudible(AEffect* effect) {
    effect->setParameter(effect, Param::Vortan1Amplitude1Source, 3.0f / 7);  // Envelope 1
    effect->setParameter(effect, Param::Vortan1Amplitude1, 1.0f);            // at +100 %
}

// On top of that an instant attack held at full level, the plain oscillator
// path, no chorus and no mangler, so that a note sounds from its first sample.
void makeImmediate(AEffect* effect) {
    makeAudible(effect);
    effect->setParameter(effect, Param::Env1Attack, 0.0f);       // instant
    effect->setParameter(effect, Param::Env1Sustain, 1.0f);      // full
    effect->setParameter(effect, Param::VortanPhazorMix, 0.5f);  // the plain path only
    effect->setParameter(effect, Param::PanChorusMix, 0.0f);     // fully dry
    effect->setParameter(effect, Param::SpectralMangler, 0.0f);  // none
}

TEST_F(RenderTest, DefaultProgramPlaysANote) {
    dispatch(effMainsChanged, 0, 1);
    makeAudible(effect);
    renderSeconds(0.05);  // the reset block after construction
    sendMidi(0, midi::kNoteOn, 60, 100);
    renderSeconds(1.0);
    const size_t start = left.size() - 44100 / 2;
    EXPECT_GT(rms(left, start, left.size()), 0.001);
    for (float s : left) ASSERT_TRUE(std::isfinite(s));
}

TEST_F(RenderTest, NotesSoundFromTheSampleOfTheirDeltaFrames) {
    makeImmediate(effect);
    renderSeconds(0.5);  // the reset block after construction, and the parameter glides
    struct Case {
        int32 delta;
        int firstSample;
    } cases[] = {
        {0, 0}, {1, 1}, {63, 63}, {255, 255},
        {-1, 0}, {-7, 0},  // an offset before the block plays at its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        sendMidi(c.delta, midi::kNoteOn, 60, 100);
        renderBlock(256);
        EXPECT_EQ(firstSoundingSample(), c.firstSample);
        // Released, then switched off by the reset that a program switch brings.
        sendMidi(0, midi::kNoteOff, 60, 0);
        renderBlock(256);
        dispatch(effSetProgram, 0, 0);
        renderBlock(256);
        renderBlock(256);
        ASSERT_EQ(firstSoundingSample(), -1);
    }
}

TEST_F(RenderTest, EventsOfAResetBlockPlayInTheNextBlockAtTheirOffsets) {
    makeImmediate(effect);
    renderSeconds(0.5);
    dispatch(effSetProgram, 0, 0);
    sendMidi(10, midi::kNoteOn, 60, 100);
    renderBlock(64);  // the reset block: it renders no note
    EXPECT_EQ(firstSoundingSample(), -1);
    renderBlock(64);
    EXPECT_EQ(firstSoundingSample(), 10);
}

TEST_F(RenderTest, VendorRequestsPlayTheDemoOfTheCurrentProgram) {
    const int32 id = fourCharacters('T', 'R', 'V', 'X');
    dispatch(effMainsChanged, 0, 1);
    renderSeconds(0.05);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 3), 0);
    // Requests without our ID keep the default answer and do nothing.
    EXPECT_EQ(dispatch(effVendorSpecific, 0, 1), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 4), 0);
    renderSeconds(0.1);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 3), 0);

    EXPECT_EQ(dispatch(effVendorSpecific, id, 1), 1);
    const size_t start = left.size();
    renderSeconds(1.0);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 3), 1);
    EXPECT_GT(rms(left, start, left.size()), 0.001);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 1), 1);  // pressed again: stops
    renderSeconds(0.05);
    EXPECT_EQ(dispatch(effVendorSpecific, id, 3), 0);
}

}  // namespace
}  // namespace vortan::test
