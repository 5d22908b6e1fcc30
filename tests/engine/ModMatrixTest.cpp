// The compiled modulation settings compute exactly what the slot-by-slot
// evaluation computes, for every combination of rules, sources and depths.
#include <gtest/gtest.h>

#include <random>

#include "engine/ModMatrix.h"
#include "engine/ReferenceEvaluator.h"

namespace vortan {
namespace {

using test::evaluateDestination;

TEST(ModMatrix, CompiledEvaluationEqualsSlotBySlotEvaluation) {
    ModMatrix matrix;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Sources 0..7 and two out of range.
    const int sources[] = {0, 1, 2, 3, 4, 5, 6, 7, -3, 12};
    ModSourceValues values;
    for (int round = 0; round < 4000; ++round) {
        const int d = round % kVoiceDestinationCount;
        for (int s = 0; s < ModDestination::kSlotCount; ++s) {
            matrix.setSlotSource(d, s, static_cast<ModSource>(sources[random() % 10]));
            matrix.setSlotDepth(d, s, round % 7 == 0 ? 0.0 : unit(random));
        }
        values.setPitch(unit(random) + 0.6);
        values.setEnvelope1(unit(random));
        values.setEnvelope2(unit(random));
        values.setLfo1(unit(random));
        values.setLfo2(unit(random));
        values.setVelocity(unit(random));
        const double reference = evaluateDestination(matrix.destination(d), values);
        const double compiled = matrix.evaluate(d, values);
        ASSERT_EQ(compiled, reference) << "round " << round;  // bit for bit
    }
}

// Settings written between holdCompiles and compileHeld give the compiled
// form that compiling after each of them gives, groups included.
TEST(ModMatrix, HeldCompilesGiveWhatCompilingEachChangeGives) {
    ModMatrix each;
    ModMatrix held;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    ModSourceValues values;
    for (int round = 0; round < 200; ++round) {
        held.holdCompiles();
        // A few slots of a few destinations, some written twice.
        for (int write = 0; write < 12; ++write) {
            const int d = static_cast<int>(random() % kVoiceDestinationCount);
            const int s = static_cast<int>(random() % ModDestination::kSlotCount);
            const auto source = static_cast<ModSource>(random() % 8);
            const double depth = unit(random);
            each.setSlotSource(d, s, source);
            each.setSlotDepth(d, s, depth);
            held.setSlotSource(d, s, source);
            held.setSlotDepth(d, s, depth);
        }
        held.compileHeld();
        values.setPitch(unit(random) + 0.6);
        values.setEnvelope1(unit(random));
        values.setLfo1(unit(random));
        values.setVelocity(unit(random));
        ASSERT_EQ(held.pitchOnlyCount(), each.pitchOnlyCount()) << "round " << round;
        for (int i = 0; i < each.pitchOnlyCount(); ++i)
            ASSERT_EQ(held.pitchOnlyDestination(i), each.pitchOnlyDestination(i)) << "round " << round;
        for (int i = 0; i < each.varyingCount(); ++i)
            ASSERT_EQ(held.varyingDestination(i), each.varyingDestination(i)) << "round " << round;
        for (int d = 0; d < kVoiceDestinationCount; ++d)
            ASSERT_EQ(held.evaluate(d, values), each.evaluate(d, values)) << "round " << round << " destination " << d;
    }
}

// The voices keep values evaluated under a generation: it must change with
// every change of a setting, and may stay with a write that changes nothing.
TEST(ModMatrix, GenerationChangesWithEveryChangedSetting) {
    struct Case {
        const char* what;
        ModSource source;
        double depth;
        bool changes;
    };
    // Each case writes slot 1 of destination 2, after the one before it.
    const Case cases[] = {
        {"a source", ModSource::Lfo1, ModSlot::kInitialDepth, true},
        {"the same source and depth", ModSource::Lfo1, ModSlot::kInitialDepth, false},
        {"a depth", ModSource::Lfo1, 0.0, true},
        {"-0.0 after 0.0", ModSource::Lfo1, -0.0, true},
        {"back to Unused", ModSource::Unused, -0.0, true},
    };
    ModMatrix matrix;
    for (const Case& c : cases) {
        const uint32_t before = matrix.generation(2);
        matrix.setSlotSource(2, 1, c.source);
        matrix.setSlotDepth(2, 1, c.depth);
        EXPECT_EQ(matrix.generation(2) != before, c.changes) << c.what;
    }
    // Held: the generation moves at compileHeld, and only for a change.
    uint32_t before = matrix.generation(2);
    matrix.holdCompiles();
    matrix.setSlotDepth(2, 1, 0.25);
    EXPECT_EQ(matrix.generation(2), before);
    matrix.compileHeld();
    EXPECT_NE(matrix.generation(2), before);
    before = matrix.generation();
    matrix.holdCompiles();
    matrix.setSlotDepth(2, 1, 0.25);
    matrix.compileHeld();
    EXPECT_EQ(matrix.generation(), before);
}

TEST(ModMatrix, StartsWithEveryDestinationAtZero) {
    const ModMatrix matrix;
    ModSourceValues values;
    values.setEnvelope1(0.7);
    for (int d = 0; d < kVoiceDestinationCount; ++d) EXPECT_EQ(matrix.evaluate(d, values), 0.0) << d;
}

}  // namespace
}  // namespace vortan
