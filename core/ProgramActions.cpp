// What the user can do with whole programs from the editor: choose one, load
// and save patch files, use the clipboard, and store into the user bank.
#include <string>

#include "core/TarvexVst.h"
#include "storage/ProgramText.h"
#include "storage/UserBank.h"

namespace vortan {

namespace {
constexpr const char* kLoseEditText = "Lose current edit?";
constexpr const char* kLoseEditCaption = "Program Edited";
constexpr const char* kLoadTitle = "Load a Single Patch";
constexpr const char* kSaveTitle = "Save a Single Sound";
constexpr const char* kPatchExtension = ".ppp";
constexpr int32_t kFirstUserProgram = 128;
}  // namespace

bool TarvexVst::confirmLoseEdit() {
    if (!programEdited.load()) return true;
    return platform != nullptr && platform->confirm(kLoseEditText, kLoseEditCaption);
}

void TarvexVst::selectProgramFromEditor(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    if (!confirmLoseEdit()) return;
    // Choosing a program from the editor, the current one too, brings back its
    // stored state.
    (*workingBank)[program] = (*storedBank)[program];
    setProgram(program);
}

void TarvexVst::loadPatchFromFile() {
    if (!confirmLoseEdit() || platform == nullptr) return;
    std::string path;
    if (!platform->chooseFile(FileChoiceKind::Load, kLoadTitle, PatchFileType{}, std::string(), path)) return;
    // Fields the file leaves out keep their values; further programs in the
    // file are ignored.
    if (!readProgramFile(path, &currentRecord(), 1)) return;
    takeLoadedProgram();
}

void TarvexVst::takeLoadedProgram() {
    programEdited.store(false);
    programBrowserDirty.store(true);
    applyProgram(currentRecord(), false);
    updateDisplay();
    demoPlayer.selectDemoSong(curProgramIndex);
}

void TarvexVst::savePatchToFile() {
    if (platform == nullptr) return;
    std::string path;
    const std::string initialName = std::string(currentRecord().name) + kPatchExtension;
    if (!platform->chooseFile(FileChoiceKind::Save, kSaveTitle, PatchFileType{}, initialName, path)) return;
    writeProgramFile(path, &currentRecord(), 1);
}

void TarvexVst::loadFromClipboard() {
    if (!clipboardFull || !confirmLoseEdit()) return;
    currentRecord() = *clipboardProgram;
    takeLoadedProgram();
}

void TarvexVst::copyToClipboard() {
    *clipboardProgram = currentRecord();
    clipboardFull = true;
}

void TarvexVst::storeToProgram() {
    const int32_t program = curProgramIndex;
    if (program < kFirstUserProgram || program >= kProgramCount) return;
    const StoreResult result = storeToUserBank(userBankPath, program - kFirstUserProgram, currentRecord());
    if (result == StoreResult::NotRead) return;
    (*storedBank)[program] = currentRecord();
    if (programEdited.exchange(false)) programBrowserDirty.store(true);
}

}  // namespace vortan
