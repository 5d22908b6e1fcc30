// The plug-in as a host sees it: identity, counts, opcodes, programs and
// parameters through the real entry point and dispatcher.
#include <cmath>
#include <limits>

#include "core/ParameterIndex.h"
#include "host/PluginHost.h"

namespace vortan::test {
namespace {

// Drives the plug-in as a host would, reading fields of the AEffect record directly and sending
// requests through its dispatcher. The PluginTest fixture creates and opens a new instance for
// each test that uses it, so edits do not carry over. Calls from the plug-in to the host land in
// the static HostRecorder. SetUp empties that list before construction, so a test starts with the
// construction's calls in it and must clear it before counting its own. Several tests also send
// indexes or values just outside the range and check the answer.
TEST_F(PluginTest, RecordShowsIdentityAndCounts) {
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 256);
    EXPECT_EQ(effect->numParams, 144);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, fourCharacters('T', 'R', 'V', 'X'));
    // The same ID as a plain number pins the byte order: 'T' (0x54) sits in the highest byte and
    // 'X' (0x58) in the lowest.
    EXPECT_EQ(effect->uniqueID, 0x54525658);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    // The editor exists from construction on, so the host may offer its window;
    // the state a host saves is the plug-in's chunk.
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks);
}

TEST_F(PluginTest, DispatcherAnswersIdentityQueries) {
    EXPECT_EQ(text(effGetEffectName), "The Vortan");
    EXPECT_EQ(text(effGetVendorString), "Ostrel Synth");
    EXPECT_EQ(text(effGetProductString), "The Vortan V1.10");
    // text() drops the dispatcher's result, so the return value 1 needs a call of its own with a
    // buffer.
    char buffer[80];
    EXPECT_EQ(dispatch(effGetEffectName, 0, 0, buffer), 1);
    EXPECT_EQ(dispatch(effGetVendorVersion), 8);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effGetNumMidiInputChannels), 1);
    EXPECT_EQ(dispatch(effGetNumMidiOutputChannels), 0);
    EXPECT_EQ(dispatch(effGetTailSize), 0);
    // text() zeroes its buffer first, so "" also holds when the plug-in writes nothing.
    EXPECT_EQ(text(effGetParamLabel, 3), "");
    // dispatch passes a null pointer by default, so the plug-in has nowhere to put the chunk's
    // address and answers 0.
    EXPECT_EQ(dispatch(effGetChunk), 0);
    EXPECT_EQ(dispatch(effVendorSpecific, 1, 2), 0);
    EXPECT_EQ(dispatch(9999), 0);
}

TEST_F(PluginTest, CanDoAnswersExactTextsOnly) {
    // The near misses add a letter or a space, or change the case, so a prefix match or a
    // comparison that ignores case would fail here. The refusal is -1, a definite no, where 0
    // would mean "don't know".
    struct Case {
        const char* text;
        intptr answer;
    } cases[] = {
        {"receiveVstEvents", 1},      {"receiveVstMidiEvent", 1}, {"midiProgramNames", 1},
        {"receiveVstEventsX", -1},    {"receiveVstEvents ", -1},  {"receiveVstTimeInfo", -1},
        {"sendVstMidiEvent", -1},     {"", -1},                   {"MIDIPROGRAMNAMES", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
}

TEST_F(PluginTest, OutputPinsAreStereoPairAndNoInputs) {
    for (int32 index = 0; index < 2; ++index) {
        // A zeroed record for each pin, so that the label and flags must come from this call and
        // not from the one before.
        VstPinProperties pin{};
        ASSERT_EQ(dispatch(effGetOutputProperties, index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, index == 0 ? "Vstx 1" : "Vstx 2");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    VstPinProperties pin{};
    EXPECT_EQ(dispatch(effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, &pin), 0);
}

// A plain TEST, because the fixture's SetUp would already demand a working effect. The version
// answer is static and shared, so it is put back at the end for code that runs later.
TEST(PluginEntry, HostWithoutVersionGetsNoEffect) {
    LoadedPlugin library;
    ASSERT_NE(library.entry(), nullptr);
    HostRecorder::versionAnswer = 0;
    EXPECT_EQ(library.entry()(HostRecorder::callback), nullptr);
    EXPECT_EQ(library.entry()(nullptr), nullptr);
    HostRecorder::versionAnswer = kVstVersion;
}

TEST_F(PluginTest, ConstructionAsksForDisplayRefreshAndResumeAsksForMidi) {
    EXPECT_GE(HostRecorder::count(audioMasterVersion), 1);
    EXPECT_EQ(HostRecorder::count(audioMasterUpdateDisplay), 1);
    // Without this the counts would include what construction and effOpen already caused. Value 0
    // suspends and value 1 resumes; the zero count between them shows that the one request comes
    // from the resume.
    HostRecorder::calls.clear();
    dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(HostRecorder::count(audioMasterWantMidi), 0);
    dispatch(effMainsChanged, 0, 1);
    ASSERT_EQ(HostRecorder::count(audioMasterWantMidi), 1);
}

TEST_F(PluginTest, ProgramsSwitchAndKeepTheirIndexRange) {
    EXPECT_EQ(dispatch(effGetProgram), 0);
    HostRecorder::calls.clear();
    dispatch(effSetProgram, 0, 200);
    EXPECT_EQ(dispatch(effGetProgram), 200);
    EXPECT_EQ(HostRecorder::count(audioMasterUpdateDisplay), 1);
    // 256 is the first number past the bank. The list of calls is not cleared in this loop, so the
    // count of 1 after it still stands for the switch to 200 and shows that refused numbers ask
    // for no refresh.
    for (intptr outside : {intptr{256}, intptr{-1}, intptr{100000}}) {
        dispatch(effSetProgram, 0, outside);
        EXPECT_EQ(dispatch(effGetProgram), 200) << outside;
    }
    EXPECT_EQ(HostRecorder::count(audioMasterUpdateDisplay), 1);
}

TEST_F(PluginTest, ProgramNamesAreCutTo24Characters) {
    char name[] = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    HostRecorder::calls.clear();
    dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(HostRecorder::count(audioMasterUpdateDisplay), 1);
    EXPECT_EQ(text(effGetProgramName), "abcdefghijklmnopqrstuvwx");
    // This query takes the program number as the index and reads a name without switching. 255 is
    // the last number it accepts; 256 and -1 return 0.
    char indexed[64] = {};
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_STREQ(indexed, "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 255, 0, indexed), 1);
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 256, 0, indexed), 0);
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, -1, 0, indexed), 0);
    // The name belongs to program 0 only.
    dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(text(effGetProgramName), "space bagpipe");
}

TEST_F(PluginTest, ParameterNamesAndUnknownIndexes) {
    struct Case {
        int32 index;
        const char* name;
    } cases[] = {
        {0, "Env 1 Attack"},  {17, "LFO 1 Fade"},         {19, "LFO 1 Fade MIDI"}, {29, "Vort 1 Pitch 1 MIDI"},
        {102, "Phaz Pitch 1 Src"}, {125, "Porta MIDI"}, {128, "Pan/chr Mix"}, {139, "Mangler"},
        {143, "MIDI Cont 4"}, {144, ""},                   {200, ""},               {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(text(effGetParamName, c.index), c.name) << c.index;
    EXPECT_EQ(text(effGetParamDisplay, 200), "");
    EXPECT_EQ(effect->getParameter(effect, 200), 0.0f);
    effect->setParameter(effect, 200, 0.5f);  // ignored, must not crash
    for (int32 index = 0; index < 144; ++index) EXPECT_EQ(dispatch(effCanBeAutomated, index), 1);
}

TEST_F(PluginTest, HostValuesSelectChoicesAndReadBack) {
    struct Case {
        int32 index;
        float set;
        float expected;
    } cases[] = {
        {20, 1.0f, 1.0f},     // waveform 4 "Wander"
        {20, 0.79f, 0.75f},   // 0.79 x 4.99 = 3.94 selects 3
        {136, 0.5f, 0.5f},    // transpose 24
        {4, 1.0f, 1.0f},      // depth 15
        {4, 0.5f, 7.0f / 15}, // 0.5 x 15.99 = 7.99 selects 7
        {138, 0.0f, 0.0f},
        {0, 0.25f, 0.25f},    // continuous values read back as set
        {20, 1.5f, 1.0f},     // outside 0..1: clamped
        {20, -3.0f, 0.0f},
        {126, 7.0f, 1.0f},
        {126, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        effect->setParameter(effect, c.index, c.set);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, c.index), c.expected) << c.index << " " << c.set;
    }
    // A known value goes in first, so that the NaN can be seen to leave it alone. NaN compares
    // false with both limits, so clamping by comparisons alone need not stop it.
    effect->setParameter(effect, Param::Detune, 0.3f);
    effect->setParameter(effect, Param::Detune, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(effect->getParameter(effect, Param::Detune), 0.3f);
}

TEST_F(PluginTest, EveryChoiceSurvivesAHostRoundTrip) {
    // What a host reads back and writes again must select the same choice.
    for (int32 index = 0; index < 144; ++index) {
        // The second reading is compared with the first, not with x, since the first write may
        // round to a choice. For the waveform 0.77 x 4.99 = 3.84 selects 3 and reads 0.75; 0.75 x
        // 4.99 = 3.74 selects 3 again.
        for (float x : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f}) {
            effect->setParameter(effect, index, x);
            const float read = effect->getParameter(effect, index);
            effect->setParameter(effect, index, read);
            EXPECT_FLOAT_EQ(effect->getParameter(effect, index), read) << index << " " << x;
        }
    }
}

TEST_F(PluginTest, ParameterChangesStayWithTheirProgram) {
    dispatch(effSetProgram, 0, 6);
    const float six = effect->getParameter(effect, Param::Env1Sustain);
    dispatch(effSetProgram, 0, 5);
    // The new value must differ from program 6's, or a change leaking into that program would go
    // unnoticed. If program 6 holds 0.9, then 0.8 is written.
    effect->setParameter(effect, Param::Env1Sustain, six == 0.9f ? 0.8f : 0.9f);
    const float edited = effect->getParameter(effect, Param::Env1Sustain);
    dispatch(effSetProgram, 0, 6);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, Param::Env1Sustain), six);
    dispatch(effSetProgram, 0, 5);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, Param::Env1Sustain), edited);
}

TEST_F(PluginTest, FirstBlockIsAResetBlockOfSilence) {
    // The buffers start at 7, so zeros afterwards prove that the plug-in wrote each sample and did
    // not just leave the buffers alone.
    std::vector<float> left(256, 7.0f), right(256, 7.0f);
    render(left, right);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
    // A block of zero frames is harmless.
    std::vector<float> none;
    render(none, none);
}

TEST_F(PluginTest, SampleRateAndBlockSizeAreAccepted) {
    // The rate travels in the float argument, the block size in the value argument. The block
    // rendered afterwards has the announced size of 64 frames.
    EXPECT_EQ(dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(dispatch(effSetBlockSize, 0, 64), 0);
    std::vector<float> left(64), right(64);
    render(left, right);
}

}  // namespace
}  // namespace vortan::test
