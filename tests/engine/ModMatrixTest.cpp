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

TEST(ModMatrix, StartsWithEveryDestinationAtZero) {
    const ModMatrix matrix;
    ModSourceValues values;
    values.setEnvelope1(0.7);
    for (int d = 0; d < kVoiceDestinationCount; ++d) EXPECT_EQ(matrix.evaluate(d, values), 0.0) << d;
}

}  // namespace
}  // namespace vortan
