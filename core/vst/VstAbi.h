// The binary records and numbers of the VST 2.4 plug-in interface, declared
// from the published binary layout. Only core/vst and host-side tools use them.
#pragma once

#include <cstdint>

#include "core/vst/HostCallback.h"

namespace vortan::vst {

using int32 = int32_t;
using intptr = intptr_t;

using DispatcherProc = intptr(VORTAN_VST_CALL*)(AEffect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt);
using ProcessProc = void(VORTAN_VST_CALL*)(AEffect* effect, float** inputs, float** outputs, int32 sampleFrames);
using ProcessDoubleProc = void(VORTAN_VST_CALL*)(AEffect* effect, double** inputs, double** outputs, int32 sampleFrames);
using SetParameterProc = void(VORTAN_VST_CALL*)(AEffect* effect, int32 index, float value);
using GetParameterProc = float(VORTAN_VST_CALL*)(AEffect* effect, int32 index);

// The first character lands in the top byte. The casts to uint32_t keep the shift by 24 out of
// signed overflow. Pass ASCII only: where char is signed, a character above 0x7F sign-extends and
// its set high bits would overwrite the bytes of the characters before it.
constexpr int32 fourCharacters(char a, char b, char c, char d) {
    return static_cast<int32>((static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 16) |
                              (static_cast<uint32_t>(c) << 8) | static_cast<uint32_t>(d));
}

// Works out to 0x56737450: 'V' is 0x56, 's' 0x73, 't' 0x74 and 'P' 0x50.
constexpr int32 kEffectMagic = fourCharacters('V', 's', 't', 'P');

// The virtual key numbers and modifier bits of effEditKeyDown and effEditKeyUp.
enum VirtualKeyCode : int32 {
    vkeyNone = 0,
    vkeyBack = 1,
    vkeyTab = 2,
    // Return and Enter (19) are separate codes, so code that treats them alike has to test for
    // both.
    vkeyReturn = 4,
    vkeyEscape = 6,
    vkeySpace = 7,
    vkeyEnd = 9,
    vkeyHome = 10,
    vkeyLeft = 11,
    vkeyUp = 12,
    vkeyRight = 13,
    vkeyDown = 14,
    vkeyEnter = 19,
    vkeyDelete = 22,
};
// Bits that add up in one value: Shift with Command arrives as 1 + 4 = 5, so test each with &
// rather than ==.
enum ModifierKeyBits : int32 {
    modifierShift = 1,
    modifierAlternate = 2,
    modifierCommand = 4,  // the Control key on Windows and Linux hosts, Command on others
    modifierControl = 8,
};

// Host and plug-in find these fields by offset, so order and types must stay as they are. Natural
// alignment is part of the layout: with 64-bit pointers four padding bytes follow magic, and
// dispatcher starts at offset 8.
struct AEffect {
    int32 magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // the old accumulating process; unused by 2.4 hosts
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32 numPrograms;
    int32 numParams;
    int32 numInputs;
    int32 numOutputs;
    int32 flags;
    // Pointer-sized, unlike the int32 fields around it: in a 64-bit build flags sits at offset 56
    // and this at 64, after four bytes of padding.
    intptr resvd1;
    intptr resvd2;
    int32 initialDelay;
    int32 realQualities;
    int32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32 uniqueID;
    int32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum EffectFlags : int32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The opcode decides what index, value, ptr and opt mean in a dispatcher call. The numbers have
// gaps and arrive as a plain int32, so a switch over them must cope with values that have no
// enumerator.
enum EffectOpcode : int32 {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effStartProcess = 71,
    effStopProcess = 72,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Calls in the other direction, plug-in to host, with a numbering of their own: 1 is
// audioMasterVersion here but effClose above.
enum HostOpcode : int32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

constexpr int32 kVstVersion = 2400;
constexpr int32 kPlugCategSynth = 2;

// Same field order as EditorRect: top comes before left, so the vertical coordinate is first in
// each pair.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

constexpr int32 kVstMidiType = 1;
constexpr int32 kVstSysExType = 6;

// The common shape of an event. Its first four fields match those of VstMidiEvent, so type can be
// read before choosing the record to read it as.
struct VstEvent {
    int32 type;
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    char data[16];
};

struct VstMidiEvent {
    int32 type;
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    int32 noteLength;
    int32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A three-byte channel message as a host sends it, due deltaFrames samples
// into the block.
inline VstMidiEvent midiEvent(int32 deltaFrames, int status, int data1, int data2) {
    // Zeroes the note length, offset, detune and the fourth MIDI byte, which are not set below.
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = static_cast<int32>(sizeof(VstMidiEvent));
    e.deltaFrames = deltaFrames;
    // Where char is signed, a status such as 0x90 is stored as -112; read it back through an
    // unsigned 8-bit type before comparing.
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

// Declared with two entries; hosts allocate it with as many as numEvents says.
struct VstEvents {
    int32 numEvents;
    intptr reserved;
    // sizeof(VstEvents) covers two pointers only. With 64-bit pointers this array starts at offset
    // 16, so a list of five events needs 16 + 5 * 8 = 56 bytes.
    VstEvent* events[2];
};

enum PinFlags : int32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// 64 + 4 + 4 + 8 + 48 = 128 bytes; the label is as long as the one in PinProperties.
struct VstPinProperties {
    char label[64];
    int32 flags;
    int32 arrangementType;
    char shortLabel[8];
    char future[48];
};

// Text sizes the interface promises (terminator included).
constexpr int kParamLabelSize = 9;
constexpr int kProgramNameSize = 25;
constexpr int kEffectNameSize = 33;
constexpr int kVendorStringSize = 65;

// These three records hold no pointers, so one size holds for 32-bit and 64-bit builds, and a
// changed field or packing stops compilation.
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(VstPinProperties) == 128);

}  // namespace vortan::vst
