// The parameter laws through the plug-in object: a host value reaches the
// engine field of every voice (or keyboard, LFOs, chorus, mangler, gains), the
// texts of the default program, and the laws' following of the sample rate.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/InstrumentFixture.h"
#include "core/LawMath.h"

namespace vortan::test {
namespace {

// An envelope's settings read back through its behaviour, each from one step
// out of a known level and stage. The envelope is left Off with its settings
// as they were. The sustain level must lie below 1.
struct EnvelopeReading {
    // Level reached by one attack step from silence, so also the level from which the release
    // probe starts.
    double attackStep = 0;
    double holdStep = 0;  // 0 for an envelope that does not hold
    // Share of the distance to the sustain level that one decay step covers.
    double decayCoefficient = 0;
    double sustainLevel = 0;
    // Share of the current level that one release step takes away.
    double releaseCoefficient = 0;
};

// Measures the release first, from the level the single attack step left, then forces an instant
// attack to reach hold and decay. Changes the attack step and decay coefficient on the way and
// puts them back at the end. The attack step must not be 0, since the release reading divides by
// it, and a sustain level of 1 would make the decay reading divide by 0.
EnvelopeReading readEnvelope(Envelope& e) {
    EnvelopeReading r;
    // Turning off and stepping once brings the level to 0, so the level after the attack's first
    // step is the step itself and owes nothing to what the envelope did before.
    const auto attackFromSilence = [&e] {
        e.turnOff();
        e.stepEnvelope();
        e.startAttack();
        e.stepEnvelope();
    };
    attackFromSilence();
    r.attackStep = e.level();  // from level 0; an instant attack reads 1
    // The release has to start right here, while the level still equals r.attackStep, because the
    // next reading uses that as the level before the step.
    e.release();
    e.stepEnvelope();
    // A ratio, so the height the release starts from cancels out: from 0.5 down to 0.45 gives 1 -
    // 0.45 / 0.5 = 0.1.
    r.releaseCoefficient = 1 - e.level() / r.attackStep;
    // With an instant attack the envelope is full after one step, holds
    // (Envelope 1 only) and then decays towards the sustain level.
    e.setAttackStep(1);
    attackFromSilence();
    // Envelope 2 goes past this branch and keeps holdStep at 0, which the sample rate test relies
    // on.
    if (e.stage() == EnvelopeStage::Hold) {
        e.stepEnvelope();
        // The position has moved by one step since the hold began, so it is the step. The rest of
        // the hold has to be stepped through before the decay can be measured.
        r.holdStep = e.holdPosition();
        while (e.stage() == EnvelopeStage::Hold) e.stepEnvelope();
    }
    // First step of the decay, from the full level 1.
    e.stepEnvelope();
    const double firstDecayLevel = e.level();
    // With a coefficient of 1 a step covers the whole remaining distance, so the sustain level can
    // be read without waiting for the decay to approach it.
    e.setDecayCoefficient(1);  // the next step lands on the sustain level
    e.stepEnvelope();
    r.sustainLevel = e.level();
    // Distance covered by the first decay step over the whole distance from 1 to the sustain
    // level: with sustain 0.2 and a first level of 0.92 this is 0.08 / 0.8 = 0.1.
    r.decayCoefficient = (1 - firstDecayLevel) / (1 - r.sustainLevel);
    // Put back from the readings, because tests probe the same envelope several times and would
    // otherwise find the instant attack and the coefficient of 1. The decay coefficient comes back
    // as a computed quotient, so it can differ from the original by rounding.
    e.setAttackStep(r.attackStep);
    e.setDecayCoefficient(r.decayCoefficient);
    e.turnOff();
    e.stepEnvelope();
    return r;
}

// Phase and fade advance of one LFO step; the phase wraps at 1.
struct LfoAdvance {
    // In cycles, so multiplied by the sample rate it is the LFO's frequency in Hz.
    double phase;
    double fade;
};

// Moves the LFO on by one sample and leaves its rates alone, so repeated calls on one LFO read the
// same advance, as long as its fade is still under way.
LfoAdvance stepOnce(Lfo& lfo) {
    const double phase = lfo.phase();
    const double fade = lfo.fadePosition();
    lfo.stepLfo();
    double dp = lfo.phase() - phase;
    // A step across the wrap reads negative: from 0.9995 to 0.0004 is -0.9991, and adding 1 gives
    // the true 0.0009. This holds for steps shorter than a whole cycle.
    if (dp < 0) dp += 1;
    // The fade gets no such correction; once its position stands still, the difference is 0 and
    // says nothing about the rate.
    return {dp, lfo.fadePosition() - fade};
}

// The type whose table the mangler filters with, from its impulse response:
// 0 when the signal passes unchanged, -1 when no table matches. Clears the
// mangler's rings.
int manglerType(SpectralMangler& mangler) {
    // Sample k of the response to a single 1.0 is the filter's tap k, so after kManglerTapCount
    // steps this holds the whole table in use.
    std::array<double, kManglerTapCount> response{};
    // Samples left from earlier rendering would add their own filtered output to the response.
    mangler.clearRings();
    for (int k = 0; k < kManglerTapCount; ++k) {
        // The impulse goes into the left channel alone, and stepMangler replaces l with the
        // filtered sample.
        double l = k == 0 ? 1.0 : 0.0;
        double r = 0;
        mangler.stepMangler(l, r);
        response[static_cast<size_t>(k)] = l;
    }
    mangler.clearRings();
    // An unchanged signal returns the impulse itself: 1.0 followed by zeros.
    bool unchanged = response[0] == 1.0;
    for (int k = 1; k < kManglerTapCount; ++k) unchanged = unchanged && response[static_cast<size_t>(k)] == 0.0;
    if (unchanged) return 0;
    // Types count from 1 and tables from 0, hence t - 1. The comparison is byte for byte, without
    // a tolerance, which works because tap times 1.0 is the tap exactly.
    for (int t = 1; t <= kManglerTypeCount; ++t)
        if (std::memcmp(response.data(), kManglerTables[t - 1], sizeof(response)) == 0) return t;
    // No case expects -1, so an unknown response fails the test that asked.
    return -1;
}

// The tolerance scales with the expected value: 22050 at 1e-12 allows a deviation of about 2.2e-8.
// An expected 0 leaves just the 1e-300, in effect a demand for 0 itself.
void expectRelativelyNear(double actual, double expected, double tolerance) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance + 1e-300);
}

constexpr double kProbeTolerance = 1e-9;  // relative; the probes divide small differences

using LawTest = InstrumentTest;

// Settings add up from row to row, as nothing is reset between them. The sustain levels used stay
// below 1, which readEnvelope needs.
TEST_F(LawTest, EnvelopeLawsReachTheirEnvelopeInEveryVoice) {
    struct Case {
        int32_t index;
        float x;
        int envelope;
        // Points to the field of EnvelopeReading that the row checks, so one loop can serve all
        // the laws.
        double EnvelopeReading::*quantity;
        double expected;
    } cases[] = {
        {Param::Env1Attack, 0.0f, 0, &EnvelopeReading::attackStep, 1.0},  // attack 0 is instant
        {Param::Env1Attack, 0.5f, 0, &EnvelopeReading::attackStep, 1 / (exponentialTime(0.5) * kFs)},
        // the straight part
        {Param::Env2Attack, 0.05f, 1, &EnvelopeReading::attackStep, 1 / (kAttackSlope * 0.05f * kFs)},
        {Param::Env1Decay, 0.0f, 0, &EnvelopeReading::decayCoefficient, 1 / (kTimeBase * kFs)},
        {Param::Env2Decay, 0.7f, 1, &EnvelopeReading::decayCoefficient, 1 / (exponentialTime(0.7f) * kFs)},
        {Param::Env1Sustain, 0.75f, 0, &EnvelopeReading::sustainLevel, 0.75},
        {Param::Env2Sustain, 0.25f, 1, &EnvelopeReading::sustainLevel, 0.25},
        {Param::Env1Release, 1.0f, 0, &EnvelopeReading::releaseCoefficient, 1 / (exponentialTime(1.0) * kFs)},
        {Param::Env2Release, 0.5f, 1, &EnvelopeReading::releaseCoefficient, 1 / (exponentialTime(0.5) * kFs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.x);
        plugin->setParameter(c.index, c.x);
        // The engine moves gradually to a new host value; a reading taken earlier would find a
        // value on the way.
        renderThroughGlide();
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) {
            const EnvelopeReading r = readEnvelope(voice(v).envelopes[static_cast<size_t>(c.envelope)]);
            // For example decay 0 is a time of 10 ms, 441 samples at 44100 Hz, so the coefficient
            // is 1 / 441, about 0.00227.
            expectRelativelyNear(r.*c.quantity, c.expected, kProbeTolerance);
        }
    }
}

// The rows at 0.106 and 0.107 enclose the limit from both sides, so a small shift of it in either
// direction shows up here.
TEST_F(LawTest, OnlyShortEnvelope1AttacksRestartTheOscillators) {
    struct Case {
        int32_t index;
        float x;
        // Expected of Envelope 1 whichever parameter the row sets. In the last row it is false
        // because Envelope 1 still has the attack of 0.3 from the row before.
        bool envelope1Restarts;
    } cases[] = {
        {Param::Env1Attack, 0.0f, true}, {Param::Env1Attack, 0.1f, true}, {Param::Env1Attack, 0.106f, true},
        {Param::Env1Attack, 0.107f, false}, {Param::Env1Attack, 0.3f, false},
        {Param::Env2Attack, 0.0f, false},  // Envelope 2 never restarts them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.x);
        plugin->setParameter(c.index, c.x);
        renderThroughGlide();
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) {
            EXPECT_EQ(voice(v).envelopes[0].oscillatorRestart(), c.envelope1Restarts);
            EXPECT_FALSE(voice(v).envelopes[1].oscillatorRestart());
        }
    }
}

TEST_F(LawTest, LfoRatesReachTheMasterAndEveryVoice) {
    enum class Quantity { PhaseStep, FadeStep };
    struct Case {
        int32_t index;
        float x;
        int lfo;
        Quantity quantity;
        // Cycles per second for a phase step, fades per second for a fade step; the test
        // multiplies the advance per sample by kFs to compare.
        double perSecond;
    } cases[] = {
        {Param::Lfo1Speed, 0.5f, 0, Quantity::PhaseStep, 1 / lfoPeriod(0.5)},  // 3.162 Hz
        {Param::Lfo2Speed, 1.0f, 1, Quantity::PhaseStep, 1 / kTimeBase},       // a period of 10 ms
        {Param::Lfo2Speed, 0.0f, 1, Quantity::PhaseStep, 1 / lfoPeriod(0.0)},  // 10 s
        {Param::Lfo1FadeIn, 0.0f, 0, Quantity::FadeStep, 1 / kTimeBase},
        {Param::Lfo2FadeIn, 0.7f, 1, Quantity::FadeStep, 1 / exponentialTime(0.7f)},
    };
    // Ties the law to a plain number, since the expected values come from helper functions: speed
    // 0.5 is a period of about 0.316 s, and 1 / 0.316 is about 3.16 Hz.
    EXPECT_NEAR(cases[0].perSecond, 3.162, 0.0005);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.x);
        plugin->setParameter(c.index, c.x);
        renderThroughGlide();
        // The same check for master and voice LFOs. It steps the LFO it is given, which does no
        // harm because differences are compared, not positions.
        const auto check = [&](Lfo& lfo) {
            const LfoAdvance a = stepOnce(lfo);
            expectRelativelyNear((c.quantity == Quantity::PhaseStep ? a.phase : a.fade) * kFs, c.perSecond,
                                 kProbeTolerance);
        };
        check(engine().masterLfos[static_cast<size_t>(c.lfo)]);
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) check(voice(v).lfos[static_cast<size_t>(c.lfo)]);
    }
}

TEST_F(LawTest, WaveformGoesToMasterAndVoicesButModeToVoicesOnly) {
    struct Case {
        int32_t index;
        int32_t choice;
        // Highest choice number of the parameter. The host sends choice / max, so choice 3 of 0..3
        // arrives as 1.0.
        int32_t max;
        int lfo;
        bool isWaveform;
    } cases[] = {
        {Param::Lfo1Waveform, static_cast<int32_t>(LfoWaveform::Wander), 4, 0, true},
        {Param::Lfo2Waveform, static_cast<int32_t>(LfoWaveform::Sine), 4, 1, true},
        {Param::Lfo1Mode, static_cast<int32_t>(LfoMode::Master), 3, 0, false},
        {Param::Lfo2Mode, static_cast<int32_t>(LfoMode::SyncToFirst), 3, 1, false},
    };
    // The mode the master LFOs are expected to keep whatever the host selects for the voices.
    const int32_t masterMode = static_cast<int32_t>(Lfo::kMasterLfoMode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        plugin->setParameter(c.index, choiceValue(c.choice, c.max));
        // One sample is enough for a choice to reach the engine, where the continuous parameters
        // need the whole glide.
        render(1);
        const Lfo& master = engine().masterLfos[static_cast<size_t>(c.lfo)];
        if (c.isWaveform) {
            EXPECT_EQ(master.waveform(), c.choice);
        } else {
            // The row has just set another LFO mode for the voices; a law that also wrote it to
            // the master would show here.
            EXPECT_EQ(master.mode(), masterMode);
        }
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) {
            const Lfo& lfo = voice(v).lfos[static_cast<size_t>(c.lfo)];
            EXPECT_EQ(c.isWaveform ? lfo.waveform() : lfo.mode(), c.choice);
        }
    }
}

// Host values 0..1 map to depths -1..1 as 2x - 1: 0.25 gives -0.5 and 0.9375 gives 0.875.
TEST_F(LawTest, AmountsSetTheDepthOfTheirSlotInEveryVoice) {
    using D = VoiceDestination;
    struct Case {
        int32_t index;
        D destination;
        // Counts from 0, while the parameter names count from 1: Vortan1Spectrum2 is slot 1.
        int slot;
        float x;
        double depth;
    } cases[] = {
        {Param::Vortan1Pitch1, D::Vortan1Pitch, 0, 0.25f, -0.5},
        {Param::Vortan1Spectrum2, D::Vortan1Spectrum, 1, 0.75f, 0.5},
        {Param::Vortan1Amplitude3, D::Vortan1Amplitude, 2, 1.0f, 1.0},
        {Param::FormantPitch1, D::FormantPitch, 0, 0.0f, -1.0},
        {Param::FormantAmplitude2, D::FormantAmplitude, 1, 0.625f, 0.25},
        {Param::Vortan2Pitch3, D::Vortan2Pitch, 2, 0.375f, -0.25},
        {Param::Vortan2Spectrum1, D::Vortan2Spectrum, 0, 0.875f, 0.75},
        {Param::Vortan2Amplitude2, D::Vortan2Amplitude, 1, 0.125f, -0.75},
        {Param::PhazorPitch3, D::PhazorPitch, 2, 0.5f, 0.0},
        {Param::PhazorFeedback1, D::PhazorFeedback, 0, 0.9375f, 0.875},
        {Param::Panner2, D::Panner, 1, 0.0625f, -0.875},
    };
    // Sets every row before checking the first, so one glide serves them all and an amount that
    // landed in another row's slot would be noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        plugin->setParameter(c.index, c.x);
    }
    renderThroughGlide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // One setting serves every voice.
        const ModSlot& slot = plugin->engine().modulation.destination(static_cast<int>(c.destination)).slot(c.slot);
        // Exact equality is possible because the host values are multiples of 1/16, for which 2x -
        // 1 has no rounding error.
        EXPECT_EQ(slot.depth(), c.depth);
        // The slot gives the magnitude separately from the signed depth, so negative amounts have
        // to update both.
        EXPECT_EQ(slot.depthMagnitude(), std::abs(c.depth));
    }
}

TEST_F(LawTest, SourcesSetSourceAndCombineRuleOfTheirSlot) {
    using D = VoiceDestination;
    // The combine rule follows from source and destination together: Velocity is OffsetScale on an
    // amplitude but Add on the panner, and Unused is Unity on an amplitude but Inactive on a
    // pitch.
    struct Case {
        int32_t index;
        D destination;
        int slot;
        ModSource source;
        ModCombine combine;
    } cases[] = {
        {Param::Vortan1Amplitude1Source, D::Vortan1Amplitude, 0, ModSource::Envelope1, ModCombine::Multiply},
        {Param::Vortan2Amplitude2Source, D::Vortan2Amplitude, 1, ModSource::Lfo2, ModCombine::CentredScale},
        {Param::FormantAmplitude2Source, D::FormantAmplitude, 1, ModSource::Velocity, ModCombine::OffsetScale},
        {Param::FormantAmplitude3Source, D::FormantAmplitude, 2, ModSource::Unused, ModCombine::Unity},
        {Param::Vortan1Pitch1Source, D::Vortan1Pitch, 0, ModSource::Unused, ModCombine::Inactive},
        {Param::PhazorFeedback2Source, D::PhazorFeedback, 1, ModSource::Lfo1, ModCombine::Add},
        {Param::Panner2Source, D::Panner, 1, ModSource::Velocity, ModCombine::Add},
    };
    // The sources are numbered 0..7, so each travels as its number divided by 7.
    for (const Case& c : cases) plugin->setParameter(c.index, choiceValue(static_cast<int32_t>(c.source), 7));
    render(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const ModSlot& slot = plugin->engine().modulation.destination(static_cast<int>(c.destination)).slot(c.slot);
        EXPECT_EQ(slot.source(), c.source);
        EXPECT_EQ(slot.combine(), c.combine);
    }
}

TEST_F(LawTest, GlobalLawsReachKeyboardChorusManglerGainsAndControllers) {
    using Reader = double (*)(TarvexVst&);
    // The readers capture nothing and so convert to plain function pointers. Some worked rows:
    // Vortan/phazor mix 0.25 gives side gain 2 * 0.25 - 1 = -0.5 and middle gain 1 - 0.5 = 0.5;
    // pan/chorus mix 0.25 gives chorus gain 0.25 / 2 and pan gain 0.75 / 2; chorus depth 1 is half
    // a second, 22050 samples.
    struct Case {
        int32_t index;
        float x;
        const char* quantity;
        Reader read;
        double expected;
    } cases[] = {
        {Param::Portamento, 0.0f, "glide rate", [](TarvexVst& p) { return p.engine().keyboard.glideRate(); }, 128},
        {Param::Portamento, 0.5f, "glide rate", [](TarvexVst& p) { return p.engine().keyboard.glideRate(); },
         0.5 / (exponentialTime(0.5) * kFs)},
        {Param::Detune, 0.25f, "detune", [](TarvexVst& p) { return p.engine().keyboard.detune(); }, -0.5},
        {Param::Detune, 1.0f, "detune", [](TarvexVst& p) { return p.engine().keyboard.detune(); }, 1.0},
        {Param::PanChorusMix, 0.25f, "chorus gain", [](TarvexVst& p) { return p.engine().chorusGain; }, 0.125},
        {Param::PanChorusMix, 0.25f, "pan gain", [](TarvexVst& p) { return p.engine().panGain; }, 0.375},
        {Param::VortanPhazorMix, 0.25f, "middle gain", [](TarvexVst& p) { return p.engine().middleGain; }, 0.5},
        {Param::VortanPhazorMix, 0.25f, "side gain", [](TarvexVst& p) { return p.engine().sideGain; }, -0.5},
        {Param::VortanPhazorMix, 0.75f, "middle gain", [](TarvexVst& p) { return p.engine().middleGain; }, 0.5},
        {Param::VortanPhazorMix, 0.75f, "side gain", [](TarvexVst& p) { return p.engine().sideGain; }, 0.5},
        {Param::ChorusDepth, 1.0f, "chorus depth", [](TarvexVst& p) { return p.engine().chorus.depth(); }, 22050},
        {Param::ChorusDepth, 1.0f, "chorus centre", [](TarvexVst& p) { return p.engine().chorus.centre(); }, 22490},
        {Param::ChorusDepth, 0.0f, "chorus depth", [](TarvexVst& p) { return p.engine().chorus.depth(); }, 4.41},
        {Param::ChorusSpeed, 1.0f, "chorus step", [](TarvexVst& p) { return p.engine().chorus.phaseStep(); },
         2 * std::numbers::pi * 20 / kFs},
        {Param::ChorusSpeed, 0.0f, "chorus step", [](TarvexVst& p) { return p.engine().chorus.phaseStep(); },
         2 * std::numbers::pi * 0.02 / kFs},
        {Param::Transpose, 0.0f, "transpose", [](TarvexVst& p) { return p.engine().keyboard.transpose(); }, -24},
        {Param::Transpose, 1.0f, "transpose", [](TarvexVst& p) { return p.engine().keyboard.transpose(); }, 24},
        {Param::BendRange, choiceValue(5, 12), "bend range",
         [](TarvexVst& p) { return double(p.engine().keyboard.bendRange()); }, 5},
        {Param::KeyboardMode, choiceValue(2, 3), "keyboard mode",
         [](TarvexVst& p) { return double(p.engine().keyboard.keyboardMode()); }, 2},
        {Param::SpectralMangler, 1.0f, "mangler type",
         [](TarvexVst& p) { return double(manglerType(p.engine().mangler)); }, 20},
        {Param::SpectralMangler, choiceValue(7, 20), "mangler type",
         [](TarvexVst& p) { return double(manglerType(p.engine().mangler)); }, 7},
        {Param::SpectralMangler, 0.0f, "mangler type",
         [](TarvexVst& p) { return double(manglerType(p.engine().mangler)); }, 0},
        {Param::MidiController2, choiceValue(74, 127), "controller 2",
         [](TarvexVst& p) { return double(p.controllerNumber(2)); }, 74},
        {Param::MidiController1, 0.0f, "controller 1", [](TarvexVst& p) { return double(p.controllerNumber(1)); }, 0},
        {Param::MidiController4, 1.0f, "controller 4", [](TarvexVst& p) { return double(p.controllerNumber(4)); }, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.x << ": " << c.quantity);
        plugin->setParameter(c.index, c.x);
        // Choices would be there after one sample, but the table mixes them with gliding
        // parameters, so every row waits for the full glide.
        renderThroughGlide();
        // Tighter than kProbeTolerance, because these values are read directly and not worked out
        // from small differences.
        expectRelativelyNear(c.read(*plugin), c.expected, 1e-12);
    }
    // The modulation wheel keeps its number.
    EXPECT_EQ(plugin->controllerNumber(0), 1);
}

TEST_F(LawTest, KeyboardModeChangeSilencesTheVoicesOfTheOldModeAtOnce) {
    for (int key : {40, 60, 90}) send({{0, midi::kNoteOn, key, 100}});
    render(64);
    // Without sounding voices the checks below would pass even if the mode change silenced
    // nothing.
    ASSERT_EQ(engine().activeVoiceCount(), 3);
    plugin->setParameter(Param::KeyboardMode, choiceValue(static_cast<int32_t>(KeyboardMode::Mono), 3));
    // A single sample tells silencing from releasing: the default release of 316 ms takes about
    // 1/13945 of the level per sample, so a released envelope would still be well above 0.
    render(1);
    EXPECT_EQ(engine().keyboard.keyboardMode(), static_cast<int32_t>(KeyboardMode::Mono));
    for (int key : {40, 60, 90}) {
        // The notes were started in the old mode, where a key's voice is found by its distance
        // from the lowest key.
        const Voice& v = voice(key - Keyboard::kLowestPolyKey);
        EXPECT_FALSE(v.noteState->held);
        for (const Envelope& e : v.envelopes) {
            EXPECT_EQ(e.stage(), EnvelopeStage::Off);
            EXPECT_EQ(e.level(), 0.0);  // no release
        }
    }
}

// ---- Texts ------------------------------------------------------------------

std::string displayOf(TarvexVst& plugin, int32_t index) {
    // The zeroed extra bytes keep the text terminated even if it fills kDisplayTextSize
    // characters.
    char text[kDisplayTextSize + 8] = {};
    plugin.getParameterDisplay(index, text);
    return text;
}

// Pins the number formats along with the laws. An amount x reads as 2x - 1 in hundredths, so
// "Base" at 0.57 is 14.00smi; for pitch and spectrum the source decides between semitones and
// percent. Within a modulation slot the order is amount, MIDI assignment, source.
TEST_F(LawTest, DefaultProgramShowsTheTextOfEveryParameter) {
    // clang-format off
    const char* const expected[kParameterCount] = {
        // 0..15: both envelopes at attack 0.3, decay 0.7, sustain 0.2, release 0.5; no MIDI
        "79ms", "1.3s", "20.0%", "316ms", "None", "None", "None", "None",
        "79ms", "1.3s", "20.0%", "316ms", "None", "None", "None", "None",
        // 16..27: LFO 1 speed 0.4, fade 0.7, "Ramp", "Sync. To Note"; LFO 2 speed 0.6, fade 0.5, "Square", "Random"
        "631ms", "1.3s", "None", "None", "Ramp", "Sync. To Note",
        "158ms", "316ms", "None", "None", "Square", "Random",
        // 28..36 Vortan 1 pitch: "Pitch" at 1.0, then two unused slots shown in semitones
        "100.0%", "None", "Pitch", "0.00smi", "None", "Unused", "0.00smi", "None", "Unused",
        // 37..45 Vortan 1 spectrum: "Base" at 0.57, "Pitch" at 1.0, unused
        "14.00smi", "None", "Base", "100.0%", "None", "Pitch", "0.00smi", "None", "Unused",
        // 46..54 Vortan 1 amplitude: unused, shown as percentages
        "0.0%", "None", "Unused", "0.0%", "None", "Unused", "0.0%", "None", "Unused",
        // 55..63 formant pitch: "Base" at 0.62, "Pitch" at 1.0, unused
        "24.00smi", "None", "Base", "100.0%", "None", "Pitch", "0.00smi", "None", "Unused",
        // 64..72 formant amplitude: unused
        "0.0%", "None", "Unused", "0.0%", "None", "Unused", "0.0%", "None", "Unused",
        // 73..81 Vortan 2 pitch: "Pitch" at 1.0, "Base" at 0.44, unused
        "100.0%", "None", "Pitch", "-12.00smi", "None", "Base", "0.00smi", "None", "Unused",
        // 82..90 Vortan 2 spectrum: "Base" at 0.6, "Pitch" at 0.9, unused
        "20.00smi", "None", "Base", "80.0%", "None", "Pitch", "0.00smi", "None", "Unused",
        // 91..99 Vortan 2 amplitude: unused
        "0.0%", "None", "Unused", "0.0%", "None", "Unused", "0.0%", "None", "Unused",
        // 100..108 Phazor pitch: "Base" at 0.53, "Pitch" at 1.0, unused
        "6.00smi", "None", "Base", "100.0%", "None", "Pitch", "0.00smi", "None", "Unused",
        // 109..117 Phazor f/b: "Base" at 0.45, unused
        "-10.0%", "None", "Base", "0.0%", "None", "Unused", "0.0%", "None", "Unused",
        // 118..123 panner: "Base" at 0.65, unused
        "30.0%", "None", "Base", "0.0%", "None", "Unused",
        // 124..135: portamento 0.1, detune 0.5, pan/chorus 0.5, Vortan/phazor 0, chorus depth and speed 0.5
        "20ms", "None", "0 cents", "None", "50.0% 50.0%", "None", "100.0% 0.0% 0.0%", "None",
        "7.1ms", "None", "0.63Hz", "None",
        // 136..143: no transposition, bend range 12, "Poly", no mangler, controllers 16..19
        "0 semitones", "12 semitones", "Poly", "Type 0", "#16", "#17", "#18", "#19",
    };
    // clang-format on
    for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(displayOf(*plugin, i), expected[i]) << "parameter " << i;
}

TEST_F(LawTest, AmountTextFollowsASourceChangeOnlyAtItsNextChangeOrASwitch) {
    // Vortan 1 Pitch 1st: "Pitch" at 1.0 reads as a share of the key pitch.
    ASSERT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.0%");
    // From here on the source is "Base", for which the amount would read in semitones, yet its
    // text keeps the old unit.
    plugin->setParameter(Param::Vortan1Pitch1Source, choiceValue(static_cast<int32_t>(ModSource::Base), 7));
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1Source), "Base");
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.0%");  // not rewritten by the source change
    render(1);
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.0%");  // nor by the audio side taking it
    // The value is the same 1.0 as before; being set again is what makes the text be written anew,
    // now with the current source.
    plugin->setParameter(Param::Vortan1Pitch1, 1.0f);
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.00smi");

    // Back to "Pitch": the text stays in semitones until the program is switched.
    plugin->setParameter(Param::Vortan1Pitch1Source, choiceValue(static_cast<int32_t>(ModSource::Pitch), 7));
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.00smi");
    // Program 0 is already the current one; switching to it still writes its texts again from the
    // edited values.
    plugin->setProgram(0);
    EXPECT_EQ(displayOf(*plugin, Param::Vortan1Pitch1), "100.0%");
}

// ---- Sample rate ------------------------------------------------------------

TEST_F(LawTest, RateLawsHoldAndDcBlockerFollowANewSampleRate) {
    constexpr double kNewRate = 48000;
    using Reader = double (*)(TarvexVst&, int voice);
    // Steps per sample shrink with the rate; depths in samples grow.
    constexpr double kStep = kFs / kNewRate;
    // 48000 / 44100 is about 1.088; the inverse ratio for steps is 0.91875.
    constexpr double kSamples = kNewRate / kFs;
    struct Case {
        const char* quantity;
        Reader read;
        // Expected reading at the new rate divided by the one at the old rate.
        double ratio;
    } cases[] = {
        {"attack step 1", [](TarvexVst& p, int v) { return readEnvelope(p.engine().pool.voice(v).envelopes[0]).attackStep; }, kStep},
        {"decay 1", [](TarvexVst& p, int v) { return readEnvelope(p.engine().pool.voice(v).envelopes[0]).decayCoefficient; }, kStep},
        {"release 2", [](TarvexVst& p, int v) { return readEnvelope(p.engine().pool.voice(v).envelopes[1]).releaseCoefficient; }, kStep},
        {"hold step 1", [](TarvexVst& p, int v) { return readEnvelope(p.engine().pool.voice(v).envelopes[0]).holdStep; }, kStep},
        {"voice LFO 1 phase", [](TarvexVst& p, int v) { return stepOnce(p.engine().pool.voice(v).lfos[0]).phase; }, kStep},
        {"voice LFO 2 fade", [](TarvexVst& p, int v) { return stepOnce(p.engine().pool.voice(v).lfos[1]).fade; }, kStep},
        {"master LFO 2 phase", [](TarvexVst& p, int) { return stepOnce(p.engine().masterLfos[1]).phase; }, kStep},
        {"master LFO 1 fade", [](TarvexVst& p, int) { return stepOnce(p.engine().masterLfos[0]).fade; }, kStep},
        {"glide rate", [](TarvexVst& p, int) { return p.engine().keyboard.glideRate(); }, kStep},
        {"chorus step", [](TarvexVst& p, int) { return p.engine().chorus.phaseStep(); }, kStep},
        {"chorus depth", [](TarvexVst& p, int) { return p.engine().chorus.depth(); }, kSamples},
        {"chorus centre", [](TarvexVst& p, int) { return p.engine().chorus.centre(); }, kSamples},
        {"DC blocker", [](TarvexVst& p, int) { return p.engine().dcFilterCoefficient; }, kStep},
    };
    // Indexed by case, then by voice, in the order of the table, so the second pass can pair its
    // readings with these.
    std::vector<std::vector<double>> before;
    for (const Case& c : cases) {
        before.emplace_back();
        // Readers that ignore the voice simply repeat their reading. For the master LFOs that
        // moves the LFO on by a sample per voice, very little against a default fade of 0.316 s or
        // more.
        for (int v = 0; v < VoicePool::kVoiceCount; ++v) before.back().push_back(c.read(*plugin, v));
    }
    // The hold lasts 20 ms, which is 882 samples at 44100 Hz.
    EXPECT_NEAR(readEnvelope(voice(0).envelopes[0]).holdStep, 1 / (0.02 * kFs), 1e-15);
    EXPECT_EQ(readEnvelope(voice(0).envelopes[1]).holdStep, 0.0);

    plugin->setSampleRate(static_cast<float>(kNewRate));
    // No parameter is set and no glide is waited for: the new rate has to be in effect after one
    // sample.
    render(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].quantity);
        for (int v = 0; v < VoicePool::kVoiceCount; ++v)
            expectRelativelyNear(cases[i].read(*plugin, v), before[i][static_cast<size_t>(v)] * cases[i].ratio,
                                 kProbeTolerance);
    }
    // The same 20 ms are 960 samples now, checked on another voice than before.
    EXPECT_NEAR(readEnvelope(voice(87).envelopes[0]).holdStep, 1 / (0.02 * kNewRate), 1e-15);
    EXPECT_EQ(engine().dcFilterCoefficient, 20 / kNewRate);
    // The two DC blocker factors are separate fields that must add up to 1, so a rate change has
    // to renew both.
    EXPECT_EQ(engine().dcFilterRetain, 1 - 20 / kNewRate);
    // A later change computes with the new rate as well.
    plugin->setParameter(Param::ChorusDepth, 1.0f);
    renderThroughGlide();
    // Full depth is half a second, 24000 samples at the new rate where the old one gave 22050.
    EXPECT_NEAR(engine().chorus.depth(), 0.5 * kNewRate, 1e-9);
}

// What a started voice holds of the program's envelope and LFO settings, read
// from copies of its units as they stand (not through voice(), which would
// bring a voice that is behind up to date first).
struct StartedVoiceSettings {
    std::array<EnvelopeReading, Voice::kEnvelopeCount> envelopes;
    std::array<bool, Voice::kEnvelopeCount> restarts;
    std::array<LfoAdvance, Voice::kLfoCount> lfoSteps;
    std::array<int32_t, Voice::kLfoCount> waveforms;
    std::array<int32_t, Voice::kLfoCount> modes;
};

StartedVoiceSettings readStartedVoice(SynthEngine& engine, int index) {
    StartedVoiceSettings r;
    Voice& v = engine.pool.voiceAsStored(index);
    for (size_t n = 0; n < Voice::kEnvelopeCount; ++n) {
        Envelope copy = v.envelopes[n];
        r.restarts[n] = copy.oscillatorRestart();
        r.envelopes[n] = readEnvelope(copy);
    }
    for (size_t n = 0; n < Voice::kLfoCount; ++n) {
        Lfo copy = v.lfos[n];
        r.waveforms[n] = copy.waveform();
        r.modes[n] = copy.mode();
        r.lfoSteps[n] = stepOnce(copy);
    }
    return r;
}

void expectSameSettings(const StartedVoiceSettings& actual, const StartedVoiceSettings& expected) {
    for (size_t n = 0; n < Voice::kEnvelopeCount; ++n) {
        SCOPED_TRACE(testing::Message() << "envelope " << n + 1);
        EXPECT_EQ(actual.envelopes[n].attackStep, expected.envelopes[n].attackStep);
        EXPECT_EQ(actual.envelopes[n].decayCoefficient, expected.envelopes[n].decayCoefficient);
        EXPECT_EQ(actual.envelopes[n].sustainLevel, expected.envelopes[n].sustainLevel);
        EXPECT_EQ(actual.envelopes[n].releaseCoefficient, expected.envelopes[n].releaseCoefficient);
        EXPECT_EQ(actual.restarts[n], expected.restarts[n]);
    }
    for (size_t n = 0; n < Voice::kLfoCount; ++n) {
        SCOPED_TRACE(testing::Message() << "LFO " << n + 1);
        // Read as differences of the LFO's state, which is not the same in both.
        expectRelativelyNear(actual.lfoSteps[n].phase, expected.lfoSteps[n].phase, kProbeTolerance);
        expectRelativelyNear(actual.lfoSteps[n].fade, expected.lfoSteps[n].fade, kProbeTolerance);
        EXPECT_EQ(actual.waveforms[n], expected.waveforms[n]);
        EXPECT_EQ(actual.modes[n], expected.modes[n]);
    }
}

// Programs 1..3 with envelope and LFO settings of their own: a short Envelope
// 1 attack in program 2 restarts the oscillators, the others do not.
void writeSwitchPrograms(TarvexVst& p) {
    for (int program = 1; program <= 3; ++program) {
        ProgramRecord record;
        record.owner = &p;
        for (size_t n = 0; n < 2; ++n) {
            const double x = 0.1 * program + 0.05 * static_cast<double>(n);
            record.envelope[n].attack = program == 2 ? 0.01 : x;
            record.envelope[n].decay = x + 0.2;
            record.envelope[n].sustain = 0.9 - x;
            record.envelope[n].release = x + 0.1;
            record.lfo[n].speed = x + 0.3;
            record.lfo[n].fadeIn = 0.7 - x;
            record.lfo[n].waveform = (program + static_cast<int32_t>(n)) % 3;
            record.lfo[n].mode = (program + static_cast<int32_t>(n)) % 3;
        }
        p.working()[program] = record;
    }
}

TEST_F(LawTest, AVoiceStartedAfterSwitchesMadeWhileItWasIdleHoldsTheLastProgramsSettings) {
    constexpr int kPlayedKey = 40;  // sounds through the switches
    constexpr int kIdleKey = 80;    // silent until the end
    const int idle = kIdleKey - Keyboard::kLowestPolyKey;
    writeSwitchPrograms(*plugin);
    // The last switch goes back to a program met before, so a voice that
    // kept any earlier program's values shows.
    for (int program : {1, 2, 3, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        plugin->setProgram(program);
        passResetBlock();
        send({{0, midi::kNoteOn, kPlayedKey, 100}});
        render(64);
        ASSERT_FALSE(voice(idle).isActive);
    }
    send({{0, midi::kNoteOn, kIdleKey, 100}});
    render(1);
    ASSERT_TRUE(engine().pool.voiceAsStored(idle).isActive);

    // The same key on an instance that only ever took the last program.
    const std::unique_ptr<TarvexVst> switched = std::move(plugin);
    plugin = std::make_unique<TarvexVst>(nullptr);
    writeSwitchPrograms(*plugin);
    plugin->setProgram(2);
    passResetBlock();
    send({{0, midi::kNoteOn, kIdleKey, 100}});
    render(1);
    ASSERT_TRUE(engine().pool.voiceAsStored(idle).isActive);
    SynthEngine& played = switched->engine();

    const StartedVoiceSettings expected = readStartedVoice(engine(), idle);
    expectSameSettings(readStartedVoice(played, idle), expected);
    // The voice that sounded through the switches took each of them as well.
    expectSameSettings(readStartedVoice(played, kPlayedKey - Keyboard::kLowestPolyKey), expected);
}

// ---- Switching back ---------------------------------------------------------

// Programs 0 and 1 with the same values but one: program 1 has a slower
// Envelope 1 attack. Envelope 1's decay follows the modulation wheel over
// its whole range in both.
void writeNeighbourPrograms(TarvexVst& p) {
    for (int program = 0; program <= 1; ++program) {
        ProgramRecord record;
        record.owner = &p;
        record.envelope[0].decayMidi = 1;  // 100 % of the wheel
        if (program == 1) record.envelope[0].attack = 0.4;
        p.working()[program] = record;
    }
}

// Everything a parameter's audio side holds, bit for bit.
std::vector<uint64_t> audioSideOf(const TarvexVst& p) {
    std::vector<uint64_t> state;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const ParameterX& d = *p.parameter(i);
        for (double x : {d.current, d.target, d.controllerBase, d.windowWidth})
            state.push_back(std::bit_cast<uint64_t>(x));
        for (int32_t n : {d.glideCountdown, d.engineChoice, d.choiceMask, static_cast<int32_t>(d.followsController)})
            state.push_back(static_cast<uint32_t>(n));
    }
    return state;
}

// What the laws wrote into the engine, bit for bit: the keyboard's, chorus's
// and mix's values, the envelope and LFO settings the pool keeps for the
// voices, and the modulation slots.
std::vector<uint64_t> engineSettingsOf(TarvexVst& p) {
    SynthEngine& e = p.engine();
    std::vector<uint64_t> values;
    const auto add = [&values](double x) { values.push_back(std::bit_cast<uint64_t>(x)); };
    for (double x : {e.keyboard.glideRate(), e.keyboard.detune(), e.keyboard.transpose(), e.chorus.depth(),
                     e.chorus.phaseStep(), e.chorusGain, e.panGain, e.middleGain, e.sideGain})
        add(x);
    values.push_back(static_cast<uint64_t>(e.keyboard.bendRange()));
    values.push_back(static_cast<uint64_t>(e.keyboard.keyboardMode()));
    const VoiceUnitSettings& units = e.pool.settings();
    for (const EnvelopeUnitSettings& u : units.envelopes) {
        for (double x : {u.attackStep, u.decayCoefficient, u.sustainLevel, u.releaseCoefficient}) add(x);
        values.push_back(u.oscillatorRestart ? 1 : 0);
    }
    for (const LfoUnitSettings& u : units.lfos) {
        add(u.phaseStep);
        add(u.fadeStep);
        values.push_back(static_cast<uint32_t>(u.waveform));
        values.push_back(static_cast<uint32_t>(u.mode));
    }
    for (int d = 0; d < kVoiceDestinationCount; ++d)
        for (int n = 0; n < ModDestination::kSlotCount; ++n) {
            const ModSlot& slot = e.modulation.destination(d).slot(n);
            values.push_back(static_cast<uint64_t>(slot.source()));
            add(slot.depth());
        }
    return values;
}

// A switch passes over the parameters whose value it leaves as it is; those
// that moved since the previous switch, by any road, must be snapped back
// like the others. Each case moves some values while program 1 plays, then
// switches to program 0, whose values are those of program 1 but one; the
// result must be that of an instance that only ever took program 0.
TEST_F(LawTest, ASwitchBackTakesBackEveryValueThatMovedSinceThePreviousSwitch) {
    constexpr int kKey = 60;
    const struct Case {
        const char* road;
        std::function<void()> move;
    } cases[] = {
        {"host change, halfway through its glide",
         [this] {
             plugin->setParameter(Param::Env1Decay, 0.9f);
             plugin->setParameter(Param::Portamento, 0.7f);
             render(100);
         }},
        {"host change, glided to its end",
         [this] {
             plugin->setParameter(Param::ChorusDepth, 0.1f);
             renderThroughGlide();
         }},
        {"host change of choices",
         [this] {
             plugin->setParameter(Param::Transpose, choiceValue(30, 48));
             plugin->setParameter(Param::Lfo1Waveform, choiceValue(2, 7));
             plugin->setParameter(Param::Env1DecayMidi, choiceValue(6, 15));
             render(1);
         }},
        {"modulation wheel window",
         [this] {
             send({{0, midi::kControlChange, 1, 100}});
             render(64);
         }},
        {"sample rate there and back",
         [this] {
             plugin->setSampleRate(48000.0f);
             render(1);
             plugin->setSampleRate(static_cast<float>(kFs));
             render(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        plugin = std::make_unique<TarvexVst>(nullptr);
        writeNeighbourPrograms(*plugin);
        plugin->setProgram(0);
        passResetBlock();
        plugin->setProgram(1);
        passResetBlock();
        c.move();
        plugin->setProgram(0);
        passResetBlock();
        send({{0, midi::kNoteOn, kKey, 100}});
        render(1);
        const std::unique_ptr<TarvexVst> switched = std::move(plugin);

        plugin = std::make_unique<TarvexVst>(nullptr);
        writeNeighbourPrograms(*plugin);
        plugin->setProgram(0);
        passResetBlock();
        send({{0, midi::kNoteOn, kKey, 100}});
        render(1);

        EXPECT_EQ(audioSideOf(*switched), audioSideOf(*plugin));
        EXPECT_EQ(engineSettingsOf(*switched), engineSettingsOf(*plugin));
        const int voiceIndex = kKey - Keyboard::kLowestPolyKey;
        expectSameSettings(readStartedVoice(switched->engine(), voiceIndex), readStartedVoice(engine(), voiceIndex));
    }
}

// The same, for the factory programs one after another in a scattered order,
// with a key played in each: every switch leaves what a first switch to the
// same program leaves.
TEST_F(LawTest, SwitchesThroughTheFactoryProgramsLeaveWhatAFirstSwitchLeaves) {
    constexpr int kStride = 37;  // prime to the bank's size: every program once
    constexpr int kKey = 64;
    const std::unique_ptr<TarvexVst> switched = std::make_unique<TarvexVst>(nullptr);
    float left[64], right[64];
    float* outputs[2] = {left, right};
    for (int k = 0; k < kProgramsPerBank; ++k) {
        const int program = (k * kStride) % kProgramsPerBank;
        SCOPED_TRACE(testing::Message() << "program " << program);
        switched->setProgram(program);
        switched->processReplacing(nullptr, outputs, 64);
        plugin = std::make_unique<TarvexVst>(nullptr);
        plugin->setProgram(program);
        passResetBlock();
        ASSERT_EQ(audioSideOf(*switched), audioSideOf(*plugin));
        ASSERT_EQ(engineSettingsOf(*switched), engineSettingsOf(*plugin));
        const vst::VstMidiEvent on = midiRecord({0, midi::kNoteOn, kKey, 100});
        switched->processEvents(vst::HostEventRecords({&on, 1}).list());
        switched->processReplacing(nullptr, outputs, 64);
    }
}

}  // namespace
}  // namespace vortan::test
