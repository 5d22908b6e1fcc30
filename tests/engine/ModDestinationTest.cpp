// Tests of modulation routing: combine rules, source wiring, evaluation of a
// destination's three slots and protection against damaged source numbers.
#include "engine/ModDestination.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/ReferenceEvaluator.h"

namespace vortan {
namespace {

using test::evaluateDestination;

// Sources add up for these kinds and multiply for the kinds in kAmplitudeKinds. The rule test
// loops over both lists, so a new kind must join one of them or its rules go unchecked.
constexpr ModDestinationKind kAdditiveKinds[] = {
    ModDestinationKind::VortanPitch, ModDestinationKind::VortanSpectrum, ModDestinationKind::FormantPitch,
    ModDestinationKind::PhazorPitch, ModDestinationKind::PhazorFeedback, ModDestinationKind::Panner,
};
constexpr ModDestinationKind kAmplitudeKinds[] = {
    ModDestinationKind::VortanAmplitude, ModDestinationKind::FormantAmplitude,
};

// Distinct values per source so that a wrong mapping shows.
ModSourceValues sampleSources() {
    // Pitch is the key number times 0.01, so 0.69 stands for key 69. One LFO is negative so that a
    // lost sign shows in the results.
    ModSourceValues s;
    s.setPitch(0.69);
    s.setEnvelope1(0.3);
    s.setEnvelope2(0.45);
    s.setLfo1(-0.25);
    s.setLfo2(0.75);
    s.setVelocity(0.9);
    return s;
}

// The source is a plain int, cast in route(), so that cases can also list numbers outside the
// ModSource range.
struct SlotSetting {
    int source;
    double depth;
};

// Sets all three slots; slots not listed are set to "Unused" as a program
// application would.
void route(ModDestination& d, std::initializer_list<SlotSetting> settings) {
    // At most kSlotCount settings may be passed, because n indexes the slots without a check.
    int n = 0;
    for (const SlotSetting& s : settings) {
        d.slot(n).setSource(static_cast<ModSource>(s.source));
        d.slot(n).setDepth(s.depth);
        ++n;
    }
    // Setting Unused explicitly matters: it turns the Inactive rule of a fresh amplitude slot into
    // Unity. The slot's depth stays as it was.
    for (; n < ModDestination::kSlotCount; ++n) d.slot(n).setSource(ModSource::Unused);
}

// These must equal the ModSource values, since route() casts them straight to that type.
constexpr int kUnused = 0, kBase = 1, kPitch = 2, kEnv1 = 3, kEnv2 = 4, kLfo1 = 5, kLfo2 = 6, kVelocity = 7;

TEST(ModCombineTest, RuleForEveryKindAndSource) {
    using C = ModCombine;
    // Both tables are indexed by source number, from Unused at 0 to velocity at 7. Unused is the
    // entry to watch: it contributes nothing to a sum, but is a factor of 1 in a product.
    const C additive[kModSourceCount] = {C::Inactive, C::Add, C::Add, C::Add, C::Add, C::Add, C::Add, C::Add};
    const C amplitude[kModSourceCount] = {C::Unity,    C::Multiply,     C::Multiply,     C::Multiply,
                                          C::Multiply, C::CentredScale, C::CentredScale, C::OffsetScale};
    for (int s = 0; s < kModSourceCount; ++s) {
        const auto source = static_cast<ModSource>(s);
        for (ModDestinationKind k : kAdditiveKinds) EXPECT_EQ(combineFor(k, source), additive[s]) << s;
        for (ModDestinationKind k : kAmplitudeKinds) EXPECT_EQ(combineFor(k, source), amplitude[s]) << s;
        // 0 and 6 are gaps in the kind numbering, 10 and -1 lie outside it. An invalid kind gives
        // None even for valid sources, Unused included.
        for (int badKind : {0, 6, 10, -1})
            EXPECT_EQ(combineFor(static_cast<ModDestinationKind>(badKind), source), C::None) << badKind;
    }
    for (int badSource : {-1, 8, 99, 1 << 20}) {
        for (ModDestinationKind k : kAdditiveKinds)
            EXPECT_EQ(combineFor(k, static_cast<ModSource>(badSource)), C::None) << badSource;
        for (ModDestinationKind k : kAmplitudeKinds)
            EXPECT_EQ(combineFor(k, static_cast<ModSource>(badSource)), C::None) << badSource;
    }
}

TEST(ModSlotTest, InitialStateIsUnusedInactiveHalfDepth) {
    ModDestination d(ModDestinationKind::VortanAmplitude, 1);
    for (int n = 0; n < ModDestination::kSlotCount; ++n) {
        const ModSlot& s = d.slot(n);
        EXPECT_EQ(s.source(), ModSource::Unused);
        EXPECT_EQ(s.combine(), ModCombine::Inactive);
        EXPECT_EQ(s.depth(), 0.5);
        EXPECT_EQ(s.depthMagnitude(), 0.5);
        EXPECT_EQ(s.kind(), ModDestinationKind::VortanAmplitude);
        EXPECT_EQ(s.oscillatorIndex(), 1);
        EXPECT_EQ(s.slotNumber(), n);
    }
    EXPECT_EQ(evaluateDestination(d, sampleSources()), 0.0);
    // A fresh first slot is Inactive, not Unity: it gives 0, so a later
    // multiplying slot gives 0 until the first slot is set.
    d.slot(1).setSource(ModSource::Base);
    EXPECT_EQ(evaluateDestination(d, sampleSources()), 0.0);
    // The source already reads Unused here, yet the call changes the rule from Inactive to Unity.
    // A setter that returned early on an equal value would break this. The result is then 1 * (0.5
    // * 1), as Base is the constant 1 and slot 1 still has its initial depth of 0.5.
    d.slot(0).setSource(ModSource::Unused);
    EXPECT_DOUBLE_EQ(evaluateDestination(d, sampleSources()), 0.5);
}

TEST(ModSlotTest, SourceAndDepthSetters) {
    ModDestination d(ModDestinationKind::FormantAmplitude, 0);
    ModSlot& s = d.slot(2);
    s.setSource(ModSource::Lfo2);
    EXPECT_EQ(s.source(), ModSource::Lfo2);
    EXPECT_EQ(s.combine(), ModCombine::CentredScale);
    s.setSource(ModSource::Unused);
    EXPECT_EQ(s.combine(), ModCombine::Unity);
    // An unknown number is kept as given and only the rule becomes None, so source() still returns
    // 42.
    s.setSource(static_cast<ModSource>(42));
    EXPECT_EQ(static_cast<int>(s.source()), 42);
    EXPECT_EQ(s.combine(), ModCombine::None);
    s.setDepth(-0.7);
    EXPECT_EQ(s.depth(), -0.7);
    EXPECT_EQ(s.depthMagnitude(), 0.7);
}

TEST(ModSlotTest, SourceIndexReadsOwnValueOrTheConstant) {
    ModDestination d(ModDestinationKind::VortanPitch, 0);
    ModSlot& s = d.slot(0);
    // Index 0 holds the constant, shared by Unused, Base and every out-of-range number. 258 is 256
    // + 2, so it would wrongly read pitch at index 2 if the number were cut to a byte before the
    // range check.
    const struct Case {
        int source;
        int index;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 0}, {-1, 0}, {42, 0}, {258, 0}};
    for (const Case& c : cases) {
        s.setSource(static_cast<ModSource>(c.source));
        EXPECT_EQ(s.sourceIndex(), c.index) << c.source;
    }
}

TEST(ModSourceTest, EachSourceReadsItsValue) {
    const ModSourceValues sources = sampleSources();
    struct Case {
        int source;
        double expected;  // first slot, depth +1, additive destination
    } cases[] = {
        {kUnused, 0.0},  // Inactive
        {kBase, 1.0},   {kPitch, 0.69}, {kEnv1, 0.3}, {kEnv2, 0.45},
        {kLfo1, -0.25}, {kLfo2, 0.75},  {kVelocity, 0.9},
    };
    for (const Case& c : cases) {
        // With depth 1 in the first slot of an additive destination, the result is the bare source
        // value, so a swapped mapping shows directly.
        ModDestination d(ModDestinationKind::PhazorFeedback, 0);
        route(d, {{c.source, 1.0}});
        EXPECT_DOUBLE_EQ(evaluateDestination(d, sources), c.expected) << c.source;
    }
}

struct EvalCase {
    const char* what;
    ModDestinationKind kind;
    SlotSetting slots[3];
    double expected;
};

// Each case gets a fresh destination, so no rule or depth carries over. The tolerance covers
// rounding, as the expected formulas may group their terms differently from the evaluation.
void expectCases(const EvalCase* begin, const EvalCase* end, const ModSourceValues& sources) {
    for (const EvalCase* c = begin; c != end; ++c) {
        ModDestination d(c->kind, 0);
        route(d, {c->slots[0], c->slots[1], c->slots[2]});
        EXPECT_NEAR(evaluateDestination(d, sources), c->expected, 1e-12) << c->what;
    }
}

TEST(EvaluateDestinationTest, CombineRules) {
    const ModSourceValues s = sampleSources();  // env1 0.3, env2 0.45, lfo1 -0.25, lfo2 0.75, vel 0.9
    using K = ModDestinationKind;
    // For source v and depth d, velocity scales by d * v + 1 - |d| and an LFO by 1 - |d| / 2 + d *
    // v / 2. Velocity 0.9 at depth 0.5 gives 0.95, and at -0.5 gives 0.05. LFO 1 at -0.25 with
    // depth -0.4 gives 1 - 0.2 + 0.05 = 0.85. At depth 0 both factors are 1, and such a slot still
    // counts as in use, so the result is 1 and not 0.
    const EvalCase cases[] = {
        {"pitch follows key at +100%", K::VortanPitch, {{kPitch, 1.0}, {kUnused, 0.0}, {kUnused, 0.0}}, 0.69},
        {"fixed pitch from Base at +60%", K::VortanPitch, {{kBase, 2 * 0.8 - 1}, {kUnused, 0}, {kUnused, 0}}, 0.6},
        {"additive slots sum", K::VortanSpectrum, {{kPitch, 1.0}, {kEnv2, 0.5}, {kLfo1, 0.2}}, 0.69 + 0.225 - 0.05},
        {"depth -100% subtracts", K::PhazorPitch, {{kBase, 0.5}, {kPitch, -1.0}, {kUnused, 0}}, 0.5 - 0.69},
        {"unused first, additive later", K::Panner, {{kUnused, 0.3}, {kLfo2, 1.0}, {kUnused, 0}}, 0.75},
        {"envelope times velocity", K::VortanAmplitude, {{kEnv1, 1.0}, {kVelocity, 0.5}, {kUnused, 0}},
         0.3 * (0.5 * 0.9 + 0.5)},
        {"unused first is factor 1", K::VortanAmplitude, {{kUnused, 0.5}, {kBase, 2 * 0.9 - 1}, {kUnused, 0}}, 0.8},
        {"multiply chain", K::FormantAmplitude, {{kBase, 0.5}, {kEnv1, 1.0}, {kEnv2, -1.0}}, 0.5 * 0.3 * -0.45},
        {"velocity as first slot", K::VortanAmplitude, {{kVelocity, 0.5}, {kUnused, 0}, {kUnused, 0}},
         0.45 + 1 - 0.5},
        {"negative velocity depth", K::VortanAmplitude, {{kUnused, 0}, {kVelocity, -0.5}, {kUnused, 0}},
         -0.45 + 1 - 0.5},
        {"negative velocity depth first", K::FormantAmplitude, {{kVelocity, -0.5}, {kUnused, 0}, {kUnused, 0}},
         -0.45 + 1 - 0.5},
        {"LFO as first slot", K::FormantAmplitude, {{kLfo1, -0.4}, {kUnused, 0}, {kUnused, 0}},
         1 - 0.2 + (-0.4 * -0.25) / 2},
        {"negative LFO depth", K::VortanAmplitude, {{kBase, 1.0}, {kLfo2, -0.4}, {kUnused, 0}},
         1 - 0.2 + (-0.4 * 0.75) / 2},
        {"depth 0 still counts", K::VortanAmplitude, {{kUnused, 0}, {kVelocity, 0.0}, {kUnused, 0}}, 1.0},
        {"zero product counts", K::VortanAmplitude, {{kBase, 0.0}, {kUnused, 0}, {kUnused, 0}}, 0.0},
    };
    expectCases(std::begin(cases), std::end(cases), s);
}

TEST(EvaluateDestinationTest, KeyPitchScaledBy100IsTheKey) {
    // The render loop multiplies pitch destinations by 100.
    for (int key : {0, 29, 58, 60, 69, 127}) {
        ModSourceValues s;
        s.setPitch(key * 0.01);
        ModDestination d(ModDestinationKind::VortanPitch, 0);
        route(d, {{kPitch, 1.0}});
        // key * 0.01 is not exact in binary, hence a tolerance instead of equality.
        EXPECT_NEAR(100 * evaluateDestination(d, s), key, 1e-9) << key;
    }
}

TEST(EvaluateDestinationTest, LfoAt40PercentSwingsAmplitudeBetween06And1) {
    struct Case {
        double lfo, gain;
    } cases[] = {{-1.0, 0.6}, {0.0, 0.8}, {1.0, 1.0}};
    // The gain is 1 - 0.2 + 0.4 * lfo / 2, so -1 gives 0.6, 0 gives 0.8 and 1 gives 1.0. The LFO
    // only lowers the level, and never lifts it above full.
    for (const Case& c : cases) {
        ModSourceValues s;
        s.setLfo1(c.lfo);
        ModDestination d(ModDestinationKind::VortanAmplitude, 0);
        route(d, {{kLfo1, 0.4}});
        EXPECT_NEAR(evaluateDestination(d, s), c.gain, 1e-12) << c.lfo;
    }
}

TEST(EvaluateDestinationTest, AllUnusedGivesZeroEverywhere) {
    const ModSourceValues s = sampleSources();
    for (const ModDestinationPlace& place : kVoiceDestinationLayout) {
        ModDestination d(place.kind, place.oscillatorIndex);
        // For the amplitude kinds all three slots are now Unity, whose plain product would be 1.
        // The evaluation must notice that no slot is in use and return 0 instead.
        route(d, {});
        EXPECT_EQ(evaluateDestination(d, s), 0.0) << static_cast<int>(place.kind);
    }
}

TEST(EvaluateDestinationTest, OutOfRangeSourceHasNoEffectAndDoesNotCount) {
    const ModSourceValues s = sampleSources();
    using K = ModDestinationKind;
    // A bad first slot starts from 0, unlike Unused, which starts an amplitude from 1: 0 times
    // Base at 0.8 stays 0. A bad later slot leaves the running value alone: 0.45 passes through,
    // then velocity at depth 1 scales it by 0.9 to 0.405.
    const EvalCase cases[] = {
        {"bad first slot alone", K::VortanPitch, {{-1, 1.0}, {kUnused, 0}, {kUnused, 0}}, 0.0},
        {"bad first slot, additive later", K::VortanPitch, {{8, 1.0}, {kEnv1, 1.0}, {kUnused, 0}}, 0.3},
        {"bad first slot is 0 for amplitude", K::VortanAmplitude, {{99, 1.0}, {kBase, 0.8}, {kUnused, 0}}, 0.0},
        {"bad later slot passes x", K::VortanAmplitude, {{kEnv2, 1.0}, {1 << 30, 1.0}, {kVelocity, 1.0}},
         0.45 * 0.9},
        {"bad sources only", K::FormantAmplitude, {{-7, 1.0}, {100, 1.0}, {1000000, 1.0}}, 0.0},
    };
    expectCases(std::begin(cases), std::end(cases), s);
}

TEST(VoiceDestinationIndexTest, FindsDestinationInVoiceOrder) {
    using K = ModDestinationKind;
    // Kinds 1 to 3 have one place per oscillator, at 2 * (kind - 1) + oscillator, so kind 3 on
    // oscillator 1 is 5. The other kinds ignore the oscillator. An unknown kind falls back to kind
    // 1 but keeps a valid oscillator index, so 6 on oscillator 1 gives 1.
    struct Case {
        int kind, oscillator, index;
    } cases[] = {
        {1, 0, 0}, {1, 1, 1}, {2, 0, 2}, {2, 1, 3}, {3, 0, 4},  {3, 1, 5},  {4, 0, 6}, {5, 0, 7},
        {7, 0, 8}, {8, 0, 9}, {9, 0, 10},
        {4, 1, 6},   // one formant destination whatever the oscillator index
        {9, 1, 10},
        {6, 0, 0},  {6, 1, 1}, {0, 1, 1}, {42, 0, 0}, {-3, 1, 1},  // no such kind: Vortan Pitch
        {3, 2, 4},  {2, -1, 2},                                    // odd oscillator index: oscillator 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceDestinationIndex(static_cast<K>(c.kind), c.oscillator), c.index)
            << c.kind << " " << c.oscillator;
    // The layout table and the index function must be changed together. This round trip also fails
    // if a place is listed twice, as both entries would map to one index.
    for (int i = 0; i < kVoiceDestinationCount; ++i) {
        const ModDestinationPlace& p = kVoiceDestinationLayout[i];
        EXPECT_EQ(voiceDestinationIndex(p.kind, p.oscillatorIndex), i);
    }
}

}  // namespace
}  // namespace vortan
