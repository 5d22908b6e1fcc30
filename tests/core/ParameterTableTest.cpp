// The parameter table: names, kinds, orders and record bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/ParameterTable.h"
#include "core/ProgramRecord.h"

namespace vortan {
namespace {

TEST(ParameterTable, RowsAreInIndexOrderWithNamesThatFit) {
    size_t longest = 0, longestShort = 0;
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterSpec& p = kParameterTable[i];
        EXPECT_EQ(p.index, i);
        longest = std::max(longest, std::strlen(p.longName));
        longestShort = std::max(longestShort, std::strlen(p.shortName));
    }
    EXPECT_EQ(longest, 27u);
    EXPECT_EQ(longestShort, 19u);
}

TEST(ParameterTable, KindCountsAndCompanionsPointAtContinuousMasters) {
    int continuous = 0, companions = 0, choices = 0;
    std::set<int> masters;
    for (const ParameterSpec& p : kParameterTable) {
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
        std::set<int> seen(order->begin(), order->end());
        EXPECT_EQ(seen.size(), 144u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 143);
    }
    auto position = [](int index) {
        return std::find(kApplyOrder.begin(), kApplyOrder.end(), index) - kApplyOrder.begin();
    };
    for (const ParameterSpec& p : kParameterTable) {
        if (p.field.member != FieldMember::Amount) continue;
        EXPECT_EQ(kParameterTable[p.index + 2].field.member, FieldMember::Source);
        EXPECT_LT(position(p.index + 2), position(p.index)) << p.index;
    }
    EXPECT_EQ(kCreationOrder[1], 4);
    EXPECT_EQ(kCreationOrder[128], 132);
    EXPECT_EQ(kApplyOrder[28], 30);
}

TEST(ParameterTable, EveryIndexIsBoundToOneFieldOfItsType) {
    ProgramRecord record;
    std::set<const void*> fields;
    for (const ParameterSpec& p : kParameterTable) {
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

TEST(ParameterTable, BindingsReachTheNamedFields) {
    ProgramRecord r;
    EXPECT_EQ(valueField(r, 0), &r.envelope[0].attack);
    EXPECT_EQ(choiceField(r, 15), &r.envelope[1].releaseMidi);
    EXPECT_EQ(valueField(r, 23), &r.lfo[1].fadeIn);
    EXPECT_EQ(choiceField(r, 27), &r.lfo[1].mode);
    EXPECT_EQ(valueField(r, 34), &r.vortanPitch[0].slot[2].amount);
    EXPECT_EQ(choiceField(r, 57), &r.formantPitch.slot[0].source);
    EXPECT_EQ(choiceField(r, 98), &r.vortanAmplitude[1].slot[2].midiDepth);
    EXPECT_EQ(valueField(r, 121), &r.panner.slot[1].amount);
    EXPECT_EQ(valueField(r, 130), &r.vortanPhazorMix);
    EXPECT_EQ(choiceField(r, 136), &r.transpose);
    EXPECT_EQ(choiceField(r, 143), &r.midiController[3]);
}

}  // namespace
}  // namespace vortan
