// Tests of the parameter-law arithmetic and the value texts: exact texts per
// family, engine quantities, out-of-range safety and locale independence.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "core/DisplayText.h"
#include "core/LawMath.h"

namespace vortan {
namespace {

// Sample rate behind most per-sample figures in these tests. One sample lasts about 22.7 us at
// this rate, and half a second is 22050 samples, the deepest chorus depth checked further down.
constexpr double kFs = 44100;
// These two indexes must agree with the order sourceText uses, where 0 reads "Unused" and 1 reads
// "Base". If that order changes, the amountText cases change meaning with it.
constexpr int32_t kSourceUnused = 0;
constexpr int32_t kSourceBase = 1;

TEST(LawConstants, HaveTheirSinglePrecisionRoundings) {
    EXPECT_EQ(kTimeBase, 0.009999999776482582);
    EXPECT_EQ(kTimeSpan, 6.907755374908447);
    // Slope and knee follow from the base and the span. The line through the origin that touches
    // base * exp(span * x) does so at x = 1 / span, about 0.1448, with slope base * span * e,
    // about 0.1878. EXPECT_DOUBLE_EQ leaves four units in the last place for rounding.
    EXPECT_DOUBLE_EQ(kAttackSlope, 0.18777225491350225);
    EXPECT_DOUBLE_EQ(kAttackKnee, 0.14476482529077017);
    EXPECT_EQ(kOscillatorRestartTime, 0.019999999552965164);
}

TEST(LawMath, TimeLawsRunOverAFactorOfAThousand) {
    EXPECT_EQ(exponentialTime(0), kTimeBase);
    // Only the start of the range is exact. The rounded span and base put the end slightly off 10
    // s, by less than a microsecond, hence the tolerance.
    EXPECT_NEAR(exponentialTime(1), 10.0, 1e-6);
    // The LFO period is the same law run backwards: 10 s at 0 falling to the time base at 1, so a
    // higher setting means a faster LFO.
    EXPECT_NEAR(lfoPeriod(0), 10.0, 1e-6);
    EXPECT_EQ(lfoPeriod(1), kTimeBase);
    // The attack's straight part is the tangent: it meets T(x) at the knee.
    EXPECT_NEAR(attackTime(kAttackKnee - 1e-12), exponentialTime(kAttackKnee), 1e-12);
    // At the knee the exponent span * x is 1, so both branches give base * e, about 27.2 ms. A
    // change to the slope or the knee alone would open a step in the attack time at this point.
    EXPECT_NEAR(attackTime(kAttackKnee), kTimeBase * std::exp(1.0), 1e-12);
    // Unlike exponentialTime, which starts at 10 ms, the straight part passes through the origin,
    // so an attack can be truly zero.
    EXPECT_EQ(attackTime(0), 0.0);
}

// A step of 1 completes the attack in a single sample. Times under 20 us take this path, which
// also keeps the division 1 / (time * rate) away from zero and from the negative times that a
// negative x would give.
TEST(LawMath, AttackStepIsInstantForTheShortestAttacks) {
    struct Case {
        double x;
        // Expected increment per sample. For x = 0.0002 the time is about 37.6 us, or 1.66 samples
        // at 44100 Hz, so the step is about 0.6. From 0.5 on, x lies above the knee and the
        // exponential law applies.
        double step;
    } cases[] = {
        {0.0, 1.0},
        {0.0001, 1.0},                                  // 18.8 us, below 20 us
        {-1.0, 1.0},                                    // out of range stays instant
        {0.0002, 1 / (kAttackSlope * 0.0002 * kFs)},
        {0.5, 1 / (exponentialTime(0.5) * kFs)},
        {1.0, 1 / (exponentialTime(1.0) * kFs)},
    };
    for (const Case& c : cases) {
        // The comparison is exact, so the expected values above multiply in the order time * rate
        // before dividing. Regrouping the arithmetic in attackStep can change the last bit and
        // fail here.
        EXPECT_EQ(attackStep(c.x, kFs), c.step) << "x = " << c.x;
    }
}

TEST(LawMath, Envelope1RestartsBelowTwentyMilliseconds) {
    // Dividing by the slope is valid only because the result lies below the knee at 0.1448, where
    // attack time is slope * x. On the exponential part the inverse would need a logarithm.
    const double threshold = kOscillatorRestartTime / kAttackSlope;  // about 0.1065
    EXPECT_NEAR(threshold, 0.1065, 0.0001);
    struct Case {
        double x;
        bool restarts;
    } cases[] = {
        {0.0, true}, {0.1, true}, {threshold - 1e-9, true}, {threshold + 1e-9, false}, {0.2, false}, {1.0, false},
    };
    // The two cases 1e-9 either side of the threshold pin the switch itself; equality at the
    // threshold is left untested because rounding could decide it either way.
    for (const Case& c : cases) {
        EXPECT_EQ(envelope1Restarts(c.x), c.restarts) << "x = " << c.x;
    }
}

TEST(LawMath, RatesAndCoefficientsUseTheSampleRate) {
    // Coefficients are the reciprocal of the time in samples: at x = 0 this is 1 / (0.01 * 44100),
    // about 0.00227 per sample.
    EXPECT_EQ(decayCoefficient(0, kFs), 1 / (kTimeBase * kFs));
    // Release shares the decay law, so the two must stay equal at the same setting and sample
    // rate.
    EXPECT_EQ(releaseCoefficient(0.7, 48000), decayCoefficient(0.7, 48000));
    EXPECT_EQ(fadeStep(0.3, kFs), 1 / (exponentialTime(0.3) * kFs));
    // Halfway along the range the period is 10 / sqrt(1000), about 0.316 s, which is 3.162 Hz.
    EXPECT_NEAR(1 / lfoPeriod(0.5), 3.162, 0.0005);
    // The phase step counts cycles per sample. Multiplying it by the sample rate must give the
    // same 3.162 Hz at 44100 and at 96000, or the LFO would change speed with the host's rate.
    EXPECT_NEAR(lfoPhaseStep(0.5, kFs) * kFs, 3.162, 0.0005);
    EXPECT_NEAR(lfoPhaseStep(0.5, 96000) * 96000, 3.162, 0.0005);
}

// Zero is a special case and not the limit of the law. The smallest positive setting already
// glides with a 10 ms time, about 0.00113 per sample, while exactly 0 jumps to a rate of 128.
TEST(LawMath, PortamentoAtZeroTurnsGlidingOff) {
    EXPECT_EQ(portamentoGlideRate(0, kFs), kGlideRateOff);
    EXPECT_EQ(portamentoGlideRate(0, kFs), 128);
    EXPECT_EQ(portamentoGlideRate(1e-9, kFs), 0.5 / (exponentialTime(1e-9) * kFs));
    EXPECT_NEAR(portamentoGlideRate(1, kFs), 0.5 / (10 * kFs), 1e-12);
}

TEST(LawMath, ChorusDepthCentreAndSpeed) {
    // Depths are in samples: 0.5 s at setting 1 and 0.1 ms at setting 0, which is 22050 and 4.41
    // samples at 44100 Hz.
    const double deepest = chorusDepthSamples(1, kFs);
    EXPECT_NEAR(deepest, 22050, 1e-6);
    // The centre is the depth plus half the depth, with that half capped at 440 samples. Here the
    // cap applies, 22050 + 440; the shallowest depth stays under it, 4.41 * 1.5 = 6.615.
    EXPECT_NEAR(chorusCentre(deepest), 22490, 1e-6);
    const double shallowest = chorusDepthSamples(0, kFs);
    EXPECT_NEAR(shallowest, 4.41, 1e-9);
    EXPECT_NEAR(chorusCentre(shallowest), 6.615, 1e-9);
    // The centre switches from 1.5 x depth to depth + 440 where half the depth is 440.
    EXPECT_EQ(chorusCentre(880), 1320);
    // Past the switch the cap decides: 1.5 * 1000 would be 1500, but the centre is 1000 + 440.
    EXPECT_EQ(chorusCentre(1000), 1440);

    EXPECT_NEAR(chorusSpeedHz(0), 0.02, 1e-12);
    EXPECT_NEAR(chorusSpeedHz(1), 20.0, 1e-12);
    // This step is in radians per sample, hence the 2 * pi, whereas lfoPhaseStep counts whole
    // cycles.
    EXPECT_NEAR(chorusPhaseStep(1, kFs), 2 * std::numbers::pi * 20 / kFs, 1e-15);
}

// The inputs are quarters, which binary floating point holds exactly, so exact comparison is fair.
// In these rows chorus and pan add up to 0.5, and the middle gain plus the magnitude of the side
// gain is 1.
TEST(LawMath, GainsDepthsAndPitchOffsets) {
    struct Case {
        double x;
        // Side, depth and detune are all 2x - 1, running from -1 to 1 with zero at the centre. The
        // magnitude drops the sign, and the middle gain is 1 minus that magnitude, peaking at x =
        // 0.5.
        double chorus, pan, middle, side, depth, magnitude, detune;
    } cases[] = {
        {0.0, 0.0, 0.5, 0.0, -1.0, -1.0, 1.0, -1.0},
        {0.25, 0.125, 0.375, 0.5, -0.5, -0.5, 0.5, -0.5},
        {0.5, 0.25, 0.25, 1.0, 0.0, 0.0, 0.0, 0.0},
        {0.75, 0.375, 0.125, 0.5, 0.5, 0.5, 0.5, 0.5},
        {1.0, 0.5, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(chorusGain(c.x), c.chorus);
        EXPECT_EQ(panGain(c.x), c.pan);
        EXPECT_EQ(middleGain(c.x), c.middle);
        EXPECT_EQ(sideGain(c.x), c.side);
        EXPECT_EQ(slotDepth(c.x), c.depth);
        EXPECT_EQ(slotDepthMagnitude(c.x), c.magnitude);
        EXPECT_EQ(detuneSemitones(c.x), c.detune);
    }
    EXPECT_EQ(transposeSemitones(0), -24);
    EXPECT_EQ(transposeSemitones(24), 0);
    // Subtracting 24 from the smallest int32_t would overflow in 32-bit arithmetic, so the
    // function must widen the value before it subtracts.
    EXPECT_EQ(transposeSemitones(std::numeric_limits<int32_t>::min()), -2147483648.0 - 24);
}

// Values 1 to 15 form three groups of five with widths 1, 0.5 and 0.2. The slot is (v - 1) % 5, so
// 10 gives slot 4 at width 0.5. Value 0 has no slot and no width, but still owns mask bit 0.
TEST(LawMath, MidiDepthTableAndNeutralOutsideIt) {
    struct Case {
        int32_t v;
        double width;
        int32_t slot;
        // The mask has bit v set for values inside the table. Outside it the function must return
        // 0 before shifting, since shifting a 32-bit integer by a negative count or by 32 and more
        // is undefined in C++.
        int32_t mask;
    } cases[] = {
        {0, 0.0, kNoControllerSlot, 1},
        {1, 1.0, 0, 1 << 1},
        {2, 1.0, 1, 1 << 2},
        {5, 1.0, 4, 1 << 5},
        {6, 0.5, 0, 1 << 6},
        {10, 0.5, 4, 1 << 10},
        {11, 0.2, 0, 1 << 11},
        {15, 0.2, 4, 1 << 15},
        // Outside the table: never a window, a slot or a matching mask bit.
        {-1, 0.0, kNoControllerSlot, 0},
        {16, 0.0, kNoControllerSlot, 0},
        {31, 0.0, kNoControllerSlot, 0},
        {32, 0.0, kNoControllerSlot, 0},
        {std::numeric_limits<int32_t>::min(), 0.0, kNoControllerSlot, 0},
        {std::numeric_limits<int32_t>::max(), 0.0, kNoControllerSlot, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(midiDepthWidth(c.v), c.width);
        EXPECT_EQ(midiDepthSlot(c.v), c.slot);
        EXPECT_EQ(midiDepthMask(c.v), c.mask);
    }
}

// The value is narrowed to float first, and that float picks both the unit and the number of
// decimals. Near a limit this shows: 9.9999999 becomes 10.0f and prints as "10.0Hz", where the
// unrounded value would take the two-decimal format and give "10.00Hz".
TEST(DisplayRoutines, RoundToSinglePrecisionBeforeChoosingTheFormat) {
    struct Case {
        ValueText (*format)(double);
        double value;
        const char* expected;
    } cases[] = {
        {formatTime, 0.0, "0.0ms"},
        {formatTime, 0.0093886, "9.4ms"},
        {formatTime, 0.01, "10.0ms"},         // 0.01f lies below 0.01
        {formatTime, 0.01000000001, "10.0ms"},  // rounds down to 0.01f as well
        {formatTime, 0.0101, "10ms"},
        {formatTime, 0.5, "500ms"},
        {formatTime, 1.0, "1.0s"},
        {formatTime, 10.0, "10.0s"},
        {formatFreq, 0.02, "0.02Hz"},
        {formatFreq, 9.9999999, "10.0Hz"},     // rounds up to 10.0f
        {formatFreq, 10.0, "10.0Hz"},
        {formatFreq, 99.94, "99.9Hz"},
        {formatFreq, 100.0, "100Hz"},
        {formatFreq, 440.0, "440Hz"},
        {formatPercent, 0.0, "0.0%"},
        {formatPercent, 1.0, "100.0%"},
        {formatPercent, -1.0, "-100.0%"},
        {formatPercent, 0.0165000004, "1.6%"},  // 1.7% without the rounding
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.format(c.value).c_str(), c.expected) << "value " << c.value;
    }
}

// These cases chain a parameter law with a display routine. For instance, attack 0.05 is 0.05 *
// 0.18777 s = 9.39 ms and prints as "9.4ms", while 0.1 gives 18.8 ms, which is past 10 ms and
// loses its decimal. LFO speed is shown as a period, not as a frequency.
TEST(DisplayText, ContinuousFamilies) {
    struct Case {
        const char* family;
        // The three-part mix moves its weight from the first share to the second over the lower
        // half of the range, then from the second to the third over the upper half, so the shares
        // listed here add up to 100%.
        ValueText (*text)(double);
        double y;
        const char* expected;
    } cases[] = {
        {"attack", attackText, 0.0, "0.0ms"},
        {"attack", attackText, 0.05, "9.4ms"},
        {"attack", attackText, 0.1, "19ms"},
        {"attack", attackText, 0.2, "40ms"},
        {"attack", attackText, 0.5, "316ms"},
        {"attack", attackText, 1.0, "10.0s"},
        {"decay", decayText, 0.0, "10.0ms"},
        {"decay", decayText, 0.7, "1.3s"},
        {"decay", decayText, 1.0, "10.0s"},
        {"release", releaseText, 0.7, "1.3s"},
        {"sustain", sustainText, 0.0, "0.0%"},
        {"sustain", sustainText, 0.5, "50.0%"},
        {"sustain", sustainText, 1.0, "100.0%"},
        {"lfo speed", lfoSpeedText, 0.0, "10.0s"},
        {"lfo speed", lfoSpeedText, 0.5, "316ms"},
        {"lfo speed", lfoSpeedText, 1.0, "10.0ms"},
        {"fade", fadeText, 0.0, "10.0ms"},
        {"fade", fadeText, 1.0, "10.0s"},
        {"portamento", portamentoText, 0.0, "0.0ms"},
        {"portamento", portamentoText, 1e-9, "10.0ms"},
        {"portamento", portamentoText, 1.0, "10.0s"},
        {"detune", detuneText, 0.0, "-100 cents"},
        {"detune", detuneText, 0.25, "-50 cents"},
        {"detune", detuneText, 0.5, "0 cents"},
        {"detune", detuneText, 1.0, "100 cents"},
        {"pan/chorus", panChorusMixText, 0.0, "100.0% 0.0%"},
        {"pan/chorus", panChorusMixText, 0.5, "50.0% 50.0%"},
        {"pan/chorus", panChorusMixText, 1.0, "0.0% 100.0%"},
        {"vortan/phazor", vortanPhazorMixText, 0.0, "100.0% 0.0% 0.0%"},
        {"vortan/phazor", vortanPhazorMixText, 0.25, "50.0% 50.0% 0.0%"},
        {"vortan/phazor", vortanPhazorMixText, 0.5, "0.0% 100.0% 0.0%"},
        {"vortan/phazor", vortanPhazorMixText, 0.75, "0.0% 50.0% 50.0%"},
        {"vortan/phazor", vortanPhazorMixText, 1.0, "0.0% 0.0% 100.0%"},
        {"chorus depth", chorusDepthText, 0.0, "0.1ms"},
        {"chorus depth", chorusDepthText, 1.0, "500ms"},
        {"chorus speed", chorusSpeedText, 0.0, "0.02Hz"},
        {"chorus speed", chorusSpeedText, 0.5, "0.63Hz"},
        {"chorus speed", chorusSpeedText, 1.0, "20.0Hz"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text(c.y).c_str(), c.expected) << c.family << " at " << c.y;
    }
}

// Both forms scale y around 0.5 by 200. With y = 0.44, (0.44 - 0.5) * 200 gives "-12.00smi".
// Semitones need a semitone destination and a source other than Pitch; otherwise the same figure
// reads as a percentage with one decimal.
TEST(DisplayText, AmountShowsSemitonesUnlessTheSourceIsPitch) {
    struct Case {
        double y;
        bool semitoneDestination;
        int32_t source;
        const char* expected;
    } cases[] = {
        {0.44, true, kSourceBase, "-12.00smi"},
        {1.0, true, kSourcePitch, "100.0%"},
        {0.0, true, kSourceUnused, "-100.00smi"},
        {1.0, true, kSourceBase, "100.00smi"},
        {0.5, true, kSourcePitch, "0.0%"},
        {0.5, true, 99, "0.00smi"},  // unknown sources are not "Pitch"
        {0.75, false, kSourceBase, "50.0%"},
        {0.0, false, kSourcePitch, "-100.0%"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(amountText(c.y, c.semitoneDestination, c.source).c_str(), c.expected)
            << c.y << " " << c.semitoneDestination << " " << c.source;
    }
}

// Each list is probed just past its last entry and at -1, because an index taken from a stored
// value could fall on either side. The int32_t extremes catch a range check that does arithmetic
// on the index before comparing it.
TEST(DisplayText, ChoiceNamesAndErrorOutsideTheirLists) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* family;
        ValueText (*text)(int32_t);
        int32_t v;
        const char* expected;
    } cases[] = {
        {"source", sourceText, 0, "Unused"},
        {"source", sourceText, 1, "Base"},
        {"source", sourceText, 2, "Pitch"},
        {"source", sourceText, 3, "Envelope 1"},
        {"source", sourceText, 4, "Envelope 2"},
        {"source", sourceText, 5, "L.F.O. 1"},
        {"source", sourceText, 6, "L.F.O. 2"},
        {"source", sourceText, 7, "Velocity"},
        {"source", sourceText, 8, "Error"},
        {"source", sourceText, -1, "Error"},
        {"source", sourceText, kMin, "Error"},
        {"midi depth", midiDepthText, 0, "None"},
        {"midi depth", midiDepthText, 1, "100% Mod. Wheel"},
        {"midi depth", midiDepthText, 2, "100% MIDI Cont. 1"},
        {"midi depth", midiDepthText, 5, "100% MIDI Cont. 4"},
        {"midi depth", midiDepthText, 6, "50% Mod. Wheel"},
        {"midi depth", midiDepthText, 10, "50% MIDI Cont. 4"},
        {"midi depth", midiDepthText, 11, "20% Mod. Wheel"},
        {"midi depth", midiDepthText, 12, "20% MIDI Cont. 1"},
        {"midi depth", midiDepthText, 15, "20% MIDI Cont. 4"},
        {"midi depth", midiDepthText, 16, "Error"},
        {"midi depth", midiDepthText, -1, "Error"},
        {"midi depth", midiDepthText, kMax, "Error"},
        {"waveform", waveformText, 0, "Sine"},
        {"waveform", waveformText, 1, "Square"},
        {"waveform", waveformText, 2, "Ramp"},
        {"waveform", waveformText, 3, "Samp Hold"},
        {"waveform", waveformText, 4, "Wander"},
        {"waveform", waveformText, 5, "Error"},
        {"waveform", waveformText, -1, "Error"},
        {"lfo mode", lfoModeText, 0, "Master"},
        {"lfo mode", lfoModeText, 1, "Sync. To First"},
        {"lfo mode", lfoModeText, 2, "Sync. To Note"},
        {"lfo mode", lfoModeText, 3, "Random"},
        {"lfo mode", lfoModeText, 4, "Error"},
        {"lfo mode", lfoModeText, -1, "Error"},
        {"keyboard", keyboardModeText, 0, "Poly"},
        {"keyboard", keyboardModeText, 1, "Mono"},
        {"keyboard", keyboardModeText, 2, "Auto glide"},
        {"keyboard", keyboardModeText, 3, "Multi"},
        {"keyboard", keyboardModeText, 4, "Error"},
        {"keyboard", keyboardModeText, -1, "Error"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text(c.v).c_str(), c.expected) << c.family << " " << c.v;
    }
    // The name functions return C strings directly and must follow the same lists and the same
    // "Error" fallback as the text versions.
    EXPECT_STREQ(sourceName(7), "Velocity");
    EXPECT_STREQ(midiDepthName(99), "Error");
}

// These families have no list to run out of, so no value maps to "Error". Transpose is the only
// one that shifts its number, by -24, and the smallest int32_t must therefore be computed in a
// wider type: -2147483648 - 24 = -2147483672.
TEST(DisplayText, IntegerChoicesUseAnyIntegerUnchanged) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* family;
        ValueText (*text)(int32_t);
        int32_t v;
        const char* expected;
    } cases[] = {
        {"transpose", transposeText, 0, "-24 semitones"},
        {"transpose", transposeText, 24, "0 semitones"},
        {"transpose", transposeText, 48, "24 semitones"},
        {"transpose", transposeText, kMin, "-2147483672 semitones"},  // no overflow
        {"bend", bendRangeText, 0, "0 semitones"},
        {"bend", bendRangeText, 12, "12 semitones"},
        {"mangler", manglerText, 0, "Type 0"},
        {"mangler", manglerText, 20, "Type 20"},
        {"mangler", manglerText, -3, "Type -3"},
        {"controller", controllerText, 74, "#74"},
        {"controller", controllerText, 0, "#0"},
        {"controller", controllerText, kMax, "#2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text(c.v).c_str(), c.expected) << c.family << " " << c.v;
    }
}

// Every continuous family and display routine must give a terminated text that
// fits the descriptor, whatever value a host or a damaged program hands it.
TEST(DisplayText, OutOfRangeValuesStayInsideTheBuffer) {
    // amountText takes three arguments, so two lambdas fix its destination and source. They
    // capture nothing, which lets them convert to the plain function pointers this array holds.
    ValueText (*const texts[])(double) = {
        formatTime, formatFreq, formatPercent, attackText, decayText, sustainText, lfoSpeedText, fadeText,
        portamentoText, detuneText, panChorusMixText, vortanPhazorMixText, chorusDepthText, chorusSpeedText,
        [](double y) { return amountText(y, true, kSourceBase); },
        [](double y) { return amountText(y, false, kSourceBase); },
    };
    // Finite values of both signs, the largest double, both infinities and NaN. NaN matters
    // because its ordered comparisons are false, so it slips past a clamp or range check written
    // as simple less-than tests.
    const double values[] = {-1e300, -5.0, -1e-300, 5.0, 1e30, 1e300, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const auto text : texts) {
        for (const double v : values) {
            const ValueText t = text(v);
            // The search is bounded by the capacity, so a missing terminator is found without
            // reading beyond the array. ASSERT_NE leaves the test at that point, which the strlen
            // below relies on.
            const void* end = std::memchr(t.text, '\0', ValueText::kCapacity);
            ASSERT_NE(end, nullptr) << "value " << v;
            EXPECT_GT(std::strlen(t.text), 0u) << "value " << v;
        }
    }
    // A number too long for the text is cut at the end of the buffer.
    EXPECT_EQ(std::strlen(amountText(1e300, true, kSourceBase).c_str()), ValueText::kCapacity - 1);
}

TEST(DisplayText, CopyToCutsAndTerminates) {
    const ValueText t = vortanPhazorMixText(0.25);  // "50.0% 50.0% 0.0%"
    char small[6];
    // Filling the array first proves that the terminator comes from copyTo and not from bytes that
    // happened to be zero. Six bytes hold five characters and the terminator, so the text is cut
    // after "50.0%".
    std::memset(small, 'x', sizeof small);
    t.copyTo(small, sizeof small);
    EXPECT_STREQ(small, "50.0%");

    char descriptor[ValueText::kCapacity];
    t.copyTo(descriptor, sizeof descriptor);
    EXPECT_STREQ(descriptor, "50.0% 50.0% 0.0%");

    char untouched = 'x';
    // With a size of 0 there is no room even for the terminator, so nothing may be written. The
    // single char stands as the witness.
    t.copyTo(&untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// The texts must read like printf's "%.Nf" in the C locale, which the stored
// behaviour was defined by; compare against it over a sweep.
TEST(DisplayRoutines, MatchPrintfInTheCLocale) {
    // snprintf takes its decimal point from the global locale, so the reference is only valid once
    // LC_NUMERIC is set to "C".
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    auto reference = [](const char* format, double v) {
        char s[64];
        std::snprintf(s, sizeof s, format, v);
        return std::string(s);
    };
    // Steps of 0.001 from -0.2 to 1.2, so the sweep runs past both ends of the normal 0 to 1
    // range.
    for (int i = -200; i <= 1200; ++i) {
        const double x = i / 1000.0;
        // Rounding to float and then holding the result in a double mirrors the display routine.
        // At x = 0 the value 0.01f compares below the double 0.01, so the reference also chooses
        // "10.0ms" and not "10ms".
        const double t = static_cast<float>(exponentialTime(x));
        const std::string time = t < 0.01 ? reference("%.1fms", t * 1000)
                                 : t < 1  ? reference("%.0fms", t * 1000)
                                          : reference("%.1fs", t);
        EXPECT_EQ(formatTime(exponentialTime(x)).c_str(), time) << x;

        // Chorus speed ends at 20 Hz for x = 1. The factor 10 stretches that to 200 Hz, so the
        // sweep also reaches the format without decimals that starts at 100 Hz.
        const double f = static_cast<float>(chorusSpeedHz(x) * 10);
        const std::string freq = f < 10 ? reference("%.2fHz", f) : f < 100 ? reference("%.1fHz", f) : reference("%.0fHz", f);
        EXPECT_EQ(formatFreq(chorusSpeedHz(x) * 10).c_str(), freq) << x;

        const double p = static_cast<float>(x - 0.5);
        EXPECT_EQ(formatPercent(x - 0.5).c_str(), reference("%.1f%%", p * 100)) << x;
        // The detune reference has no float rounding. Matching printf includes the sign of a
        // rounded zero: x = 0.498 gives -0.4, which must read "-0 cents".
        EXPECT_EQ(detuneText(x).c_str(), reference("%.0f cents", (x - 0.5) * 200)) << x;
    }
}

// Restores the numeric locale a test changed.
class NumericLocaleGuard {
public:
    // Passing nullptr only queries the locale. The returned string may be overwritten by a later
    // setlocale call, so it is copied into a std::string and not kept as a pointer.
    NumericLocaleGuard() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
    ~NumericLocaleGuard() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    std::string saved_;
};

TEST(DisplayText, IgnoresADecimalCommaLocale) {
    // Declared before the locale is changed, so its destructor restores the old setting on every
    // way out, including the skip below.
    NumericLocaleGuard guard;
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                "de_DE", "fr_FR", "German_Germany.1252"};
    bool found = false;
    for (const char* name : candidates) {
        // Locale names differ between systems, and setlocale returns null for one that is not
        // installed. The decimal point is checked as well, since a name being accepted does not
        // prove that it uses a comma.
        if (std::setlocale(LC_NUMERIC, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = true;
            break;
        }
    }
    // Without a comma locale the checks below would pass whatever the formatting code does, so the
    // test reports a skip instead of a success.
    if (!found) GTEST_SKIP() << "no decimal-comma locale installed";

    // Expected texts contain a decimal point although the active locale uses a comma. Code that
    // formatted through printf would give "9,4ms" here.
    EXPECT_STREQ(attackText(0.05).c_str(), "9.4ms");
    EXPECT_STREQ(decayText(0.7).c_str(), "1.3s");
    EXPECT_STREQ(chorusSpeedText(0.5).c_str(), "0.63Hz");
    EXPECT_STREQ(sustainText(0.5).c_str(), "50.0%");
    EXPECT_STREQ(amountText(0.44, true, kSourceBase).c_str(), "-12.00smi");
    EXPECT_STREQ(vortanPhazorMixText(0.75).c_str(), "0.0% 50.0% 50.0%");
}

}  // namespace
}  // namespace vortan
