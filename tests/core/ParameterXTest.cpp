// Normalisation, glides and controller windows of the parameter descriptors.
#include <gtest/gtest.h>

#include "core/PluginFixture.h"

namespace vortan::test {
namespace {

class ParameterBehaviour : public PluginObjectTest {
protected:
    // The first block after construction is a reset block. Spending it here lets a test's own
    // first render take the test's change.
    void SetUp() override { passResetBlock(); }

    // Gives continuous parameter `index` the companion depth, takes the change
    // on the audio side, then moves that depth's controller to `c` (0..127).
    void followController(int32_t index, int32_t depth, double width, int32_t c) {
        // index must belong to a parameter that has a companion, because the result is
        // dereferenced. The depth then goes out as a fraction of 15, so depth 6 is sent as 0.4.
        ParameterX& companion = *companionOf(index);
        plugin->setParameter(companion.index, static_cast<float>(depth) / 15.0f);
        render(1);
        // The offset already carries the width: controller 127 at width 0.5 stores 0.5. It has to
        // be in place before the call below, whose mask names the moved depths by bit, so depth 6
        // is 64.
        plugin->controllerOffsets()[depth] = c * width / 127;
        plugin->applyControllerWindows(1 << depth);
    }
    // Walks the plug-in's parameter list and compares master addresses; null means that no
    // descriptor has this one as its master.
    ParameterX* companionOf(int32_t index) {
        for (ParameterX* d = plugin->firstParameter(); d != nullptr; d = d->next)
            if (d->master == &param(index)) return d;
        return nullptr;
    }
    void settle(ParameterX& d) {
        while (d.glideCountdown != 0) plugin->glideStep();
    }
};

// x is scaled by the highest choice and cut, not rounded: 0.79 * 4 = 3.16 gives 3, and 0.0625 * 15
// = 0.9375 gives 0. 74 / 127 must still come back as 74 in spite of float rounding.
TEST_F(ParameterBehaviour, ChoiceNormalisationTruncatesAndReadsBack) {
    struct Case {
        int32_t index;
        float x;
        int32_t choice;
    } cases[] = {
        {Param::Lfo1Waveform, 1.0f, 4}, {Param::Lfo1Waveform, 0.79f, 3}, {Param::Lfo1Waveform, 0.0f, 0},
        {Param::Transpose, 0.5f, 24}, {Param::Transpose, 1.0f, 48},
        {Param::Env1AttackMidi, 1.0f, 15}, {Param::Env1AttackMidi, 0.0625f, 0}, {Param::SpectralMangler, 1.0f, 20},
        {Param::MidiController1, 74.0f / 127, 74},
    };
    for (const Case& c : cases) {
        param(c.index).setNormalized(c.x);
        EXPECT_EQ(param(c.index).choice, c.choice) << c.index << " " << c.x;
    }
}

TEST_F(ParameterBehaviour, GlideEndsExactlyOnTargetAfter20000Samples) {
    ParameterX& d = param(Param::Detune);
    plugin->setParameter(Param::Detune, 1.0f);
    render(1);  // takes the change and glides one sample
    EXPECT_EQ(d.glideCountdown, kGlideSamples - 1);
    EXPECT_DOUBLE_EQ(d.current, 0.5 + 0.5 * kGlideFraction);
    // One sample is already done and one is left for the last check, so 2 fewer than kGlideSamples
    // run here.
    for (int i = 0; i < kGlideSamples - 2; ++i) plugin->glideStep();
    EXPECT_EQ(d.glideCountdown, 1);
    EXPECT_NE(d.current, 1.0);
    plugin->glideStep();
    EXPECT_EQ(d.glideCountdown, 0);
    // The comparison is exact, so no rounding from the 20000 small steps may remain in the final
    // value.
    EXPECT_EQ(d.current, 1.0);
}

TEST_F(ParameterBehaviour, NewChangeRestartsTheGlideFromWhereItIs) {
    ParameterX& d = param(Param::Detune);
    plugin->setParameter(Param::Detune, 1.0f);
    render(100);
    const double reached = d.current;
    plugin->setParameter(Param::Detune, 0.0f);
    render(1);
    // The countdown starts over in full, and the new step is measured from the value reached, so
    // the parameter jumps neither back to the old start nor ahead to the old target.
    EXPECT_EQ(d.glideCountdown, kGlideSamples - 1);
    EXPECT_DOUBLE_EQ(d.current, reached + (0.0 - reached) * kGlideFraction);
}

// A window that would leave 0..1 is shifted back inside, not shortened: width 0.5 around 0.9 would
// be 0.65..1.15 and becomes 0.5..1.0. The controller then sweeps it from end to end.
TEST_F(ParameterBehaviour, ControllerWindowIsCentredOnTheKnobInsideZeroToOne) {
    struct Case {
        float knob;
        int32_t depth;
        double width;
        int32_t controller;
        double effective;
    } cases[] = {
        {0.9f, 6, 0.5, 0, 0.5},     {0.9f, 6, 0.5, 127, 1.0},    // window 0.5..1.0
        {0.1f, 6, 0.5, 0, 0.0},     {0.1f, 6, 0.5, 127, 0.5},    // window 0..0.5
        {0.5f, 11, 0.2, 0, 0.4},    {0.5f, 11, 0.2, 127, 0.6},   // 20 %, centred
        {0.2f, 1, 1.0, 64, 64.0 / 127}, {0.95f, 2, 1.0, 64, 64.0 / 127},  // full width: knob ignored
    };
    for (const Case& c : cases) {
        plugin->setParameter(Param::Env1Attack, c.knob);
        followController(0, c.depth, c.width, c.controller);
        ParameterX& d = param(Param::Env1Attack);
        EXPECT_TRUE(d.followsController);
        EXPECT_NEAR(d.target, c.effective, 1e-6) << c.knob << " " << c.controller;
        settle(d);
        EXPECT_EQ(d.current, d.target);
        EXPECT_NEAR(d.shownTarget, c.effective, 1e-6);
        // The record keeps the knob value.
        EXPECT_FLOAT_EQ(static_cast<float>(plugin->currentRecord().envelope[0].attack.load()), c.knob);
    }
}

TEST_F(ParameterBehaviour, OnlyCompanionsOfTheMovedDepthFollow) {
    plugin->setParameter(Param::Env2DecayMidi, 2.0f / 15);   // Env 2 Decay MIDI: 100% MIDI Cont. 1
    followController(1, 6, 0.5, 100);      // Env 1 Decay on 50% Mod. Wheel
    EXPECT_TRUE(param(Param::Env1Decay).followsController);
    EXPECT_FALSE(param(Param::Env2Decay).followsController);  // its companion holds 100% MIDI Cont. 1
    plugin->controllerOffsets()[2] = 0.5;
    plugin->applyControllerWindows(1 << 2);
    EXPECT_TRUE(param(Param::Env2Decay).followsController);
}

TEST_F(ParameterBehaviour, MovingTheKnobStopsFollowing) {
    followController(2, 1, 1.0, 127);
    ASSERT_TRUE(param(Param::Env1Sustain).followsController);
    plugin->setParameter(Param::Env1Sustain, 0.3f);
    render(1);
    EXPECT_FALSE(param(Param::Env1Sustain).followsController);
    // The host's value is a float widened to double; 0.3f differs from 0.3 by about 1.2e-8, too
    // much for this comparison.
    EXPECT_DOUBLE_EQ(param(Param::Env1Sustain).target, static_cast<double>(0.3f));
}

TEST_F(ParameterBehaviour, CompanionToNoneLeavesMasterWhereItIs) {
    plugin->setParameter(Param::Env1Release, 0.5f);
    followController(3, 1, 1.0, 127);
    settle(param(Param::Env1Release));
    plugin->setParameter(Param::Env1ReleaseMidi, 0.0f);  // "None"
    render(1);
    EXPECT_TRUE(param(Param::Env1Release).followsController);
    // 1.0 is the top of the full-width window at controller 127: setting the companion to "None"
    // neither moves the target nor ends the following.
    EXPECT_EQ(param(Param::Env1Release).target, 1.0);
    // Until the controllers are released.
    plugin->releaseControllerWindows();
    EXPECT_FALSE(param(Param::Env1Release).followsController);
    EXPECT_DOUBLE_EQ(param(Param::Env1Release).target, 0.5);
    // No sample has been rendered since the release, so the glide back to the knob's 0.5 still has
    // all its steps before it.
    EXPECT_EQ(param(Param::Env1Release).glideCountdown, kGlideSamples);
}

TEST_F(ParameterBehaviour, EditorChangesReachTheRecordAndTheHost) {
    param(Param::Detune).setFromEditor(0.75);
    // No block is rendered in between: the editor's setters write the record and the descriptor at
    // once.
    EXPECT_EQ(plugin->currentRecord().detune, 0.75);
    EXPECT_EQ(param(Param::Detune).value, 0.75);
    EXPECT_TRUE(plugin->isProgramEdited());
    param(Param::MidiController2).setChoiceFromEditor(74);
    EXPECT_EQ(plugin->currentRecord().midiController[1], 74);
    EXPECT_EQ(param(Param::MidiController2).choice, 74);
}

TEST_F(ParameterBehaviour, HostValuesAreIgnoredWhileTheEditorHoldsTheParameter) {
    param(Param::Detune).acceptHostChanges = false;
    plugin->setParameter(Param::Detune, 0.9f);
    EXPECT_EQ(param(Param::Detune).value, 0.5);
    param(Param::Detune).acceptHostChanges = true;
}

}  // namespace
}  // namespace vortan::test
