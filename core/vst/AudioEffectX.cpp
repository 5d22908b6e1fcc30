// The dispatcher and the host callbacks of the plug-in base class.
#include "core/vst/AudioEffectX.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/CopyText.h"
#include "core/vst/VstAbi.h"

namespace vortan::vst {

namespace {

// Connects the C interface of a VST 2 host to a C++ plug-in object. The host holds an AEffect
// whose function pointers lead to the static entries here; each finds the object through the
// AEffect and calls a virtual method. Most requests arrive as numbered opcodes in dispatch, which
// checks pointers and ranges, calls the override and converts the result to the host's layout.
// Calls the other way go through callHost. The object owns both the AEffect and the editor, and a
// close request destroys all three.
AudioEffectX* objectOf(AEffect* effect) { return AudioEffectX::fromAeffect(effect); }

// effEditKeyDown/Up: index = the character, value = the interface's virtual
// key number, opt = its modifier bits.
EditorKey editorKeyOf(int32 character, intptr virtualKey, float modifiers) {
    EditorKey key;
    switch (virtualKey) {
        case vkeyNone: key.name = EditorKeyName::Character; break;
        // The virtual key decides here, so a space is typed whatever character the host sent with
        // it.
        case vkeySpace: key.name = EditorKeyName::Character; character = ' '; break;
        case vkeyBack: key.name = EditorKeyName::Backspace; break;
        case vkeyDelete: key.name = EditorKeyName::Delete; break;
        case vkeyLeft: key.name = EditorKeyName::Left; break;
        case vkeyRight: key.name = EditorKeyName::Right; break;
        case vkeyUp: key.name = EditorKeyName::Up; break;
        case vkeyDown: key.name = EditorKeyName::Down; break;
        case vkeyHome: key.name = EditorKeyName::Home; break;
        case vkeyEnd: key.name = EditorKeyName::End; break;
        case vkeyReturn:
        case vkeyEnter: key.name = EditorKeyName::Return; break;
        case vkeyEscape: key.name = EditorKeyName::Escape; break;
        case vkeyTab: key.name = EditorKeyName::Tab; break;
        default: key.name = EditorKeyName::Other; break;
    }
    if (key.name == EditorKeyName::Character) {
        // Only 1 to 255 fit the single byte of a key: 97 passes as 'a', while 0 or 8364 turns the
        // key into Other and leaves the character unset.
        if (character <= 0 || character > UINT8_MAX) key.name = EditorKeyName::Other;
        else key.character = static_cast<unsigned char>(character);
    }
    // Converting a float outside the integer's range is undefined, so such values count as no
    // modifiers; NaN fails the comparison and gives 0 too. INT32_MAX as a float rounds up to
    // 2147483648, which itself does not fit, hence the strict less-than.
    const int32 bits = modifiers >= 0.0f && modifiers < static_cast<float>(INT32_MAX) ? static_cast<int32>(modifiers) : 0;
    key.shift = (bits & modifierShift) != 0;
    key.alternate = (bits & modifierAlternate) != 0;
    // Control and Command are merged, so the editor handles shortcuts alike whichever of the two
    // the host reports.
    key.control = (bits & (modifierControl | modifierCommand)) != 0;
    return key;
}

// Room for whatever an override writes; only the host's bound reaches the host.
constexpr int kOwnTextSize = 256;

// Every text the plug-in hands to the host goes through here: the operation
// writes into a buffer of our own, and at most size - 1 characters of it and
// a terminator reach the host's buffer. An operation that answers false
// leaves the host's buffer as it was; those that answer nothing count as true.
template <typename Write>
bool writeHostText(void* hostBuffer, int size, Write write) {
    // Zero-filled, so an override that writes nothing yields an empty text instead of stray bytes.
    char own[kOwnTextSize] = {};
    bool answer = true;
    // The choice is made at compile time because a void result cannot be assigned to answer.
    if constexpr (std::is_void_v<std::invoke_result_t<Write, char*>>)
        write(own);
    else
        answer = write(own);
    if (!answer) return false;
    // Ends the text even if an override filled the whole buffer without a terminator, so the copy
    // below cannot run past it.
    own[kOwnTextSize - 1] = 0;
    // size must be at least 1: with 0 the subtraction gives -1, which becomes a huge count once
    // converted to size_t.
    copyCut(static_cast<char*>(hostBuffer), own, static_cast<std::size_t>(size - 1));
    return true;
}

intptr VORTAN_VST_CALL dispatcherEntry(AEffect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt) {
    AudioEffectX* object = objectOf(effect);
    if (object == nullptr) return 0;
    // Handled outside dispatch because the object is deleted here. Its destructor frees the
    // AEffect as well, so neither pointer may be used after this; the virtual destructor makes the
    // delete reach the derived class.
    if (opcode == effClose) {
        object->close();
        delete object;
        return 0;
    }
    return object->dispatch(opcode, index, value, ptr, opt);
}

// Audio blocks come straight here and not through dispatch, so the editor's hostCalled is not
// triggered from this path.
void VORTAN_VST_CALL processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32 sampleFrames) {
    if (AudioEffectX* object = objectOf(effect)) object->processReplacing(inputs, outputs, sampleFrames);
}

// The old accumulating call: 2.4 hosts do not use it; leave the buffers alone.
void VORTAN_VST_CALL processAccumulatingEntry(AEffect*, float**, float**, int32) {}

// Parameter calls have their own function pointers and also bypass dispatch. The index goes on
// unchecked, so each override has to validate it.
void VORTAN_VST_CALL setParameterEntry(AEffect* effect, int32 index, float value) {
    if (AudioEffectX* object = objectOf(effect)) object->setParameter(index, value);
}

float VORTAN_VST_CALL getParameterEntry(AEffect* effect, int32 index) {
    AudioEffectX* object = objectOf(effect);
    return object != nullptr ? object->getParameter(index) : 0.0f;
}



}  // namespace

// The index must lie within 0 to count - 1, as it is not checked here. False means the entry is
// null or of another kind, and event is then left untouched.
bool HostEventList::midiEvent(int32_t index, HostMidiEvent& event) const {
    const void* entry = events[index];
    if (entry == nullptr) return false;
    int32 type = 0;
    // Copying the bytes, instead of casting the pointer, needs no assumption about the alignment
    // or real type of the host's memory.
    std::memcpy(&type, entry, sizeof(type));  // every event starts with its type
    if (type != kVstMidiType) return false;
    VstMidiEvent midi;
    // Done only once the type is known, because an event of another kind need not be as large as a
    // VstMidiEvent.
    std::memcpy(&midi, entry, sizeof(midi));
    event.deltaFrames = midi.deltaFrames;
    // Interface bytes are plain char, which may be signed: a note-on status 0x90 can read as -112,
    // and the cast turns it back into 144.
    for (size_t i = 0; i < sizeof(event.bytes); ++i) event.bytes[i] = static_cast<uint8_t>(midi.midiData[i]);
    return true;
}

// The AEffect starts zeroed, so fields not set here, such as the flags, are 0 until a setter
// changes them. It lives on the heap because the host keeps its address for the life of the
// plug-in.
AudioEffectX::AudioEffectX(HostCallback host, int32_t programs, int32_t params)
    : numPrograms_(programs), numParams_(params), host_(host), effect_(new AEffect{}) {
    effect_->magic = kEffectMagic;
    effect_->dispatcher = dispatcherEntry;
    effect_->process = processAccumulatingEntry;
    effect_->setParameter = setParameterEntry;
    effect_->getParameter = getParameterEntry;
    effect_->numPrograms = programs;
    effect_->numParams = params;
    // Only starting values; a derived constructor replaces them through the setters below.
    effect_->numInputs = 1;
    effect_->numOutputs = 2;
    effect_->ioRatio = 1.0f;
    // Stored as a pointer to this base class. fromAeffect must cast back to exactly this type,
    // since with several base classes a derived pointer can have a different address.
    effect_->object = this;
    effect_->version = 1;
    effect_->processReplacing = processReplacingEntry;
}

AudioEffectX::~AudioEffectX() {
    // The editor goes while the AEffect still exists, so a host call made during its destruction
    // still passes a valid effect.
    delete editor_;
    effect_->object = nullptr;
    delete effect_;
}

AudioEffectX* AudioEffectX::fromAeffect(AEffect* effect) {
    // The magic number is compared before the object pointer is used, so a structure of another
    // kind gives null and the entries then do nothing.
    if (effect == nullptr || effect->magic != kEffectMagic) return nullptr;
    return static_cast<AudioEffectX*>(effect->object);
}

// Asks for MIDI each time the host switches the plug-in on; an override that still wants events
// has to call wantEvents or this method.
void AudioEffectX::resume() { wantEvents(); }

// Fallback that writes silence for plug-ins without their own rendering. Each output needs room
// for sampleFrames floats, and the count must not be negative because it is converted to an
// unsigned size.
void AudioEffectX::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    for (int32_t channel = 0; channel < effect_->numOutputs; ++channel)
        std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
}

intptr_t AudioEffectX::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Without a host callback each request answers 0, so a plug-in can also run without one, and
    // hostVersion then reports 0.
    return host_ != nullptr ? host_(effect_, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffectX::hostVersion() { return static_cast<int32_t>(callHost(audioMasterVersion, 0, 0, nullptr, 0)); }

void AudioEffectX::setParameterAutomated(int32_t index, float value) {
    // The plug-in handles the value before the host hears of it, so a host that reads the
    // parameter back inside the callback gets the outcome of this change.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// Opens a gesture on one parameter; endEdit with the same index has to close it, so that the host
// can record the changes between as one touch.
void AudioEffectX::beginEdit(int32_t index) { callHost(audioMasterBeginEdit, index, 0, nullptr, 0); }

void AudioEffectX::endEdit(int32_t index) { callHost(audioMasterEndEdit, index, 0, nullptr, 0); }

void AudioEffectX::updateDisplay() { callHost(audioMasterUpdateDisplay, 0, 0, nullptr, 0); }

void AudioEffectX::wantEvents() { callHost(audioMasterWantMidi, 0, 1, nullptr, 0); }

// These setters only change the AEffect and do not notify the host, so they belong in the
// constructor, before the host reads the structure.
void AudioEffectX::setNumInputs(int32_t count) { effect_->numInputs = count; }
void AudioEffectX::setNumOutputs(int32_t count) { effect_->numOutputs = count; }
void AudioEffectX::setUniqueID(int32_t id) { effect_->uniqueID = id; }
void AudioEffectX::setVersion(int32_t version) { effect_->version = version; }
void AudioEffectX::isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
void AudioEffectX::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
void AudioEffectX::programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }

// Takes ownership of the new editor and deletes the former one first, so the current editor must
// not be passed in again. Null removes the editor, and the flag the host checks before opening a
// window follows along.
void AudioEffectX::setEditor(EditorInterface* editor) {
    delete editor_;
    editor_ = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffectX::setFlag(int32_t flag, bool state) {
    if (state)
        effect_->flags |= flag;
    else
        effect_->flags &= ~flag;
}

intptr_t AudioEffectX::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    const char* text = static_cast<const char*>(ptr);
    // Opcodes in this group reach the editor directly; the others announce themselves through
    // hostCalled before they are carried out. effEditGetRect is not in the group, so it is
    // announced as well.
    const bool editorCall = opcode == effEditOpen || opcode == effEditClose || opcode == effEditIdle ||
                            opcode == effEditKeyDown || opcode == effEditKeyUp;
    // effProcessEvents belongs to the audio path, which must not reach the editor.
    if (editor_ != nullptr && !editorCall && opcode != effProcessEvents) editor_->hostCalled();
    switch (opcode) {
        case effOpen: open(); return 0;
        case effSetProgram:
            // A number that does not fit 32 bits is no program number (2^32 + 5
            // is not program 5); within them the plug-in decides, negative
            // numbers included.
            if (static_cast<intptr_t>(static_cast<int32_t>(value)) == value) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName: if (ptr) setProgramName(text); return 0;
        case effGetProgramName:
            if (ptr) writeHostText(ptr, kProgramNameSize, [this](char* t) { getProgramName(t); });
            return 0;
        case effGetParamLabel:
            if (ptr) writeHostText(ptr, kParamLabelSize, [this](char* t) { getParameterLabel(t); });
            return 0;
        case effGetParamDisplay:
            if (ptr) writeHostText(ptr, kHostTextSize, [&](char* t) { getParameterDisplay(index, t); });
            return 0;
        case effGetParamName:
            if (ptr) writeHostText(ptr, kHostTextSize, [&](char* t) { getParameterName(index, t); });
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
        case effMainsChanged:
            // Non-zero means switched on and 0 switched off; either may come repeatedly during the
            // life of the object.
            if (value != 0)
                resume();
            else
                suspend();
            return 0;
        case effEditGetRect: {
            if (editor_ == nullptr || ptr == nullptr) return 0;
            EditorRect* rect = nullptr;
            // The host receives a pointer to the editor's rectangle and not a copy, so that
            // rectangle has to outlive this call.
            if (!editor_->getRect(&rect) || rect == nullptr) return 0;
            // Our rectangle has the binary layout of the interface's ERect.
            static_assert(sizeof(EditorRect) == sizeof(ERect));
            *static_cast<ERect**>(ptr) = reinterpret_cast<ERect*>(rect);
            return 1;
        }
        // A null parent is passed on rather than rejected, because it asks for an offscreen
        // editor.
        case effEditOpen: return editor_ != nullptr && editor_->open(ptr) ? 1 : 0;
        case effEditClose: if (editor_) editor_->close(); return 0;
        case effEditIdle: if (editor_) editor_->idle(); return 0;
        case effEditKeyDown: return editor_ != nullptr && editor_->keyDown(editorKeyOf(index, value, opt)) ? 1 : 0;
        case effEditKeyUp: return editor_ != nullptr && editor_->keyUp(editorKeyOf(index, value, opt)) ? 1 : 0;
        case effProcessEvents: {
            if (ptr == nullptr) return 0;
            const VstEvents* events = static_cast<const VstEvents*>(ptr);
            // The list only borrows the host's array, so processEvents must copy whatever it needs
            // after the call returns.
            HostEventList list;
            // A negative count becomes 0, so loops up to count do nothing.
            list.count = events->numEvents > 0 ? events->numEvents : 0;
            list.events = reinterpret_cast<const void* const*>(events->events);
            return processEvents(list);
        }
        case effGetChunk:
            // index: 1 for a program (a preset), 0 for the bank (a session).
            if (ptr == nullptr) return 0;
            // Here ptr is the place where the address of the data goes, not a buffer to fill,
            // hence the double pointer.
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            // value: the chunk's size in bytes, which a chunk of ours never comes near 2 GiB.
            if (ptr == nullptr || value < 0 || value > INT32_MAX) return 0;
            // The range check makes this narrowing lossless. A size of 0 passes it, so setChunk
            // has to cope with empty data.
            return setChunk(ptr, static_cast<int32_t>(value), index != 0);
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effGetProgramNameIndexed:
            return ptr != nullptr && writeHostText(ptr, kProgramNameSize, [&](char* t) {
                       // The arguments are crossed: value carries the category and index the
                       // program number.
                       return getProgramNameIndexed(static_cast<int32_t>(value), index, t);
                   })
                       ? 1
                       : 0;
        case effGetInputProperties:
        case effGetOutputProperties: {
            if (ptr == nullptr) return 0;
            // The plug-in fills a structure of its own, so for an unknown pin the host's structure
            // is not touched at all.
            PinProperties pin;
            const bool known = opcode == effGetInputProperties ? getInputProperties(index, &pin)
                                                               : getOutputProperties(index, &pin);
            if (!known) return 0;
            VstPinProperties* properties = static_cast<VstPinProperties*>(ptr);
            // Clears the whole structure first, so fields the plug-in does not supply and the
            // bytes after the label reach the host as 0.
            std::memset(properties, 0, sizeof(VstPinProperties));
            copyCut(properties->label, pin.label, sizeof(properties->label) - 1);
            properties->flags = pin.flags;
            return 1;
        }
        case effGetPlugCategory: return getPlugCategory();
        case effGetEffectName:
            return ptr != nullptr && writeHostText(ptr, kHostTextSize, [this](char* t) { return getEffectName(t); }) ? 1 : 0;
        case effGetVendorString:
            return ptr != nullptr && writeHostText(ptr, kHostTextSize, [this](char* t) { return getVendorString(t); }) ? 1 : 0;
        case effGetProductString:
            return ptr != nullptr && writeHostText(ptr, kHostTextSize, [this](char* t) { return getProductString(t); }) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
        // The pointer is checked here because canDo compares the text directly; a missing question
        // gets 0, "don't know".
        case effCanDo: return ptr != nullptr ? canDo(text) : 0;
        case effGetVstVersion: return kVstVersion;
        case effGetNumMidiInputChannels: return getNumMidiInputChannels();
        case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();
        // Unhandled opcodes answer 0, which hosts take as not supported.
        default: return 0;
    }
}

}  // namespace vortan::vst
