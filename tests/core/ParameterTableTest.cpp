// The parameter table: names, kinds, orders and record bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/ParameterTable.h"
#include "core/ProgramRecord.h"

namespace vortan {
namespace {

// The tests below subscript kParameterTable with a parameter index or a master's index, so a row
// out of place would describe the wrong parameter.
TEST(ParameterTable, RowsAreInIndexOrderWithNamesThatFit) {
    size_t longest = 0, longestShort = 0;
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterRow& p = kParameterTable[i];
        EXPECT_EQ(p.index, i);
        longest = std::max(longest, std::strlen(p.longName));
        longestShort = std::max(longestShort, std::strlen(p.shortName));
    }
    // The lengths are pinned exactly and leave out the terminating zero, so a buffer for the
    // longest names needs 28 and 20 characters. A shorter longest name fails here just as a longer
    // one does.
    EXPECT_EQ(longest, 27u);
    EXPECT_EQ(longestShort, 19u);
}

TEST(ParameterTable, KindCountsAndCompanionsPointAtContinuousMasters) {
    int continuous = 0, companions = 0, choices = 0;
    // insert() reports a master already seen, so no two companions may share one. With 50
    // companions on 50 continuous rows, each continuous parameter then has exactly one, and the 44
    // choices bring the table to 144 rows.
    std::set<int> masters;
    for (const ParameterRow& p : kParameterTable) {
        switch (p.kind) {
            case ParameterKind::Continuous: ++continuous; break;
            case ParameterKind::Choice: ++choices; EXPECT_GT(p.maxChoice, 0) << p.index; break;
            case ParameterKind::Companion:
                ++companions;
                ASSERT_GE(p.master, 0);
                EXPECT_EQ(kParameterTable[p.master].kind, ParameterKind::Continuous) << p.index;
                EXPECT_TRUE(masters.insert(p.master).second) << "two companions for " << p.master;
                break;
        }
    }
    EXPECT_EQ(continuous, 50);
    EXPECT_EQ(companions, 50);
    EXPECT_EQ(choices, 44);
}

TEST(ParameterTable, OrdersArePermutationsAndSourcesComeBeforeAmounts) {
    for (const auto* order : {&kCreationOrder, &kApplyOrder}) {
        // The set drops duplicates: 144 distinct integers with 0 as the smallest and 143 as the
        // largest can only be 0 to 143, so no index is missing.
        std::set<int> seen(order->begin(), order->end());
        EXPECT_EQ(seen.size(), 144u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 143);
    }
    // Turns an index into its place in the apply order. An absent index would give the array's
    // size, but the permutation check above would have failed already.
    auto position = [](int index) {
        return std::find(kApplyOrder.begin(), kApplyOrder.end(), index) - kApplyOrder.begin();
    };
    for (const ParameterRow& p : kParameterTable) {
        if (p.field.member != FieldMember::Amount) continue;
        const int32_t source = slotSourceParameter(p.index);
        ASSERT_GE(source, 0) << p.index;
        EXPECT_LT(position(source), position(p.index)) << p.index;
    }
    // Many different orders would pass the checks above, so these entries pin a few places of the
    // actual ones.
    EXPECT_EQ(kCreationOrder[1], Param::Env1AttackMidi);
    EXPECT_EQ(kCreationOrder[128], Param::ChorusDepth);
    EXPECT_EQ(kApplyOrder[28], Param::Vortan1Pitch1Source);
}

TEST(ParameterTable, EachSlotAmountFindsTheSourceOfItsOwnSlot) {
    int amounts = 0;
    for (const ParameterRow& p : kParameterTable) {
        const int32_t source = slotSourceParameter(p.index);
        if (p.field.member != FieldMember::Amount) {
            EXPECT_EQ(source, -1) << p.index;
            continue;
        }
        ++amounts;
        ASSERT_GE(source, 0) << p.index;
        const ParameterRow& row = kParameterTable[source];
        EXPECT_EQ(row.field.member, FieldMember::Source) << p.index;
        // Unit and slot must both match: a source with the same slot number in another unit would
        // drive the wrong amount.
        EXPECT_EQ(row.field.unit, p.field.unit) << p.index;
        EXPECT_EQ(row.field.slot, p.field.slot) << p.index;
    }
    EXPECT_EQ(amounts, 32);
    EXPECT_EQ(slotSourceParameter(Param::Panner2), Param::Panner2Source);
    EXPECT_EQ(slotSourceParameter(-1), -1);
    EXPECT_EQ(slotSourceParameter(kParameterCount), -1);
}

TEST(ParameterTable, EveryIndexIsBoundToOneFieldOfItsType) {
    ProgramRecord record;
    // Addresses identify the fields whatever their type, so two indices bound to the same field of
    // the record show up as a failed insert.
    std::set<const void*> fields;
    for (const ParameterRow& p : kParameterTable) {
        Relaxed<double>* value = valueField(record, p.index);
        Relaxed<int32_t>* choice = choiceField(record, p.index);
        if (p.kind == ParameterKind::Continuous) {
            ASSERT_NE(value, nullptr) << p.index;
            EXPECT_EQ(choice, nullptr) << p.index;
            EXPECT_TRUE(fields.insert(value).second) << p.index;
        } else {
            ASSERT_NE(choice, nullptr) << p.index;
            EXPECT_EQ(value, nullptr) << p.index;
            EXPECT_TRUE(fields.insert(choice).second) << p.index;
        }
    }
    EXPECT_EQ(valueField(record, 144), nullptr);
    EXPECT_EQ(choiceField(record, -1), nullptr);
}

// The test before would still pass with two fields of one type swapped. These pairs fix the
// mapping itself, including the step from names counted from 1 to arrays counted from 0:
// MidiController4 is midiController[3].
TEST(ParameterTable, BindingsReachTheNamedFields) {
    ProgramRecord r;
    EXPECT_EQ(valueField(r, Param::Env1Attack), &r.envelope[0].attack);
    EXPECT_EQ(choiceField(r, Param::Env2ReleaseMidi), &r.envelope[1].releaseMidi);
    EXPECT_EQ(valueField(r, Param::Lfo2FadeIn), &r.lfo[1].fadeIn);
    EXPECT_EQ(choiceField(r, Param::Lfo2Mode), &r.lfo[1].mode);
    EXPECT_EQ(valueField(r, Param::Vortan1Pitch3), &r.vortanPitch[0].slot[2].amount);
    EXPECT_EQ(choiceField(r, Param::FormantPitch1Source), &r.formantPitch.slot[0].source);
    EXPECT_EQ(choiceField(r, Param::Vortan2Amplitude3Midi), &r.vortanAmplitude[1].slot[2].midiDepth);
    EXPECT_EQ(valueField(r, Param::Panner2), &r.panner.slot[1].amount);
    EXPECT_EQ(valueField(r, Param::VortanPhazorMix), &r.vortanPhazorMix);
    EXPECT_EQ(choiceField(r, Param::Transpose), &r.transpose);
    EXPECT_EQ(choiceField(r, Param::MidiController4), &r.midiController[3]);
}

}  // namespace
}  // namespace vortan
