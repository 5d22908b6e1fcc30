// Construction, host calls and program switching of the plug-in object.
#include "core/TarvexVst.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/CopyText.h"
#include "core/Laws.h"
#include "editor/Buttons.h"
#include "editor/Dropdown.h"
#include "editor/ProgramBrowser.h"
#include "editor/TarvexVstEditor.h"
#include "editor/ValueControl.h"
#include "storage/UserBank.h"

namespace vortan {

namespace {

// Builds and tears down the synthesizer object a VST host talks to, answers the host's questions
// about names, pins and abilities, and switches programs. Construction runs in a fixed order:
// engine, editor, banks, parameter table, then the first program. After that, host calls change
// host-side values and raise atomic flags, and the audio thread picks those up at its next block.
// A program switch copies a record into the parameters between two version steps, so the audio
// thread can tell a finished program from one still being written.
constexpr const char* kEffectName = "The Vortan";
constexpr const char* kVendorName = "Ostrel Synth";
constexpr const char* kProductName = "The Vortan V1.10";
constexpr const char* kOutputLabelPrefix = "Vstx ";
constexpr int kEffectNameLength = 32;
constexpr int kVendorLength = 64;
// Counts characters without the terminator, so the formatting call that uses it passes one more as
// the buffer size.
constexpr int kPinLabelLength = 63;
constexpr int32_t kMidiInputChannels = 1;
constexpr int32_t kSynthCategory = 2;
constexpr std::array<int32_t, kControllerSlots> kDefaultControllerNumbers = {1, 16, 17, 18, 71};
// Matched whole and case-sensitively by canDo; a string absent from here is answered with a
// definite no.
constexpr const char* kCanDoYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"};


// The time-law constants are single-precision values widened to double.
double timeBaseConstant() { return static_cast<double>(0.01f); }
// About 6.9078, so timeBase * exp(timeSpan * x) runs from 0.01 at x = 0 to 10 at x = 1.
double timeSpanConstant() { return static_cast<double>(std::log(1000.0f)); }

}  // namespace

// The two attack constants describe the straight line through the origin that touches timeBase *
// exp(timeSpan * x). They meet at x = attackKnee, about 0.1448, where both give timeBase * e,
// about 0.0272, with the same slope of about 0.1878. The initializers call the functions rather
// than read the other members, so they do not depend on the order in which the members are
// declared.
TarvexVst::TarvexVst(vst::HostCallback host)
    : AudioEffectX(host, kProgramCount, kParameterCount),
      clipboardProgram(std::make_unique<ProgramRecord>()),
      timeBase(timeBaseConstant()),
      timeSpan(timeSpanConstant()),
      attackSlope(std::exp(1.0) * timeSpanConstant() * timeBaseConstant()),
      attackKnee(1 / timeSpanConstant()) {
    sampleRate = static_cast<float>(kDefaultSampleRate);
    blockSize = kDefaultBlockSize;
    buildEngine();
    // The editor registers itself with the base, which owns it from now on.
    editorObject = new TarvexVstEditor(*this);
    buildUserBankPath(userBankPath);
    for (int s = 0; s < kControllerSlots; ++s) controllerNumber[s] = kDefaultControllerNumbers[s];

    // The banks are filled in place later, so the address of program 0 taken here stays valid
    // after the load.
    workingBank = std::make_unique<ProgramBank>();
    storedBank = std::make_unique<ProgramBank>();
    currentProgram.store(&(*workingBank)[0]);
    loadProgramBanks();
    // Owners are set after the load and the bank copy, so every record ends up pointing at this
    // object whatever the copy does with that field.
    for (ProgramRecord& r : *workingBank) r.owner = this;
    for (ProgramRecord& r : *storedBank) r.owner = this;
    clipboardProgram->owner = this;

    // Must come before applyProgram, which dereferences the parameter slots without a null check.
    buildParameterTable();
    programBrowser = std::make_unique<ProgramBrowser>(*this);

    resetRequested.store(true);
    curProgramIndex = 0;
    curProgram = 0;
    currentProgram.store(&(*workingBank)[0]);
    programEdited.store(false);
    applyProgram(currentRecord(), true);
    // Nothing renders yet: the engine takes the program here, and again in the
    // first block, which is a reset block.
    takeWholeProgram();
    demoPlayer.selectDemoSong(0);
    updateDisplay();

    // Replaces the base constructor's default of one input; a synthesizer takes events, not audio.
    setNumInputs(0);
    setNumOutputs(kOutputCount);
    canProcessReplacing(true);
    isSynth(true);
    setUniqueID(kUniqueId);
    setVersion(kEffectVersion);
}

// The base destructor would also delete the editor, but only after the members of this class are
// gone, so it is done here while they still exist.
TarvexVst::~TarvexVst() {
    // The editor goes first: a window the host left open holds views of the
    // element records.
    setEditor(nullptr);
    editorObject = nullptr;
    platform = nullptr;
    releaseEditorElements();
}

namespace {
// The head moves on to the next element before the current one is deleted, so it never points at a
// dying element. It ends as null, which makes a second call on the same list do nothing.
template <typename Element>
void deleteList(Element*& head) {
    while (head != nullptr) delete std::exchange(head, head->next);
}
}  // namespace

void TarvexVst::releaseEditorElements() {
    draggedGraph = nullptr;
    deleteList(modulatedControls);
    deleteList(plainControls);
    deleteList(buttonList);
    deleteList(midiContList);
    deleteList(dropdownList);
    deleteList(helpList);
}

void TarvexVst::buildEngine() {
    synth = std::make_unique<SynthEngine>();
    // The second argument is the clock in whole seconds, so two instances built within the same
    // second pass the same value.
    synth->initEngine(kDefaultSampleRate, static_cast<uint32_t>(std::time(nullptr)));
}

void TarvexVst::loadProgramBanks() {
    // The qualifier is needed because this member has the same name and would hide the free
    // function. The copy that follows lets the working programs change while the stored ones stay
    // as loaded.
    vortan::loadProgramBanks(storedBank->data(), userBankPath);
    *workingBank = *storedBank;
}

// Slots are addressed by parameter number, while the linked list follows kCreationOrder. That
// table has to name each number exactly once: a gap leaves a null slot that the last loop
// dereferences, and a repeat destroys a descriptor the list still links to.
void TarvexVst::buildParameterTable() {
    ParameterX* previous = nullptr;
    for (int32_t index : kCreationOrder) {
        parameters[index] = std::make_unique<ParameterX>(kParameterTable[index], this);
        ParameterX* d = parameters[index].get();
        if (previous != nullptr)
            previous->next = d;
        else
            parameterList = d;
        previous = d;
    }
    // Masters are linked in a second pass because a companion may be created before its master.
    for (auto& d : parameters)
        if (d->isCompanion()) d->master = parameters[d->row.master].get();
}

// ---- Host calls -------------------------------------------------------------

void TarvexVst::setSampleRate(float rate) {
    // A rate that is not a positive number would make every law divide by it.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    AudioEffectX::setSampleRate(rate);
    // Rate and period are stored before the flag is raised, so a thread that acts on the flag
    // finds both new values.
    sampleRateValue = static_cast<double>(rate);
    samplePeriod = 1.0 / static_cast<double>(rate);
    // The audio thread re-derives what depends on the rate before its next block.
    sampleRateChanged.store(true, std::memory_order_release);
}

void TarvexVst::setParameter(int32_t index, float value) {
    ParameterX* d = parameter(index);
    if (d == nullptr || !d->acceptHostChanges.load()) return;
    // Hosts may send values outside 0..1; NaN carries no value at all.
    if (std::isnan(value)) return;
    // The clamp also handles infinities, so 1.5 and +infinity both become 1. NaN had to be turned
    // away earlier because it fails both comparisons and would pass through.
    if (value < 0.0f) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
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
    // One unsigned comparison rejects both ends: -1 becomes 4294967295, which is far above the
    // last program.
    if (static_cast<uint32_t>(program) >= static_cast<uint32_t>(kProgramCount)) return;
    // Raised before any value changes, so that the audio thread turns to a silent reset block
    // instead of rendering from a half-written program. applyProgram raises it again at the end in
    // case it was consumed meanwhile.
    resetRequested.store(true);
    curProgramIndex = program;
    curProgram = program;
    currentProgram.store(&(*workingBank)[program], std::memory_order_release);
    programEdited.store(false);
    programBrowserDirty.store(true);
    applyProgram(currentRecord(), true);
    demoPlayer.selectDemoSong(program);
    updateDisplay();
}

// The count is kept beside the version because writers may overlap. Two writers that have both
// begun move the version from 4 to 6, which looks like one completed write, but the count of 2
// shows that neither has finished.
void TarvexVst::beginProgramWrite() {
    programSwitchesInProgress.fetch_add(1);
    programVersion.fetch_add(1);
}

void TarvexVst::endProgramWrite(bool withReset) {
    // The version moves before the count drops, so a reader that sees no writer also sees the
    // final version. The request comes last and thus refers to a completely written program.
    programVersion.fetch_add(1);
    programSwitchesInProgress.fetch_sub(1);
    if (withReset)
        resetRequested.store(true);
    else
        programApplyRequested.store(true);
}

void TarvexVst::applyProgram(const ProgramRecord& record, bool withReset) {
    beginProgramWrite();
    for (int32_t index : kApplyOrder) parameters[index]->takeProgramValue(record);
    endProgramWrite(withReset);
}

void TarvexVst::markProgramEdited() {
    // The exchange returns the former mark, so only the first edit after a clear asks the browser
    // to redraw.
    if (!programEdited.exchange(true)) programBrowserDirty.store(true);
}

void TarvexVst::setProgramName(const char* name) {
    currentRecord().setName(name);
    programBrowserDirty.store(true);
    updateDisplay();
}

void TarvexVst::getProgramName(char* name) { copyCut(name, currentRecord().name, kProgramNameLength); }

bool TarvexVst::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) return false;
    // Names come from the working bank, so the host sees a rename before it is stored. The
    // category argument is ignored.
    copyCut(text, (*workingBank)[index].name, kProgramNameLength);
    return true;
}

bool TarvexVst::getOutputProperties(int32_t index, vst::PinProperties* properties) {
    if (index < 0 || index >= kOutputCount) return false;
    // Pins are counted from 0 but labelled from 1: index 0 gives "Vstx 1" and index 1 gives "Vstx
    // 2".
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
    // In the VST interface -1 is a firm no, while 0 would mean "don't know".
    return -1;
}

int32_t TarvexVst::getPlugCategory() { return kSynthCategory; }

intptr_t TarvexVst::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    // Only requests that carry our unique ID are ours; hosts send others.
    if (index != kUniqueId) return 0;
    switch (value) {
        case kVendorToggleDemo: return demoPlayer.toggleDemo() ? 1 : 0;
        case kVendorToggleDemoAuto: return demoPlayer.toggleDemoAuto() ? 1 : 0;
        case kVendorIsDemoPlaying: return demoPlayer.isPlaying() ? 1 : 0;
        default:
            if (value >= kVendorEditorFirst && value <= kVendorEditorLast && editorObject != nullptr)
                return editorObject->scripted(value, ptr, opt) ? 1 : 0;
            return 0;
    }
}

}  // namespace vortan
