// The plug-in object: everything the host creates, calls and destroys. It
// sits on top of every subsystem and wires them together; nothing below
// includes it, and each subsystem that must call up declares the narrow
// interface it needs (ParameterOwner, ProgramOwner, DemoTarget, EditorHost),
// which this object implements.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ParameterOwner.h"
#include "core/ParameterTable.h"
#include "core/ParameterX.h"
#include "core/ProgramRecord.h"
#include "core/Relaxed.h"
#include "core/vst/AudioEffectX.h"
#include "core/vst/VendorRequests.h"
#include "demo/DemoPlayer.h"
#include "editor/EditorHost.h"
#include "editor/PanelHost.h"
#include "editor/EditorState.h"
#include "editor/PlatformServices.h"
#include "engine/SynthEngine.h"
#include "plugin/UserBankPath.h"
#include "storage/UserBank.h"

namespace vortan {

constexpr int32_t kVendorVersion = 8;
constexpr int32_t kEffectVersion = 1;
constexpr int32_t kOutputCount = 2;
constexpr int32_t kMidiDepthCount = 16;
constexpr double kDefaultSampleRate = 44100.0;
constexpr int32_t kDefaultBlockSize = 1024;
constexpr double kResetFade = 0.99609375;  // 255/256 per frame of a reset block

class TarvexVstEditor;

// Threads. Host and editor calls (parameters, programs, names) may come from
// any host thread; processReplacing and processEvents from the audio thread.
//  - Single values shared by the threads are Relaxed atomics.
//  - Parameter changes from the host side raise a pending flag per
//    descriptor; the audio thread applies them to the engine at the start of
//    its next block, so the engine is written by the audio thread only.
//  - A program switch writes all 144 host-side values, and a copy of them in
//    `programValues_`, between two increments of `programVersion_` and then
//    leaves `resetRequested_` set. The audio thread applies that copy during a
//    reset block, which renders no voice, and keeps `resetRequested_` set
//    (trying again next block) if a switch was in progress or began meanwhile.
//    No rendered sample sees half a program. Host changes made after the
//    switch are not in the copy: their pending flags stay raised, and the
//    block after the reset block glides to them as to any host change.
class TarvexVst final : public vst::AudioEffectX, public ParameterOwner, public DemoTarget, public PanelHost {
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
    // The private requests of core/vst/VendorRequests.h: the demo buttons, the
    // seed of the random generators and the scripted offscreen editor.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    // The state a host saves with a session (bank form) or a preset (program
    // form): the current program, its name, values and "*", and in the bank
    // form every other working-bank program that differs from the stored
    // bank. A chunk that is not whole and ours changes nothing and is refused.
    // Host user-interface thread.
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset) override;

    // Programs.
    ProgramRecord& currentRecord() override { return *currentProgram_.load(std::memory_order_acquire); }
    int32_t currentProgramIndex() const override { return curProgramIndex_.load(); }
    ProgramBank& working() { return *workingBank_; }
    ProgramBank& stored() { return *storedBank_; }
    const ProgramBank& stored() const override { return *storedBank_; }
    // Host side: the record's values become the parameters' values; the
    // engine takes them whole at the start of the next block, with a reset
    // block when withReset (a program switch) and without (a program load).
    void applyProgram(const ProgramRecord& record, bool withReset = false);
    void markProgramEdited() override;
    bool isProgramEdited() const override { return programEdited_.load(); }

    // Program actions of the editor (user-interface thread). The questions
    // and file choices go through the platform services (the editor's, unless
    // a test sets others); without them an edited program is never dropped
    // and no file is chosen.
    void setPlatformServices(PlatformServices* services) { platform_ = services; }
    void selectProgramFromEditor(int32_t program) override;
    bool confirmLoseEdit();
    void loadPatchFromFile() override;
    void savePatchToFile() override;
    void loadFromClipboard() override;
    void copyToClipboard() override;
    // Stores the current program (bank "B" only) into the stored bank and
    // the user bank file. A store that did not reach the disk leaves the
    // program marked edited and is told to the user through the platform
    // services; the report says what happened.
    StoreReport storeToProgram();
    void storeCurrentProgram() override { storeToProgram(); }
    // What start-up found in the user bank file (describeBankLoad tells it).
    const BankLoadReport& userBankReport() const { return bankLoadReport_; }
    bool isClipboardFull() const override { return clipboardFull_; }

    // The demo buttons (any thread; the player carries the requests out on
    // the audio thread).
    void toggleDemo() override { demoPlayer_.toggleDemo(); }
    void toggleDemoAuto() override { demoPlayer_.toggleDemoAuto(); }
    void stopDemo() override { demoPlayer_.stopDemo(); }
    bool isDemoPlaying() const override { return demoPlayer_.isPlaying(); }
    bool isDemoAuto() const override { return demoPlayer_.isAuto(); }
    int32_t slotControllerNumber(int32_t slot) const override {
        return slot >= 0 && slot < kControllerSlots ? controllerNumber_[slot].load() : 0;
    }

    // The editor and the records of its elements (user-interface thread). The
    // editor is owned by the base (setEditor); the records live here.
    TarvexVstEditor& editor() { return *editorObject_; }
    EditorState& editorState() { return editorState_; }
    void refreshHostDisplay() override { updateDisplay(); }
    void beginParameterEdit(int32_t index) override { beginEdit(index); }
    void endParameterEdit(int32_t index) override { endEdit(index); }
    bool takeProgramBrowserChange() override { return programBrowserDirty_.exchange(false); }
    // Whether the program browser has something new to show (for tests; the
    // editor takes it with takeProgramBrowserChange).
    bool programBrowserChanged() const { return programBrowserDirty_.load(); }

    // MIDI learning: the editor arms a slot, the audio thread learns it.
    int32_t learnSlot() const override { return learnTarget_; }
    void startLearning(int32_t slot) override;
    void stopLearning() override { learnTarget_ = -1; }
    // The controller that the armed slot would learn when it moves on, or -1.
    int32_t learnCandidate() const { return learnCandidate_; }

    // Parameters.
    ParameterX* parameter(int32_t index) {
        return index >= 0 && index < kParameterCount ? parameters_[index].get() : nullptr;
    }
    const ParameterX* parameter(int32_t index) const override {
        return index >= 0 && index < kParameterCount ? parameters_[index].get() : nullptr;
    }
    // The descriptors in creation order, linked through ParameterX::next.
    ParameterX* firstParameter() override { return parameterList_; }
    void noteParameterPending() override { parametersPending_.store(true, std::memory_order_release); }
    void automateParameter(int32_t index, float value) override { setParameterAutomated(index, value); }

    // Audio side: controller windows (called by MIDI intake and the demo player).
    void applyControllerWindows(int32_t mask);
    void releaseControllerWindows();
    // Audio side: one sample of parameter glides.
    void glideStep();
    // Audio side: d has begun a glide; glideStep visits only such parameters.
    void noteGliding(ParameterX& d) override {
        if (d.inGlideList) return;
        d.inGlideList = true;
        gliding_[glidingCount_++] = &d;
    }
    void noteLeftProgramValue(const ParameterX& d) override { programRest_.resting[d.index] = false; }
    // Audio side: the host's parameter changes since the last block.
    void takePendingParameterChanges();

    // Audio side: one MIDI message, from the event queue or the demo player.
    void dispatchMidi(int status, int data1, int data2) override;
    // Audio side: bend back to 0 and every parameter released from its controller.
    void resetControllers() override;
    void allNotesOff() override { synth_->keyboard.allNotesOff(); }
    void setOutputGain(double gain) override { outputGain_ = gain; }
    DemoPlayer& demo() { return demoPlayer_; }

    SynthEngine& engine() override { return *synth_; }
    double sampleRateHz() const override { return sampleRateValue_.load(); }
    bool isResetRequested() const { return resetRequested_.load(); }

    // Audio side: the controller number of slot 0 (the wheel) to 4, and the
    // window offset each of the 16 MIDI depths stands at.
    int32_t controllerNumber(int32_t slot) const { return controllerNumber_[slot]; }
    void setControllerNumber(int32_t slot, int32_t number) override { controllerNumber_[slot] = number; }
    std::array<double, kMidiDepthCount>& controllerOffsets() { return controllerOffset_; }
    // Audio side: the last sample the engine rendered, before the output gain.
    const std::array<double, 2>& lastOutput() const { return lastOutput_; }
    // Whether the render loop steps each voice through the event-free
    // stretches of a block (the default) or steps every voice sample by
    // sample, the reference the other must match bit for bit. Set it before
    // the first block or from the audio thread.
    void setVoiceStretches(bool on) { voiceStretches_ = on; }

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
    // Reads the 144 values the last program write gave; applies them when no
    // program was being written meanwhile. Returns whether it applied them.
    bool takeWholeProgram();
    // Host side: brackets the writing of a whole program into the descriptors.
    void beginProgramWrite();
    void endProgramWrite(bool withReset);
    void renderResetBlock(float* left, float* right, int32_t frames);
    void takeSampleRateChange();
    void takeSeedRequest();
    void controlChange(int number, int value);
    void learnController(int number, int value);

    std::unique_ptr<SynthEngine> synth_;
    TarvexVstEditor* editorObject_ = nullptr;
    PlatformServices* platform_ = nullptr;
    DemoPlayer demoPlayer_{*this};
    std::atomic<ProgramRecord*> currentProgram_{nullptr};
    std::unique_ptr<ProgramBank> workingBank_;
    std::unique_ptr<ProgramBank> storedBank_;
    std::unique_ptr<ProgramRecord> clipboardProgram_;
    Relaxed<bool> clipboardFull_ = false;
    std::filesystem::path userBankPath_;
    BankLoadReport bankLoadReport_;
    std::string chunk_;  // the bytes the last getChunk handed to the host
    std::array<std::unique_ptr<ParameterX>, kParameterCount> parameters_;
    ParameterX* parameterList_ = nullptr;
    std::array<ParameterX*, kParameterCount> creationOrder_{};  // the same list as an array

    // Set whenever the program browser has something new to show; the editor
    // clears it when it redraws.
    std::atomic<bool> programBrowserDirty_{true};

    // Controllers and learning, shared by the laws, the MIDI intake and the editor.
    std::array<double, kMidiDepthCount> controllerOffset_{};  // audio side
    // Whether a parameter may follow a controller window: raised when one
    // starts following, lowered when releaseControllerWindows ended them all.
    bool windowsFollowed_ = false;  // audio side
    std::array<Relaxed<int32_t>, kControllerSlots> controllerNumber_{};
    Relaxed<int32_t> learnTarget_ = -1;
    Relaxed<int32_t> learnCandidate_ = -1;
    Relaxed<int32_t> learnCandidateValue_ = 0;

    std::array<double, 2> lastOutput_{};  // audio side
    // Event-free stretches (audio side): shorter ones are not worth the set-up.
    static constexpr int32_t kMinStretch = 2;
    bool voiceStretches_ = true;
    std::array<StereoOutput, SynthEngine::kMaxStretch> stretchOutput_{};
    // The output gain of each sample whose mangler step is held.
    std::array<double, SpectralMangler::kMaxStretch> heldGain_{};
    // out times gain into sample i of the host's buffers.
    void writeOutput(const StereoOutput& out, double gain, float* left, float* right, int32_t i);
    // The held samples, the first of them at sample from.
    void writeHeldOutput(float* left, float* right, int32_t from);
    // The stretch of at most `remaining` samples after the current one in
    // which no event, song tick or glide falls and no voice draws a random
    // number, already counted off the event queue or the song; 0 for none.
    int32_t takeQuietStretch(int32_t remaining);
    double outputGain_ = 1.0;  // the demo's song gain while it plays (audio side)

    Relaxed<double> sampleRateValue_ = kDefaultSampleRate;
    Relaxed<int32_t> curProgramIndex_ = 0;
    std::atomic<bool> resetRequested_{true};
    // A whole program to apply without a reset block (the load actions).
    std::atomic<bool> programApplyRequested_{false};
    struct ProgramSnapshot {
        std::array<double, kParameterCount> value{};
        std::array<int32_t, kParameterCount> choice{};
    };
    // What the last program write gave each parameter (host side), read by
    // the audio side under `programVersion_`.
    struct ProgramValues {
        std::array<Relaxed<double>, kParameterCount> value{};
        std::array<Relaxed<int32_t>, kParameterCount> choice{};
    };
    ProgramValues programValues_;
    ProgramSnapshot programSnapshot_;  // audio side
    // The value and choice each parameter took at the last program switch,
    // kept side by side for the next one: a parameter that still rests there
    // (nothing moved it since, and the rate is the same) is passed over
    // without reading its descriptor when the next program has the same
    // value and choice, which is what its own check would find.
    struct ProgramRest {
        std::array<uint64_t, kParameterCount> valueBits{};
        std::array<int32_t, kParameterCount> choice{};
        std::array<bool, kParameterCount> resting{};
        uint64_t rateBits = 0;
        std::array<int32_t, kParameterCount> toSnap{};  // the switch's list of the others
    };
    ProgramRest programRest_;                             // audio side
    std::array<ParameterX*, kParameterCount> gliding_{};  // audio side
    int glidingCount_ = 0;
    std::atomic<bool> programEdited_{false};
    std::atomic<bool> parametersPending_{false};
    std::atomic<bool> sampleRateChanged_{false};
    // A seed from the host, taken by the audio thread at its next block.
    std::atomic<uint64_t> requestedSeed_{0};
    std::atomic<bool> seedRequested_{false};
    std::atomic<uint32_t> programVersion_{0};
    std::atomic<int32_t> programSwitchesInProgress_{0};

    // Last, so that the element records go first, while the descriptors they
    // show still exist.
    EditorState editorState_{*this};
};

}  // namespace vortan
