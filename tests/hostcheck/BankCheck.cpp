// The user bank check, the same on every system.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ProgramRecord.h"
#include "plugin/UserBankPath.h"
#include "storage/Utf8Path.h"
#include "storage/BankFileSystem.h"
#include "storage/UserBank.h"
#include "tests/hostcheck/CheckPlatform.h"

namespace vortan::check {
namespace {

// Points APPDATA at an emptied folder with a non-ASCII name, lets a plug-in instance make the user
// bank there, then stores one program with the storage code linked into the check itself. What the
// plug-in sees is read back through programNameFromPlugin, which makes a new instance per call, so
// names come from the file and not from an earlier instance's memory. APPDATA must be set before
// the first of these calls. Failed expectations are gathered in ok, so later steps still run and
// report.
constexpr int kStorePosition = 5;
constexpr int kFirstUserProgram = 128;
constexpr char kStoredName[] = "Stored while held";
constexpr int kNameSize = 64;

intptr_t VORTAN_VST_CALL bankHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// The name of a program as a fresh instance of the plug-in reports it.
std::string programNameFromPlugin(const std::string& pluginPath, int program) {
    // Declared before the effect is made, so the library stays loaded until after effClose and is
    // released when this function returns.
    PluginLibrary library(pluginPath);
    if (library.entry() == nullptr) return "<no plug-in>";
    vst::AEffect* effect = library.entry()(bankHost);
    if (effect == nullptr) return "<no instance>";
    char name[kNameSize] = {};
    effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effGetProgramNameIndexed, program, -1, name, 0.0f);
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    // Ends the text even if the plug-in filled the whole buffer without a terminator.
    name[kNameSize - 1] = 0;
    return name;
}

bool expect(bool condition, const char* what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    return condition;
}

}  // namespace

int checkBank(const std::string& pluginPath, const std::string& folder) {
    // A user name with letters from outside every single-byte code page.
    const std::filesystem::path userFolder = pathFromUtf8(folder) / pathFromUtf8("B\xC3\xA4nk \xC3\x98ye \xE6\x97\xA5\xE6\x9C\xAC");
    std::error_code error;
    // A bank left by an earlier run would satisfy the creation check below, so the folder starts
    // empty. The error_code overloads keep a missing folder from throwing.
    std::filesystem::remove_all(userFolder, error);
    std::filesystem::create_directories(userFolder, error);
    setAppData(utf8FromPath(userFolder));
    const std::filesystem::path bank = userFolder / kUserBankFileName;

    bool ok = true;
    // This first instance also has the side effect the next check needs: the bank file appears
    // while it runs.
    const std::string factoryCopy = programNameFromPlugin(pluginPath, kFirstUserProgram);
    ok &= expect(std::filesystem::is_regular_file(bank, error), "the plug-in created the user bank in the folder named by APPDATA");
    ok &= expect(userBankPath() == bank, "the bank path is built from APPDATA as wide text");

    // Another instance reading the bank holds it open while this one stores.
    int systemError = 0;
    std::FILE* held = openForReading(bank, systemError);
    ok &= expect(held != nullptr, "a reader opens the bank");
    ProgramRecord program;
    program.setName(kStoredName);
    const StoreResult stored = storeToUserBank(bank, kStorePosition, program).result;
    // Closed only after the store, since the overlap is what is being tested; held is null if the
    // open failed.
    if (held != nullptr) std::fclose(held);
    ok &= expect(stored == StoreResult::Stored, "the store replaces the bank while a reader holds it open");
    ok &= expect(!std::filesystem::exists(std::filesystem::path(bank) += ".tmp", error), "no temporary file is left");

    // Position 5 in the bank is program 128 + 5 = 133 in the plug-in's numbering.
    const std::string after = programNameFromPlugin(pluginPath, kFirstUserProgram + kStorePosition);
    ok &= expect(after == kStoredName, "a new instance finds the stored program");
    ok &= expect(programNameFromPlugin(pluginPath, kFirstUserProgram) == factoryCopy, "the other programs stay as they were");
    return ok ? 0 : 1;
}

}  // namespace vortan::check
