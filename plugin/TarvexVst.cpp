// The host side of the plug-in object: construction, host calls, program
// switching and the program actions of the editor.
#include "plugin/TarvexVst.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CopyText.h"
#include "core/Laws.h"
#include "editor/TarvexVstEditor.h"
#include "editor/PanelLayout.h"
#include "editor/ValueControlLayout.h"
#include "storage/ProgramChunk.h"
#include "storage/Utf8Path.h"
#include "storage/ProgramText.h"
#include "storage/UserBank.h"

namespace vortan {

namespace {

// Connects the host and the editor's program actions to the synth's programs and parameters.
// Records go from the stored bank to the working bank, and applyProgram carries the current
// working record into the parameters and a snapshot of their values. Changes for rendering are
// announced through atomic flags and a version counter, set after the data they announce. Host
// switches and restored chunks end in setProgram, which asks for a reset; loaded patches and
// clipboard pastes end in takeLoadedProgram, which does not. The edit mark decides whether the
// editor's actions ask before replacing the current program.
constexpr const char* kEffectName = "The Vortan";
constexpr const char* kVendorName = "Ostrel Synth";
constexpr const char* kProductName = "The Vortan V1.10";
constexpr const char* kOutputLabelPrefix = "Vstx ";
constexpr int kEffectNameLength = 32;
constexpr int kVendorLength = 64;
// Counted without the terminating zero, which getOutputProperties adds for snprintf.
constexpr int kPinLabelLength = 63;
constexpr int32_t kMidiInputChannels = 1;
constexpr int32_t kSynthCategory = 2;
// Sample rates taken from a host, generous around every real rate; anything
// else keeps the last good rate. Below about 10 Hz the voices' DC blockers
// (corner 20 Hz) turn unstable and their state becomes infinite for good.
constexpr float kLowestSampleRate = 1000.0f;
constexpr float kHighestSampleRate = 768000.0f;
constexpr std::array<int32_t, kControllerSlots> kDefaultControllerNumbers = {1, 16, 17, 18, 71};
constexpr const char* kCanDoYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"};

constexpr const char* kLoseEditText = "Lose current edit?";
constexpr const char* kLoseEditCaption = "Program Edited";
constexpr const char* kLoadTitle = "Load a Single Patch";
constexpr const char* kSaveTitle = "Save a Single Sound";
constexpr const char* kPatchExtension = ".ppp";
constexpr const char* kStoreCaption = "Store to Program";

}  // namespace

// The order matters: the editor supplies the platform services, the banks must be filled before a
// program is applied, and the parameters must exist before the controls and panel elements look
// them up.
TarvexVst::TarvexVst(vst::HostCallback host)
    : AudioEffectX(host, kProgramCount, kParameterCount), clipboardProgram_(std::make_unique<ProgramRecord>()) {
    sampleRate_ = static_cast<float>(kDefaultSampleRate);
    blockSize_ = kDefaultBlockSize;
    buildEngine();
    // The base owns the editor from now on and tells the host it has one.
    editorObject_ = new TarvexVstEditor(*this, editorState_);
    setEditor(editorObject_);
    platform_ = &editorObject_->platformServices();
    userBankPath_ = userBankPath();
    for (int s = 0; s < kControllerSlots; ++s) controllerNumber_[s] = kDefaultControllerNumbers[s];

    workingBank_ = std::make_unique<ProgramBank>();
    storedBank_ = std::make_unique<ProgramBank>();
    // Points into the working bank before it is filled. loadProgramBanks assigns the contents and
    // does not replace the bank object, so the pointer stays valid.
    currentProgram_.store(&(*workingBank_)[0]);
    loadProgramBanks();
    // Owners are set once the banks are filled, because filling assigns whole records; setChunk
    // does the same after its assignments.
    for (ProgramRecord& r : *workingBank_) r.owner = this;
    for (ProgramRecord& r : *storedBank_) r.owner = this;
    clipboardProgram_->owner = this;

    buildParameterTable();
    buildValueControls(*editorObject_, [this](int32_t index) { return parameter(index); },
                       editorState_.plainControls, editorState_.modulatedControls);
    buildPanelElements(*this, [this](int32_t index) { return parameter(index); }, editorState_);

    resetRequested_.store(true);
    curProgramIndex_ = 0;
    curProgram_ = 0;
    currentProgram_.store(&(*workingBank_)[0]);
    programEdited_.store(false);
    applyProgram(currentRecord(), true);
    // Nothing renders yet: the engine takes the program here, and again in the
    // first block, which is a reset block.
    takeWholeProgram();
    demoPlayer_.selectDemoSong(0);
    updateDisplay();

    setNumInputs(0);
    setNumOutputs(kOutputCount);
    canProcessReplacing(true);
    // Tells the host to save and restore through getChunk and setChunk rather than parameter by
    // parameter.
    programsAreChunks(true);
    isSynth(true);
    setUniqueID(kUniqueId);
    setVersion(kEffectVersion);
}

TarvexVst::~TarvexVst() {
    // The editor goes first: a window the host left open holds views of the
    // element records.
    setEditor(nullptr);
    // Both pointers lead into the editor just released. Clearing them makes the null tests in the
    // program actions and vendorSpecific hold.
    editorObject_ = nullptr;
    platform_ = nullptr;
}

void TarvexVst::buildEngine() {
    synth_ = std::make_unique<SynthEngine>();
    // The clock in whole seconds is the seed, so instances made in different seconds start
    // differently. kVendorSeedRandom lets a caller ask for a fixed one.
    synth_->initEngine(kDefaultSampleRate, static_cast<uint32_t>(std::time(nullptr)));
}

void TarvexVst::loadProgramBanks() {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    bankLoadReport_ = vortan::loadProgramBanks(storedBank_->data(), userBankPath_);
    *workingBank_ = *storedBank_;
}

// Creates the parameters in kCreationOrder and links them into a list in that same order, while
// parameters_ stays addressed by index.
void TarvexVst::buildParameterTable() {
    ParameterX* previous = nullptr;
    int32_t created = 0;
    for (int32_t index : kCreationOrder) {
        parameters_[index] = std::make_unique<ParameterX>(kParameterTable[index], this);
        ParameterX* d = parameters_[index].get();
        creationOrder_[created++] = d;
        if (previous != nullptr)
            previous->next = d;
        else
            parameterList_ = d;
        previous = d;
    }
    // A second pass, because a companion's master may come later in the creation order and would
    // still be null in the first loop.
    for (auto& d : parameters_)
        if (d->isCompanion()) d->master = parameters_[d->row.master].get();
}

// ---- Host calls -------------------------------------------------------------

void TarvexVst::setSampleRate(float rate) {
    // Written so that NaN fails the test too.
    if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate)) return;
    AudioEffectX::setSampleRate(rate);
    // Stored before the flag's release below, so a thread that acquires the flag also sees the new
    // rate.
    sampleRateValue_ = static_cast<double>(rate);
    // The audio thread re-derives what depends on the rate before its next block.
    sampleRateChanged_.store(true, std::memory_order_release);
}

void TarvexVst::setParameter(int32_t index, float value) {
    ParameterX* d = parameter(index);
    // Unknown indices and parameters currently closed to the host are ignored without a report.
    if (d == nullptr || !d->acceptHostChanges.load()) return;
    // Hosts may send values outside 0..1; NaN carries no value at all.
    if (std::isnan(value)) return;
    // What getParameter returned is written back as it is, even when a stored
    // value out of range made it lie outside 0..1.
    if (value != d->getNormalized()) {
        // A new value of 1.2 becomes 1 and -0.1 becomes 0.
        if (value < 0.0f) value = 0.0f;
        if (value > 1.0f) value = 1.0f;
    }
    d->setNormalized(value);
}

float TarvexVst::getParameter(int32_t index) {
    const ParameterX* d = parameter(index);
    return d != nullptr ? d->getNormalized() : 0.0f;
}

void TarvexVst::getParameterName(int32_t index, char* text) {
    const ParameterX* d = parameter(index);
    std::strcpy(text, d != nullptr ? d->row.shortName : "");
}

void TarvexVst::getParameterDisplay(int32_t index, char* text) {
    const ParameterX* d = parameter(index);
    if (d == nullptr) {
        text[0] = 0;
        return;
    }
    d->displayText(text, kDisplayTextSize);
}

void TarvexVst::setProgram(int32_t program) {
    // One unsigned comparison rejects both ends: -1 turns into 4294967295, which is above the
    // count.
    if (static_cast<uint32_t>(program) >= static_cast<uint32_t>(kProgramCount)) return;
    resetRequested_.store(true);
    curProgramIndex_ = program;
    curProgram_ = program;
    // Switching does not restore the stored record, so edits made to a working program are still
    // there when the host returns to it. selectProgramFromEditor restores it first.
    currentProgram_.store(&(*workingBank_)[program], std::memory_order_release);
    programEdited_.store(false);
    programBrowserDirty_.store(true);
    applyProgram(currentRecord(), true);
    demoPlayer_.selectDemoSong(program);
    updateDisplay();
}

void TarvexVst::beginProgramWrite() {
    // The version moves at the start and the end of a write: 4 becomes 5 during it and 6 after it,
    // so a reader can tell that values changed under it. Two overlapping writes would also show 6
    // while unfinished, which is why the writes in progress are counted separately.
    programSwitchesInProgress_.fetch_add(1);
    programVersion_.fetch_add(1);
}

void TarvexVst::endProgramWrite(bool withReset) {
    programVersion_.fetch_add(1);
    programSwitchesInProgress_.fetch_sub(1);
    // The request is raised after the write is closed, so whoever acts on it finds a complete set
    // of values.
    if (withReset)
        resetRequested_.store(true);
    else
        programApplyRequested_.store(true);
}

// Each parameter takes its value from the record first; the snapshot then copies what the
// parameter holds, not the record's raw field.
void TarvexVst::applyProgram(const ProgramRecord& record, bool withReset) {
    beginProgramWrite();
    for (int32_t index : kApplyOrder) {
        ParameterX& d = *parameters_[index];
        d.takeProgramValue(record);
        programValues_.value[index] = d.value.load();
        programValues_.choice[index] = d.choice.load();
    }
    endProgramWrite(withReset);
}

void TarvexVst::markProgramEdited() {
    // The exchange lets just the first edit after a clean state refresh the browser; further edits
    // change nothing.
    if (!programEdited_.exchange(true)) programBrowserDirty_.store(true);
}

void TarvexVst::setProgramName(const char* name) {
    // Renames the working record; the stored one keeps its name until storeToProgram.
    currentRecord().setName(name);
    programBrowserDirty_.store(true);
    updateDisplay();
}

void TarvexVst::getProgramName(char* name) { copyCut(name, currentRecord().name, kProgramNameLength); }

// The category argument is ignored, as there is a single list of programs.
bool TarvexVst::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) return false;
    copyCut(text, (*workingBank_)[index].name, kProgramNameLength);
    return true;
}

bool TarvexVst::getOutputProperties(int32_t index, vst::PinProperties* properties) {
    if (index < 0 || index >= kOutputCount) return false;
    // Labels count from 1, so output 0 reads "Vstx 1".
    std::snprintf(properties->label, kPinLabelLength + 1, "%s%d", kOutputLabelPrefix, index + 1);
    properties->flags = 3;  // active and stereo
    return true;
}

int32_t TarvexVst::getNumMidiInputChannels() { return kMidiInputChannels; }

bool TarvexVst::getEffectName(char* text) {
    copyCut(text, kEffectName, kEffectNameLength);
    return true;
}

bool TarvexVst::getVendorString(char* text) {
    copyCut(text, kVendorName, kVendorLength);
    return true;
}

bool TarvexVst::getProductString(char* text) {
    copyCut(text, kProductName, kVendorLength);
    return true;
}

int32_t TarvexVst::getVendorVersion() { return kVendorVersion; }

int32_t TarvexVst::canDo(const char* text) {
    for (const char* yes : kCanDoYes)
        if (std::strcmp(text, yes) == 0) return 1;
    // In the VST convention -1 is a definite no, while 0 would mean "don't know".
    return -1;
}

int32_t TarvexVst::getPlugCategory() { return kSynthCategory; }

// ---- Program actions ---------------------------------------------------------

bool TarvexVst::confirmLoseEdit() {
    if (!programEdited_.load()) return true;
    // Without a platform nobody can be asked, so an edited program counts as not released and the
    // caller gives up.
    return platform_ != nullptr && platform_->confirm(kLoseEditText, kLoseEditCaption);
}

void TarvexVst::selectProgramFromEditor(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    if (!confirmLoseEdit()) return;
    // Choosing a program from the editor, the current one too, brings back its
    // stored state.
    (*workingBank_)[program] = (*storedBank_)[program];
    setProgram(program);
}

void TarvexVst::loadPatchFromFile() {
    // The question comes before the file dialog; refusing it, or cancelling the dialog, leaves the
    // program as it was.
    if (!confirmLoseEdit() || platform_ == nullptr) return;
    std::string path;
    if (!platform_->chooseFile(FileChoiceKind::Load, kLoadTitle, PatchFileType{}, std::string(), path)) return;
    // Fields the file leaves out keep their values; further programs in the
    // file are ignored.
    if (!readProgramFile(pathFromUtf8(path), &currentRecord(), 1)) return;
    takeLoadedProgram();
}

// Shared end of a file load and a paste, called once the current record has been replaced. Passing
// false requests an apply without the reset that setProgram brings.
void TarvexVst::takeLoadedProgram() {
    programEdited_.store(false);
    programBrowserDirty_.store(true);
    applyProgram(currentRecord(), false);
    updateDisplay();
    demoPlayer_.selectDemoSong(curProgramIndex_);
}

void TarvexVst::savePatchToFile() {
    if (platform_ == nullptr) return;
    std::string path;
    // A program named "Pad" is offered as "Pad.ppp".
    const std::string initialName = std::string(currentRecord().name) + kPatchExtension;
    if (!platform_->chooseFile(FileChoiceKind::Save, kSaveTitle, PatchFileType{}, initialName, path)) return;
    writeProgramFile(pathFromUtf8(path), &currentRecord(), 1);
}

void TarvexVst::loadFromClipboard() {
    if (!clipboardFull_ || !confirmLoseEdit()) return;
    // Overwrites the working record alone, so choosing the program again in the editor brings back
    // the stored one.
    currentRecord() = *clipboardProgram_;
    takeLoadedProgram();
}

void TarvexVst::copyToClipboard() {
    *clipboardProgram_ = currentRecord();
    clipboardFull_ = true;
}

StoreReport TarvexVst::storeToProgram() {
    const int32_t program = curProgramIndex_;
    // Programs below kFirstUserProgram are refused before any file is touched, and without a
    // notice; the caller learns it from the report.
    if (program < kFirstUserProgram || program >= kProgramCount) {
        StoreReport refused;
        refused.problem = StoreProblem::NotUserProgram;
        return refused;
    }
    // The user bank counts from its own start, so program kFirstUserProgram goes to slot 0.
    const StoreReport report = storeToUserBank(userBankPath_, program - kFirstUserProgram, currentRecord());
    // On any result but NotRead the stored bank in memory takes the record, even if the disk did
    // not. Choosing the program again then brings back this version, while the edit mark stays.
    if (report.result != StoreResult::NotRead) (*storedBank_)[program] = currentRecord();
    // The edit mark goes only with a program that is on disk.
    if (report.result == StoreResult::Stored && programEdited_.exchange(false)) programBrowserDirty_.store(true);
    if (const std::string notice = describeStore(report); !notice.empty() && platform_ != nullptr)
        platform_->inform(notice.c_str(), kStoreCaption);
    return report;
}

// ---- Private requests --------------------------------------------------------

intptr_t TarvexVst::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    // Calls that do not carry this plug-in's own id are answered with 0.
    if (index != kUniqueId) return 0;
    switch (value) {
        case kVendorToggleDemo: return demoPlayer_.toggleDemo() ? 1 : 0;
        case kVendorToggleDemoAuto: return demoPlayer_.toggleDemoAuto() ? 1 : 0;
        case kVendorIsDemoPlaying: return demoPlayer_.isPlaying() ? 1 : 0;
        case kVendorSeedRandom:
            if (ptr == nullptr) return 0;
            // The seed goes in before the flag's release store, so a thread that acquires the flag
            // reads this seed. ptr must point to a 64-bit value.
            requestedSeed_.store(*static_cast<const uint64_t*>(ptr), std::memory_order_relaxed);
            seedRequested_.store(true, std::memory_order_release);
            return 1;
        default:
            if (value >= kVendorEditorFirst && value <= kVendorEditorLast && editorObject_ != nullptr)
                return editorObject_->scripted(value, ptr, opt) ? 1 : 0;
            return 0;
    }
}

int32_t TarvexVst::getChunk(void** data, bool isPreset) {
    // The bytes live in a member because the host reads them after this returns. The next getChunk
    // replaces them, so the pointer is good until then.
    chunk_ = writeChunk(isPreset ? ChunkForm::Program : ChunkForm::Bank, curProgramIndex_, programEdited_.load(),
                        workingBank_->data(), storedBank_->data());
    *data = chunk_.data();
    return static_cast<int32_t>(chunk_.size());
}

int32_t TarvexVst::setChunk(const void* data, int32_t byteSize, bool isPreset) {
    if (data == nullptr || byteSize <= 0) return 0;
    const ChunkForm form = isPreset ? ChunkForm::Program : ChunkForm::Bank;
    std::optional<ChunkContents> contents =
        readChunk(form, std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(byteSize)));
    // The chunk is parsed completely before a bank is changed, so an unreadable one leaves the
    // programs as they were.
    if (!contents) return 0;
    ProgramBank& working = *workingBank_;
    const int32_t current = contents->current.number;
    // A session's bank: the programs it does not list are as stored.
    if (form == ChunkForm::Bank) {
        for (int32_t p = 0; p < kProgramCount; ++p)
            if (p != current) working[p] = (*storedBank_)[p];
        for (const ChunkProgram& changed : contents->changed) working[changed.number] = changed.record;
    }
    // Written after the changed programs, so the current record wins if its number is listed there
    // too. In the Program form this is the one record replaced, at the number the chunk carries.
    working[current] = contents->current.record;
    for (ProgramRecord& r : working) r.owner = this;
    // Then as a host's switch: the program at once, with a reset block.
    setProgram(current);
    // Must follow setProgram, which clears the edit mark.
    if (contents->currentEdited) markProgramEdited();
    return 1;
}

}  // namespace vortan
