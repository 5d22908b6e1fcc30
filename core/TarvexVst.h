// The plug-in object: everything the host creates, calls and destroys.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/ParameterTable.h"
#include "core/ParameterX.h"
#include "core/PlatformServices.h"
#include "core/ProgramRecord.h"
#include "core/Relaxed.h"
#include "core/UserBankPath.h"
#include "core/vst/AudioEffectX.h"
#include "demo/DemoPlayer.h"
#include "engine/SynthEngine.h"

namespace vortan {

constexpr int32_t kUniqueId = ('T' << 24) | ('R' << 16) | ('V' << 8) | 'X';
constexpr int32_t kVendorVersion = 8;
constexpr int32_t kEffectVersion = 1;
constexpr int32_t kOutputCount = 2;
constexpr int32_t kControllerSlots = 5;   // mod wheel and four assignable controllers
constexpr int32_t kMidiDepthCount = 16;
constexpr double kDefaultSampleRate = 44100.0;
constexpr int32_t kDefaultBlockSize = 1024;
constexpr double kResetFade = 0.99609375;  // 255/256 per frame of a reset block
// Vendor-specific requests (index kUniqueId) the plug-in answers.
constexpr intptr_t kVendorToggleDemo = 1;
constexpr intptr_t kVendorToggleDemoAuto = 2;
constexpr intptr_t kVendorIsDemoPlaying = 3;
// Scripted input for an editor opened offscreen (effEditOpen with a null
// parent), for tests and screenshots: each answers 1 when done and 0 when the
// editor is not open offscreen (or the data is not understood). Points are
// window pixels; buttons are 1 (left) or 4 (right).
constexpr intptr_t kVendorEditorPress = 10;    // ptr: EditorPointerInput {x, y, buttons}
constexpr intptr_t kVendorEditorMove = 11;     // ptr: EditorPointerInput; the pressed buttons stay held
constexpr intptr_t kVendorEditorRelease = 12;  // ptr: EditorPointerInput; the held buttons come up
constexpr intptr_t kVendorEditorType = 13;     // ptr: terminated Latin-1 text, typed character by character
// ptr: a key name: "Return", "Escape", "Tab", "Backspace", "Delete", "Left",
// "Right", "Up", "Down", "Home" or "End".
constexpr intptr_t kVendorEditorKey = 14;
constexpr intptr_t kVendorEditorAnswer = 15;   // opt: the next question's answer, non-zero OK, 0 Cancel
// ptr: a terminated file path. Writes the open window's picture (offscreen or
// not) as a PNG file; 1 when it was written.
constexpr intptr_t kVendorEditorSnapshot = 16;
constexpr intptr_t kVendorEditorFirst = kVendorEditorPress;
constexpr intptr_t kVendorEditorLast = kVendorEditorSnapshot;

// The data of the pointer requests: the same layout in the plug-in and in the host tool.
struct EditorPointerInput {
    int32_t x = 0;
    int32_t y = 0;
    int32_t buttons = 0;
};

using ProgramBank = std::array<ProgramRecord, kProgramCount>;

class TarvexVstEditor;
struct ProgramBrowser;
class ControlDescriptor;
class GraphModel;
class Button;
class MidiContEntry;
class Dropdown;
class HelpEntry;

// Threads. Host and editor calls (parameters, programs, names) may come from
// any host thread; processReplacing and processEvents from the audio thread.
//  - Single values shared by the threads are Relaxed atomics.
//  - Parameter changes from the host side raise a pending flag per
//    descriptor; the audio thread applies them to the engine at the start of
//    its next block, so the engine is written by the audio thread only.
//  - A program switch writes all 144 host-side values between two increments
//    of `programVersion` and then leaves `resetRequested` set. The audio thread
//    applies the whole program during a reset block, which renders no voice,
//    and keeps `resetRequested` set (trying again next block) if a switch was
//    in progress or began meanwhile. No rendered sample sees half a program.
class TarvexVst : public vst::AudioEffectX, public ProgramOwner, public DemoTarget {
public:
    explicit TarvexVst(vst::HostCallback host);
    ~TarvexVst() override;

    // Host interface.
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    int32_t processEvents(const vst::HostEventList& events) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, vst::PinProperties* properties) override;
    int32_t getNumMidiInputChannels() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(const char* text) override;
    int32_t getPlugCategory() override;
    // Private requests under the unique ID: 1 presses "Demo", 2 "Demo Auto",
    // 3 asks whether a demo is playing; 10 to 16 script an offscreen editor
    // (see kVendorEditorPress).
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

    // Programs.
    ProgramRecord& currentRecord() { return *currentProgram.load(std::memory_order_acquire); }
    int32_t currentProgramIndex() const { return curProgramIndex.load(); }
    ProgramBank& working() { return *workingBank; }
    ProgramBank& stored() { return *storedBank; }
    // Host side: the record's values become the parameters' values; the
    // engine takes them whole at the start of the next block, with a reset
    // block when withReset (a program switch) and without (a program load).
    void applyProgram(const ProgramRecord& record, bool withReset = false);
    void markProgramEdited() override;
    bool isProgramEdited() const { return programEdited.load(); }
    void clearProgramEdited() { programEdited.store(false); }

    // Program actions of the editor (user-interface thread). The questions
    // and file choices go through the platform services; without them an
    // edited program is never dropped and no file is chosen.
    void setPlatformServices(PlatformServices* services) { platform = services; }
    void selectProgramFromEditor(int32_t program);
    bool confirmLoseEdit();
    void loadPatchFromFile();
    void savePatchToFile();
    void loadFromClipboard();
    void copyToClipboard();
    void storeToProgram();
    // Set whenever the program browser has something new to show; the editor
    // clears it when it redraws.
    std::atomic<bool> programBrowserDirty{true};

    // The editor and the records of its elements (user-interface thread).
    // The editor is owned by the base (setEditor). Each element list is singly
    // linked in creation order and owned here; the views of the elements
    // exist only while the editor window is open.
    TarvexVstEditor& editor() { return *editorObject; }
    ControlDescriptor* modulatedControls = nullptr;
    ControlDescriptor* plainControls = nullptr;
    Button* buttonList = nullptr;
    MidiContEntry* midiContList = nullptr;
    Dropdown* dropdownList = nullptr;
    HelpEntry* helpList = nullptr;
    std::unique_ptr<ProgramBrowser> programBrowser;
    // The graph of the value control being dragged; null when no drag is in progress.
    GraphModel* draggedGraph = nullptr;

    // Parameters.
    ParameterX* parameter(int32_t index) {
        return index >= 0 && index < kParameterCount ? parameters[index].get() : nullptr;
    }
    const ParameterX* parameter(int32_t index) const {
        return index >= 0 && index < kParameterCount ? parameters[index].get() : nullptr;
    }
    ParameterX* parameterList = nullptr;
    void noteParameterPending() { parametersPending.store(true, std::memory_order_release); }

    // Audio side: controller windows (called by MIDI intake and the demo player).
    void applyControllerWindows(int32_t mask);
    void releaseControllerWindows();
    // Audio side: one sample of parameter glides.
    void glideStep();
    // Audio side: d has begun a glide; glideStep visits only such parameters.
    void noteGliding(ParameterX& d) {
        if (d.inGlideList) return;
        d.inGlideList = true;
        gliding[glidingCount++] = &d;
    }
    // Audio side: the host's parameter changes since the last block.
    void takePendingParameterChanges();

    // Audio side: one MIDI message, from the event queue or the demo player.
    void dispatchMidi(int status, int data1, int data2) override;
    // Audio side: bend back to 0 and every parameter released from its controller.
    void resetControllers() override;
    void allNotesOff() override { synth->keyboard.allNotesOff(); }
    void setOutputGain(double gain) override { outputGain = gain; }
    DemoPlayer& demo() { return demoPlayer; }

    SynthEngine& engine() { return *synth; }
    double getSampleRateDouble() const { return sampleRateValue.load(); }
    bool isResetRequested() const { return resetRequested.load(); }
    const char* getUserBankPath() const { return userBankPath; }

    // Members shared with the laws and the MIDI intake.
    std::array<double, kMidiDepthCount> controllerOffset{};
    std::array<Relaxed<int32_t>, kControllerSlots> controllerNumber{};
    Relaxed<int32_t> learnTarget = -1;
    Relaxed<int32_t> learnCandidate = -1;
    Relaxed<int32_t> learnCandidateValue = 0;
    Relaxed<bool> helpShowing = false;  // a help page is displayed
    Relaxed<bool> clipboardFull = false;
    std::unique_ptr<ProgramRecord> clipboardProgram;

    const double timeBase;
    const double timeSpan;
    const double attackSlope;
    const double attackKnee;

    std::array<double, 2> lastOutput{};
    double outputGain = 1.0;  // the demo's song gain while it plays

private:
    // Construction steps that the engine, storage and editor fill.
    void buildEngine();
    void loadProgramBanks();
    void buildParameterTable();
    // Audio side: engine reset and the whole-program hand-over.
    void resetEngine();
    // After a load into the current program: the edit mark goes, the engine
    // takes the whole program (without a reset block), the demo follows.
    void takeLoadedProgram();
    // Reads all 144 host-side values; applies them when no program was being
    // written meanwhile. Returns whether it applied them.
    bool takeWholeProgram();
    // Host side: brackets the writing of a whole program into the descriptors.
    void beginProgramWrite();
    void endProgramWrite(bool withReset);
    void renderResetBlock(float* left, float* right, int32_t frames);
    void takeSampleRateChange();
    void controlChange(int number, int value);
    void learnController(int number, int value);

    void releaseEditorElements();

    std::unique_ptr<SynthEngine> synth;
    TarvexVstEditor* editorObject = nullptr;
    PlatformServices* platform = nullptr;
    DemoPlayer demoPlayer{*this};
    std::atomic<ProgramRecord*> currentProgram{nullptr};
    std::unique_ptr<ProgramBank> workingBank;
    std::unique_ptr<ProgramBank> storedBank;
    char userBankPath[kUserBankPathSize] = {};
    std::array<std::unique_ptr<ParameterX>, kParameterCount> parameters;

    Relaxed<double> sampleRateValue = kDefaultSampleRate;
    Relaxed<double> samplePeriod = 1.0 / kDefaultSampleRate;
    Relaxed<int32_t> curProgramIndex = 0;
    std::atomic<bool> resetRequested{true};
    // A whole program to apply without a reset block (the load actions).
    std::atomic<bool> programApplyRequested{false};
    struct ProgramSnapshot {
        std::array<double, kParameterCount> value{};
        std::array<int32_t, kParameterCount> choice{};
    };
    ProgramSnapshot programSnapshot;  // audio side
    std::array<ParameterX*, kParameterCount> gliding{};  // audio side
    int glidingCount = 0;
    std::atomic<bool> programEdited{false};
    std::atomic<bool> parametersPending{false};
    std::atomic<bool> sampleRateChanged{false};
    std::atomic<uint32_t> programVersion{0};
    std::atomic<int32_t> programSwitchesInProgress{0};
};

}  // namespace vortan
