// Program record defaults, storing values and program switching.
#include <gtest/gtest.h>

#include <vector>

#include "core/PluginFixture.h"

namespace vortan::test {
namespace {

// Gives the double a float becomes when widened, so exact comparisons hold: single(0.44f) is not
// equal to the double literal 0.44.
double single(float v) { return static_cast<double>(v); }

TEST(ProgramRecordDefaults, MatchTheFactoryStartingPoint) {
    const ProgramRecord r;
    // Each row points into r, and the loop below compares its slot exactly, without a tolerance.
    struct SlotCase {
        const ModDestinationSettings* destination;
        int slot;
        ModSource source;
        double amount;
    } slots[] = {
        {&r.vortanPitch[0], 0, ModSource::Pitch, 1.0},        {&r.vortanPitch[0], 1, ModSource::Unused, 0.5},
        {&r.vortanPitch[1], 0, ModSource::Pitch, 1.0},        {&r.vortanPitch[1], 1, ModSource::Base, single(0.44f)},
        {&r.vortanSpectrum[0], 0, ModSource::Base, single(0.57f)}, {&r.vortanSpectrum[0], 1, ModSource::Pitch, 1.0},
        {&r.vortanSpectrum[1], 0, ModSource::Base, single(0.6f)},  {&r.vortanSpectrum[1], 1, ModSource::Pitch, single(0.9f)},
        {&r.formantPitch, 0, ModSource::Base, single(0.62f)}, {&r.formantPitch, 1, ModSource::Pitch, 1.0},
        {&r.phazorPitch, 0, ModSource::Base, single(0.53f)},  {&r.phazorPitch, 1, ModSource::Pitch, 1.0},
        {&r.phazorFeedback, 0, ModSource::Base, single(0.45f)}, {&r.panner, 0, ModSource::Base, single(0.65f)},
        {&r.panner, 2, ModSource::Unused, 0.5},               {&r.vortanAmplitude[1], 2, ModSource::Unused, 0.5},
        {&r.formantAmplitude, 0, ModSource::Unused, 0.5},
    };
    for (const SlotCase& c : slots) {
        EXPECT_EQ(c.destination->slot[c.slot].source, static_cast<int32_t>(c.source));
        EXPECT_EQ(c.destination->slot[c.slot].amount, c.amount);
        EXPECT_EQ(c.destination->slot[c.slot].midiDepth, 0);
    }
    // This literal is 0.1f widened to double, the same number single(0.1f) would give.
    EXPECT_EQ(r.portamento, 0.10000000149011612);
    EXPECT_EQ(r.detune, 0.5);
    EXPECT_EQ(r.transpose, 24);
    EXPECT_EQ(r.bendRange, 12);
    EXPECT_EQ(r.keyboardMode, 0);
    EXPECT_EQ(r.mangler, 0);
    // The four defaults are consecutive: 16, 17, 18 and 19.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.midiController[k], 16 + k);
    EXPECT_EQ(r.chorusDepth, 0.5);
    EXPECT_EQ(r.panChorusMix, 0.5);
    EXPECT_EQ(r.vortanPhazorMix, 0.0);
    for (const EnvelopeSettings& e : r.envelope) {
        EXPECT_EQ(e.attack, 0.30000001192092896);
        EXPECT_EQ(e.decay, single(0.7f));
        EXPECT_EQ(e.sustain, single(0.2f));
        EXPECT_EQ(e.release, 0.5);
    }
    EXPECT_EQ(r.lfo[0].speed, single(0.4f));
    EXPECT_EQ(r.lfo[0].waveform, 2);
    EXPECT_EQ(r.lfo[0].mode, 2);
    // This speed and the fade-in below lie between neighbouring floats, so single() cannot express
    // them: single(0.6f) is about 0.6000000238 and would fail the exact comparison.
    EXPECT_EQ(r.lfo[1].speed, 0.6000000059604644);
    EXPECT_EQ(r.lfo[1].fadeIn, 0.49999998807907103);
    EXPECT_EQ(r.lfo[1].waveform, 1);
    EXPECT_EQ(r.lfo[1].mode, 3);
    EXPECT_STREQ(r.name, "");
}

TEST(ProgramRecordCopy, KeepsThePannersThirdSlot) {
    ProgramRecord a;
    // 0.8 differs from the default amount of 0.5, so a copy that left this slot at its default
    // would be caught.
    a.panner.slot[2].amount = 0.8;
    a.panner.slot[2].source = 5;
    const ProgramRecord b = a;
    EXPECT_EQ(b.panner.slot[2].amount, 0.8);
    EXPECT_EQ(b.panner.slot[2].source, 5);
}

using ProgramSwitchTest = PluginObjectTest;

TEST_F(ProgramSwitchTest, StoringMarksEditedEvenWithoutAField) {
    EXPECT_FALSE(plugin->isProgramEdited());
    storeValue(plugin->currentRecord(), Param::MidiController1, 0.5);  // a choice index has no value field
    EXPECT_TRUE(plugin->isProgramEdited());
    // The store raised the edited flag but wrote nothing, so the controller keeps its default.
    EXPECT_EQ(plugin->currentRecord().midiController[0], 16);
    // The switch clears the flag, so the next store has to raise it by itself.
    plugin->setProgram(3);
    EXPECT_FALSE(plugin->isProgramEdited());
    storeChoice(plugin->currentRecord(), 999, 1);
    EXPECT_TRUE(plugin->isProgramEdited());
}

TEST_F(ProgramSwitchTest, EditsStayInTheWorkingBankAcrossSwitches) {
    plugin->setProgram(5);
    plugin->setParameter(Param::Env1Attack, 0.75f);
    plugin->setParameter(Param::KeyboardMode, 1.0f);
    EXPECT_TRUE(plugin->isProgramEdited());
    plugin->setProgram(6);
    // Program 6 must show its own attack, not the 0.75 just written to program 5. The stored
    // double is narrowed because getParameter works in floats.
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Env1Attack),
                    static_cast<float>(plugin->working()[6].envelope[0].attack.load()));
    plugin->setProgram(5);
    // The flag covers only changes since the last switch: record 5 still holds both edits, yet it
    // reads as unedited.
    EXPECT_FALSE(plugin->isProgramEdited());
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Env1Attack), 0.75f);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::KeyboardMode), 1.0f);
    // The record keeps the choice's index, not the host's fraction: 1.0 selects the last of the
    // modes 0 to 3.
    EXPECT_EQ(plugin->working()[5].keyboardMode, 3);
}

TEST_F(ProgramSwitchTest, HostChangesWriteOnlyTheWorkingRecord) {
    plugin->setProgram(200);
    plugin->setParameter(Param::Detune, 0.25f);
    // 0.25 is exact in both float and double, so equality is fair here. The two checks after it
    // show that the stored bank and the neighbouring program are untouched.
    EXPECT_EQ(plugin->working()[200].detune, 0.25);
    EXPECT_EQ(plugin->stored()[200].detune, 0.5);
    EXPECT_EQ(plugin->working()[199].detune, 0.5);
}

TEST_F(ProgramSwitchTest, OutOfRangeSwitchChangesNothing) {
    // Clears any pending reset first, so a request seen in the loop could only come from a refused
    // switch.
    passResetBlock();
    ASSERT_FALSE(plugin->isResetRequested());
    // Raises the edited flag, so the loop can show that a refused switch does not clear it as a
    // valid one would.
    storeValue(plugin->currentRecord(), 0, 0.1);
    // 256 is the first index past the last program.
    for (int32_t outside : {256, -1, 1 << 30}) {
        plugin->setProgram(outside);
        EXPECT_EQ(plugin->currentProgramIndex(), 0);
        EXPECT_FALSE(plugin->isResetRequested());
        EXPECT_TRUE(plugin->isProgramEdited());
    }
}

TEST_F(ProgramSwitchTest, SwitchRequestsAResetBlockWhichClearsTheRequest) {
    passResetBlock();
    plugin->setProgram(7);
    EXPECT_TRUE(plugin->isResetRequested());
    render(0);  // even an empty block performs the reset
    EXPECT_FALSE(plugin->isResetRequested());
}

TEST_F(ProgramSwitchTest, AfterASwitchEveryParameterMatchesTheRecordAndFollowsNothing) {
    // Writes straight into the record while another program is current, so these values can reach
    // the parameters only through the switch.
    ProgramRecord& target = plugin->working()[9];
    target.envelope[1].sustain = 0.125;
    target.lfo[0].waveform = 4;
    target.transpose = 36;
    target.detuneMidi = 6;
    passResetBlock();
    // Make the detune follow the mod wheel before switching away.
    plugin->setParameter(Param::DetuneMidi, 6.0f / 15);
    render(1);
    // Entry 6 and bit 6 of the mask belong to the same controller, the one that choice 6 of the
    // detune's MIDI parameter selects.
    plugin->controllerOffsets()[6] = 0.25;
    plugin->applyControllerWindows(1 << 6);
    ASSERT_TRUE(param(Param::Detune).followsController);

    // Program 9 also has choice 6 for the detune, so following has to end because of the switch
    // itself, not because the assignment changed.
    plugin->setProgram(9);
    render(1);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Env2Sustain), 0.125f);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Lfo1Waveform), 1.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Transpose), 36.0f / 48);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::DetuneMidi), 6.0f / 15);
    for (ParameterX* d = plugin->firstParameter(); d != nullptr; d = d->next) {
        EXPECT_FALSE(d->followsController) << d->index;
        EXPECT_EQ(d->glideCountdown, 0) << d->index;
        // The check that the current value has arrived applies to continuous parameters only.
        if (d->isContinuous()) {
            EXPECT_EQ(d->current, d->value) << d->index;
        }
    }
}

// Every stored number of a record, as the parameters see them.
std::vector<double> storedNumbers(ProgramRecord& r) {
    std::vector<double> numbers;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        // Either lookup gives null when the parameter has no field of that kind. Choices fit a
        // double exactly, so one vector can hold both and be compared without a tolerance.
        if (const Relaxed<double>* v = valueField(r, i)) numbers.push_back(v->load());
        if (const Relaxed<int32_t>* c = choiceField(r, i)) numbers.push_back(c->load());
    }
    return numbers;
}

// A host restoring a session writes back every value it read; that is no edit.
TEST_F(ProgramSwitchTest, WritingBackWhatTheHostReadChangesNothing) {
    // Values that no float holds and choices out of range, as files may give.
    ProgramRecord& odd = plugin->working()[140];
    // getParameter returns the nearest float, so storing that float back unconditionally would
    // alter this double and mark the program edited.
    odd.detune = 0.594981;
    odd.vortanPitch[0].slot[1].source = 9;
    odd.keyboardMode = -2;
    odd.envelope[0].attackMidi = 40;
    for (int32_t program = 0; program < kProgramCount; ++program) {
        plugin->setProgram(program);
        const std::vector<double> before = storedNumbers(plugin->currentRecord());
        for (int32_t i = 0; i < kParameterCount; ++i) plugin->setParameter(i, plugin->getParameter(i));
        EXPECT_FALSE(plugin->isProgramEdited()) << program;
        EXPECT_EQ(storedNumbers(plugin->currentRecord()), before) << program;
    }
    plugin->setProgram(140);
    for (int32_t i = 0; i < kParameterCount; ++i) plugin->setParameter(i, plugin->getParameter(i));
    // The full double must survive in both the record and the parameter, and the negative mode
    // must not be pulled into range.
    EXPECT_EQ(odd.detune, 0.594981);
    EXPECT_EQ(param(Param::Detune).value, 0.594981);
    EXPECT_EQ(odd.keyboardMode, -2);
}

TEST_F(ProgramSwitchTest, OnlyAChangedValueMarksTheProgramEdited) {
    struct Case {
        int32_t index;
        float value;
        bool edits;
    } cases[] = {
        {126, 0.5f, false},  // the record's detune is 0.5 already
        {126, 0.25f, true},
        {138, 0.0f, false},  // "Poly", as stored
        {138, 1.0f, true},
        {127, 0.0f, false},  // a MIDI depth of "None", as stored
        {127, 1.0f, true},
    };
    for (const Case& c : cases) {
        plugin->setProgram(130);
        plugin->currentRecord().detune = 0.5;
        plugin->currentRecord().keyboardMode = 0;
        plugin->currentRecord().detuneMidi = 0;
        // The lines above change the record behind the parameters' backs. Switching again loads
        // those values and clears the edited flag, so each case starts from a known state.
        plugin->setProgram(130);
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(plugin->isProgramEdited(), c.edits) << c.index << " " << c.value;
    }
}

// A switch applies the program at once; a host change after it, even before
// the reset block, glides from the first sample after the reset block (the
// order a host restoring a session uses: program, then every value).
TEST_F(ProgramSwitchTest, AHostChangeRightAfterASwitchGlidesAfterTheResetBlock) {
    constexpr int32_t kDetune = 126;
    constexpr int32_t kKeyboardMode = 138;
    const struct Case {
        const char* what;
        int32_t program;
    } cases[] = {{"a factory program", 4}, {"a user program", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passResetBlock();
        plugin->setProgram(c.program);
        // Copied before setParameter, which overwrites the working record's detune with 0.875.
        const double programValue = plugin->working()[c.program].detune;
        plugin->setParameter(kDetune, 0.875f);
        plugin->setParameter(kKeyboardMode, 1.0f);  // a choice takes effect with the next block
        // 0.875 is 7/8, which a float holds exactly, so the glide's end can be compared exactly.
        const double target = 0.875;
        ASSERT_NE(programValue, target);

        render(64);  // the reset block: the program's value, and nothing advances
        EXPECT_EQ(param(kDetune).current, programValue);
        EXPECT_EQ(param(kDetune).target, programValue);
        EXPECT_EQ(param(kDetune).glideCountdown, 0);

        // Then the glide law, sample by sample: 0.1 % of the way per sample,
        // exactly onto the target on the last of 20000.
        double expected = programValue;
        for (int32_t n = 1; n <= kGlideSamples; ++n) {
            render(1);
            // Repeats the glide's arithmetic step by step, so equality can be exact. From 0.5 the
            // first sample gives about 0.5 + 0.375 * 0.001 = 0.500375. After 20000 such steps a
            // gap of roughly 2e-9 of the distance would remain, hence the jump onto the target at
            // the end.
            expected = n == kGlideSamples ? target : expected + (target - expected) * kGlideFraction;
            // An ASSERT stops at the first wrong sample instead of reporting thousands that follow
            // from it.
            ASSERT_EQ(param(kDetune).current, expected) << "sample " << n;
            if (n == 1) {
                EXPECT_EQ(param(kKeyboardMode).engineChoice, 3);
            }
        }
        // One sample beyond the glide shows that the value rests on the target.
        render(1);
        EXPECT_EQ(param(kDetune).current, target);
        EXPECT_EQ(param(kDetune).glideCountdown, 0);
    }
}

TEST_F(ProgramSwitchTest, ProgramNameIsCutAndDoesNotMarkEdited) {
    plugin->setProgramName("abcdefghijklmnopqrstuvwxyz0123");
    // The name given has 30 characters and 24 come back, a to x. This buffer has room for all of
    // them, so the cut is not its doing.
    char name[64];
    plugin->getProgramName(name);
    EXPECT_STREQ(name, "abcdefghijklmnopqrstuvwx");
    EXPECT_FALSE(plugin->isProgramEdited());
}

}  // namespace
}  // namespace vortan::test
