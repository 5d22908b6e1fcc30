// A small plug-in base class for the VST 2.4 interface: it owns the record the
// host sees, turns dispatcher opcodes into virtual calls with the interface's
// default answers, and wraps the few host callbacks a plug-in makes.
#pragma once

#include <cstdint>

#include "core/vst/HostCallback.h"

namespace vortan::vst {

// One output or input pin as the plug-in describes it.
struct PinProperties {
    char label[64] = {};
    int32_t flags = 0;
};

// A MIDI event of the host: the sample offset in the block at which it is
// due and its message bytes (status, data 1, data 2).
struct HostMidiEvent {
    int32_t deltaFrames = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// The events of one effProcessEvents call. Every event starts with its int32
// type and byte size; MIDI events (type 1) are 32-byte MIDI event records.
struct HostEventList {
    int32_t count = 0;
    const void* const* events = nullptr;

    // Event index (0..count-1) when it is a MIDI event; false for a null
    // event and for every other type (system exclusive and the like).
    bool midiEvent(int32_t index, HostMidiEvent& event) const;
};

// The most the plug-in writes into a host's text buffer, terminator
// included: parameter names, display texts and the identity strings. The
// interface promises more for the identity strings and less (9) for
// parameter texts; hosts pass 64 bytes or more, and the plug-in's texts are
// kept whole within this bound. Where the interface's own size is the
// smaller (labels) or a text needs more (program names: 24 characters), the
// interface's size is the bound instead.
constexpr int kHostTextSize = 24;

// Editor rectangle in window coordinates.
struct EditorRect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// A key that the host forwards to the editor (hosts whose window keeps the
// keyboard focus): a named key, or a character when name is Character.
enum class EditorKeyName { Character, Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Escape, Tab, Other };
struct EditorKey {
    EditorKeyName name = EditorKeyName::Other;
    unsigned char character = 0;  // Latin-1
    bool shift = false, control = false, alternate = false;
};

// The editor side of the interface; a plug-in without one leaves it null.
// The host calls getRect, open, close and idle from its user-interface thread.
class EditorInterface {
public:
    virtual ~EditorInterface() = default;
    // The window's size, valid before open and after; false when there is none.
    virtual bool getRect(EditorRect** rect) = 0;
    // parentWindow is the host's window (an X11 Window id on Linux), or null.
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual void idle() = 0;
    // Any other dispatcher call, on whatever thread the host makes it (never
    // from the audio thread's effProcessEvents). Hosts that idle the editor
    // seldom still call the plug-in now and then on their user-interface
    // thread; an open editor may take its window events there.
    virtual void hostCalled() {}
    // A forwarded key press or release; true when the editor used it (the
    // host then does not act on it itself).
    virtual bool keyDown(const EditorKey&) { return false; }
    virtual bool keyUp(const EditorKey&) { return false; }
};

// Threads: the host calls the dispatcher from its user-interface thread, and
// processReplacing / processEvents from its audio thread; parameter calls may
// come from either. This class itself keeps no state that changes after
// construction except the sample rate, block size and program index.
class AudioEffectX {
public:
    AudioEffectX(HostCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffectX();

    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    // The record to hand to the host.
    AEffect* getAeffect() { return effect_; }
    static AudioEffectX* fromAeffect(AEffect* effect);

    // Operations a plug-in overrides; the defaults are the interface's.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume();
    virtual void setSampleRate(float rate) { sampleRate_ = rate; }
    virtual void setBlockSize(int32_t size) { blockSize_ = size; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual int32_t processEvents(const HostEventList&) { return 0; }

    virtual void setProgram(int32_t program) { curProgram_ = program; }
    virtual int32_t getProgram() { return curProgram_; }
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }

    // The plug-in's own state as one block of bytes (effFlagsProgramChunks):
    // the program form when isPreset, else the bank form. getChunk points
    // data at bytes the plug-in keeps until the next getChunk or its end and
    // returns their count (0: none). setChunk returns 1 when it took the
    // chunk, 0 when it refused it (and changed nothing).
    virtual int32_t getChunk(void** data, bool isPreset) {
        (void)data;
        (void)isPreset;
        return 0;
    }
    virtual int32_t setChunk(const void* data, int32_t byteSize, bool isPreset) {
        (void)data;
        (void)byteSize;
        (void)isPreset;
        return 0;
    }

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0; }
    virtual void getParameterLabel(char* label) { label[0] = 0; }
    virtual void getParameterDisplay(int32_t, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t, char* text) { text[0] = 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }

    virtual bool getInputProperties(int32_t, PinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, PinProperties*) { return false; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getPlugCategory() { return 0; }
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }

    // Host callbacks. Each does nothing without a host callback.
    int32_t hostVersion();
    // Runs the plug-in's own setParameter, then reports the value to the host.
    void setParameterAutomated(int32_t index, float value);
    // Around a gesture that automates parameter index several times (a drag).
    void beginEdit(int32_t index);
    void endEdit(int32_t index);
    void updateDisplay();
    void wantEvents();

    // Set-up of the record the host reads.
    void setNumInputs(int32_t count);
    void setNumOutputs(int32_t count);
    void setUniqueID(int32_t id);
    void setVersion(int32_t version);
    void isSynth(bool state);
    void canProcessReplacing(bool state);
    void programsAreChunks(bool state);
    // Registers the editor (owned by this object from now on) and claims it.
    void setEditor(EditorInterface* editor);
    EditorInterface* getEditor() { return editor_; }
    bool hasHostCallback() const { return host_ != nullptr; }
    float getSampleRate() const { return sampleRate_; }

    // The interface's dispatcher, public so that the entry glue can reach it.
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

protected:
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    int32_t curProgram_ = 0;
    int32_t numPrograms_;
    int32_t numParams_;

private:
    intptr_t callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void setFlag(int32_t flag, bool state);

    HostCallback host_;
    AEffect* effect_;
    EditorInterface* editor_ = nullptr;
};

}  // namespace vortan::vst
