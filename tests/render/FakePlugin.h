// An in-process VST 2.4 instance for the host tests: it records what the host
// calls and plays a fixed level, so host behaviour can be checked exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/vst/VstAbi.h"

namespace vortan::render::testing {

// Stands in for a synth plug-in: a host given fakeEntry gets an AEffect whose callbacks take their
// settings from the one global gFake and write their records back to it. A test sets the build
// fields before it creates the host, because fakeEntry copies the magic and the counts into the
// effect at that moment. Events are copied out together with the index of the process call that
// follows, so block and offset can be compared after a render. Since the state is global, it has
// to be reset between tests, and two live instances would mix their records.
struct ReceivedEvent {
    int block = 0;  // index of the process call that followed
    vst::int32 type = 0;
    vst::int32 byteSize = 0;
    vst::int32 deltaFrames = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

struct FakePlugin {
    // How the next instance is built.
    bool returnNull = false;
    vst::int32 magic = vst::kEffectMagic;
    vst::int32 numOutputs = 2;
    vst::int32 numParams = 3;
    std::vector<std::string> programNames = {"Init", "Bright Pad", "Deep Bass"};
    float left = 0.25f;
    float right = -0.5f;
    bool emitNan = false;
    bool keepsParameters = false;  // getParameter answers what was set rather than 0.5

    // What the host did.
    vst::AEffect effect{};
    vst::HostCallback host = nullptr;
    vst::intptr versionDuringCreation = 0;
    vst::intptr rateSeenAtOpen = 0;
    vst::intptr blockSeenAtOpen = 0;
    std::vector<vst::int32> opcodes;
    std::vector<ReceivedEvent> events;
    std::vector<int> processFrames;
    std::vector<std::pair<int, float>> parameterWrites;
    // Stays empty until the first valid write, which sizes it to numParams.
    std::vector<float> parameterValues;  // by index, when keepsParameters
    vst::intptr program = 0;
    // Counts event lists that arrive with numEvents of zero or less, so a host that sends empty
    // lists is noticed.
    int eventListsWithWrongCount = 0;
};

inline FakePlugin gFake;

inline vst::intptr fakeDispatcher(vst::AEffect*, vst::int32 opcode, vst::int32 index, vst::intptr value, void* ptr,
                                  float) {
    FakePlugin& fake = gFake;
    // Recorded before the switch, so opcodes that fall to the default are in the list too.
    fake.opcodes.push_back(opcode);
    switch (opcode) {
        case vst::effOpen:
            // Asks the host from inside effOpen, so the host must already know its rate and block
            // size before it opens the plug-in.
            fake.rateSeenAtOpen = fake.host(&fake.effect, vst::audioMasterGetSampleRate, 0, 0, nullptr, 0);
            fake.blockSeenAtOpen = fake.host(&fake.effect, vst::audioMasterGetBlockSize, 0, 0, nullptr, 0);
            return 0;
        case vst::effSetProgram: fake.program = value; return 0;
        case vst::effGetProgramNameIndexed:
            // An index outside the names answers 0 and leaves the caller's buffer untouched.
            if (index < 0 || index >= static_cast<vst::int32>(fake.programNames.size())) return 0;
            std::strcpy(static_cast<char*>(ptr), fake.programNames[index].c_str());
            return 1;
        case vst::effProcessEvents: {
            const auto* list = static_cast<const vst::VstEvents*>(ptr);
            // The list is walked by numEvents through a plain pointer, not by the declared length
            // of the array member.
            auto* const* pointers = list->events;
            if (list->numEvents <= 0) ++fake.eventListsWithWrongCount;
            for (vst::int32 i = 0; i < list->numEvents; ++i) {
                const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(pointers[i]);
                ReceivedEvent received;
                // The number of process calls so far is also the zero-based index of the next one:
                // events sent before the first call get block 0.
                received.block = static_cast<int>(fake.processFrames.size());
                received.type = midi->type;
                received.byteSize = midi->byteSize;
                received.deltaFrames = midi->deltaFrames;
                for (int b = 0; b < 3; ++b) received.bytes[b] = static_cast<uint8_t>(midi->midiData[b]);
                fake.events.push_back(received);
            }
            return 1;
        }
        default: return 0;
    }
}

inline void fakeProcessReplacing(vst::AEffect*, float**, float** outputs, vst::int32 frames) {
    FakePlugin& fake = gFake;
    fake.processFrames.push_back(frames);
    const float levels[] = {fake.left, fake.right};
    for (vst::int32 channel = 0; channel < fake.numOutputs; ++channel) {
        // Channel 0 gets the left level and any higher channel the right one. With one output the
        // right level is never written.
        std::fill(outputs[channel], outputs[channel] + frames, levels[std::min(channel, 1)]);
    }
    // One NaN per non-empty call, in the first sample of channel 0 only, so a test can work out
    // the exact count from the number of blocks.
    if (fake.emitNan && frames > 0) outputs[0][0] = std::nanf("");
}

inline void fakeSetParameter(vst::AEffect*, vst::int32 index, float value) {
    FakePlugin& fake = gFake;
    // Recorded before the range check, so a write to a bad index still shows up here.
    fake.parameterWrites.emplace_back(index, value);
    if (fake.keepsParameters && index >= 0 && index < fake.numParams) {
        fake.parameterValues.resize(fake.numParams, 0.0f);
        fake.parameterValues[index] = value;
    }
}

inline float fakeGetParameter(vst::AEffect*, vst::int32 index) {
    const FakePlugin& fake = gFake;
    if (!fake.keepsParameters) return 0.5f;
    // A parameter not written yet reads as 0, either from the zero fill or because the vector is
    // still empty.
    return index >= 0 && static_cast<std::size_t>(index) < fake.parameterValues.size() ? fake.parameterValues[index]
                                                                                        : 0.0f;
}

inline vst::AEffect* fakeEntry(vst::HostCallback host) {
    FakePlugin& fake = gFake;
    fake.host = host;
    // There is no instance yet, so the host must answer the version with a null effect. Asking
    // before the returnNull exit records the answer for a refused instance too.
    fake.versionDuringCreation = host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0);
    if (fake.returnNull) return nullptr;
    fake.effect = vst::AEffect{};
    fake.effect.magic = fake.magic;
    fake.effect.dispatcher = fakeDispatcher;
    fake.effect.setParameter = fakeSetParameter;
    fake.effect.getParameter = fakeGetParameter;
    fake.effect.processReplacing = fakeProcessReplacing;
    fake.effect.numOutputs = fake.numOutputs;
    fake.effect.numParams = fake.numParams;
    // Derived from the names, so the program count and effGetProgramNameIndexed cannot disagree at
    // creation.
    fake.effect.numPrograms = static_cast<vst::int32>(fake.programNames.size());
    fake.effect.flags = vst::effFlagsCanReplacing | vst::effFlagsIsSynth;
    return &fake.effect;
}

}  // namespace vortan::render::testing
