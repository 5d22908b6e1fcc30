// Normalisation, glides and controller windows of the parameter descriptors.
#include <gtest/gtest.h>

#include "core/PluginFixture.h"

namespace vortan::test {
namespace {

class ParameterBehaviour : public PluginObjectTest {
protected:
    void SetUp() override { passResetBlock(); }

    // Gives continuous parameter `index` the companion depth, takes the change
    // on the audio side, then moves that depth's controller to `c` (0..127).
    void followController(int32_t index, int32_t depth, double width, int32_t c) {
        ParameterX& companion = *companionOf(index);
        plugin->setParameter(companion.index, static_cast<float>(depth) / 15.0f);
        render(1);
        plugin->controllerOffsets()[depth] = c * width / 127;
        plugin->applyControllerWindows(1 << depth);
    }
    ParameterX* companionOf(int32_t index) {
        for (ParameterX* d = plugin->firstParameter(); d != nullptr; d = d->next)
            if (d->master == &param(index)) return d;
        return nullptr;
    }
    void settle(ParameterX& d) {
        while (d.glideCountdown != 0) plugin->glideStep();
    }
};

TEST_F(ParameterBehaviour, ChoiceNormalisationTruncatesAndReadsBack) {
    struct Case {
        int32_t index;
        float x;
        int32_t choice;
    } cases[] = {
        {20, 1.0f, 4}, {20, 0.79f, 3}, {20, 0.0f, 0}, {136, 0.5f, 24}, {136, 1.0f, 48},
        {4, 1.0f, 15}, {4, 0.0625f, 0}, {139, 1.0f, 20}, {140, 74.0f / 127, 74},
    };
    for (const Case& c : cases) {
        param(c.index).setNormalized(c.x);
        EXPECT_EQ(param(c.index).choice, c.choice) << c.index << " " << c.x;
    }
}

TEST_F(ParameterBehaviour, GlideEndsExactlyOnTargetAfter20000Samples) {
    ParameterX& d = param(126);
    plugin->setParameter(126, 1.0f);
    render(1);  // takes the change and glides one sample
    EXPECT_EQ(d.glideCountdown, kGlideSamples - 1);
    EXPECT_DOUBLE_EQ(d.current, 0.5 + 0.5 * kGlideFraction);
    for (int i = 0; i < kGlideSamples - 2; ++i) plugin->glideStep();
    EXPECT_EQ(d.glideCountdown, 1);
    EXPECT_NE(d.current, 1.0);
    plugin->glideStep();
    EXPECT_EQ(d.glideCountdown, 0);
    EXPECT_EQ(d.current, 1.0);
}

TEST_F(ParameterBehaviour, NewChangeRestartsTheGlideFromWhereItIs) {
    ParameterX& d = param(126);
    plugin->setParameter(126, 1.0f);
    render(100);
    const double reached = d.current;
    plugin->setParameter(126, 0.0f);
    render(1);
    EXPECT_EQ(d.glideCountdown, kGlideSamples - 1);
    EXPECT_DOUBLE_EQ(d.current, reached + (0.0 - reached) * kGlideFraction);
}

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
        plugin->setParameter(0, c.knob);
        followController(0, c.depth, c.width, c.controller);
        ParameterX& d = param(0);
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
    plugin->setParameter(13, 2.0f / 15);   // Env 2 Decay MIDI: 100% MIDI Cont. 1
    followController(1, 6, 0.5, 100);      // Env 1 Decay on 50% Mod. Wheel
    EXPECT_TRUE(param(1).followsController);
    EXPECT_FALSE(param(9).followsController);  // its companion holds 100% MIDI Cont. 1
    plugin->controllerOffsets()[2] = 0.5;
    plugin->applyControllerWindows(1 << 2);
    EXPECT_TRUE(param(9).followsController);
}

TEST_F(ParameterBehaviour, MovingTheKnobStopsFollowing) {
    followController(2, 1, 1.0, 127);
    ASSERT_TRUE(param(2).followsController);
    plugin->setParameter(2, 0.3f);
    render(1);
    EXPECT_FALSE(param(2).followsController);
    EXPECT_DOUBLE_EQ(param(2).target, static_cast<double>(0.3f));
}

TEST_F(ParameterBehaviour, CompanionToNoneLeavesMasterWhereItIs) {
    plugin->setParameter(3, 0.5f);
    followController(3, 1, 1.0, 127);
    settle(param(3));
    plugin->setParameter(7, 0.0f);  // "None"
    render(1);
    EXPECT_TRUE(param(3).followsController);
    EXPECT_EQ(param(3).target, 1.0);
    // Until the controllers are released.
    plugin->releaseControllerWindows();
    EXPECT_FALSE(param(3).followsController);
    EXPECT_DOUBLE_EQ(param(3).target, 0.5);
    EXPECT_EQ(param(3).glideCountdown, kGlideSamples);
}

TEST_F(ParameterBehaviour, EditorChangesReachTheRecordAndTheHost) {
    param(126).setFromEditor(0.75);
    EXPECT_EQ(plugin->currentRecord().detune, 0.75);
    EXPECT_EQ(param(126).value, 0.75);
    EXPECT_TRUE(plugin->isProgramEdited());
    param(141).setChoiceFromEditor(74);
    EXPECT_EQ(plugin->currentRecord().midiController[1], 74);
    EXPECT_EQ(param(141).choice, 74);
}

TEST_F(ParameterBehaviour, HostValuesAreIgnoredWhileTheEditorHoldsTheParameter) {
    param(126).acceptHostChanges = false;
    plugin->setParameter(126, 0.9f);
    EXPECT_EQ(param(126).value, 0.5);
    param(126).acceptHostChanges = true;
}

}  // namespace
}  // namespace vortan::test
