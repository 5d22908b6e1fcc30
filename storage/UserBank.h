// The two banks at start-up: the built-in factory programs, and the user
// programs kept in the user bank file.
#pragma once

#include <filesystem>
#include <string>

#include "core/ProgramRecord.h"

namespace vortan {

// Added to the bank file's name for the copy kept of a bank that could not
// be read whole.
constexpr const char* kDamagedCopySuffix = ".damaged";

// What start-up found at the user bank path.
enum class BankLoadStatus {
    Read,               // a whole bank
    Created,            // there was none: made from the factory programs
    NotCreated,         // there was none and none could be made: factory copies in memory only
    NoPath,             // no user data folder is known: factory copies in memory only
    Damaged,            // read as far as it goes, but not a whole bank; a copy is kept aside
    Unreadable,         // there, but cannot be read: factory copies in memory, the file untouched
    LinkTargetMissing,  // a symbolic link to a file that is not there: factory copies in memory, the link untouched
};

struct BankLoadReport {
    BankLoadStatus status = BankLoadStatus::NoPath;
    std::filesystem::path file;  // the file read or meant (a link's target)
    int programsRead = 0;
    int systemError = 0;               // the system's reason for a failure, 0 for none
    std::filesystem::path keptCopy;    // Damaged: the copy of the file as it was; empty when none could be made
};

// Fills bank[0..255] (default records on entry): the factory programs into
// 0..127, then the user bank file into 128..255. A symbolic link at the path
// is followed: the target is read (and later written). When there is no file
// yet, the user programs start as copies of the factory programs and the file
// is created with them (its folder too). A file that exists but cannot be read,
// and a link whose target is missing, are left alone and never overwritten. A
// damaged file is read as far as it goes and copied aside once (name +
// kDamagedCopySuffix, numbered when that is taken) so that a later store,
// which rewrites the file whole, loses nothing of it. An empty path means no
// file: the user programs are then factory copies in memory only. Host
// thread, at construction.
BankLoadReport loadProgramBanks(ProgramRecord* bank, const std::filesystem::path& userBankPath);

// Fills records 0..127 of run from the built-in table.
void loadFactoryPrograms(ProgramRecord* run);

enum class StoreResult {
    NotRead,     // the file could not be read: nothing may be stored, not even in memory
    NotWritten,  // read, but the file could not be replaced: it stands as it was; stored in memory only
    Stored,      // on disk
};

enum class StoreProblem {
    None,
    NoPath,             // no user data folder is known
    NotUserProgram,     // the position is outside the user bank
    Missing,            // there is no user bank file
    LinkTargetMissing,  // the link's target is not there (a drive not mounted?)
    Unreadable,         // a folder, a device or a file that may not be read
    WriteProtected,     // the bank file is marked read-only
    FolderNotWritable,  // its folder takes no new file
    WriteFailed,        // writing the new file failed (a full disk...)
};

struct StoreReport {
    StoreResult result = StoreResult::NotRead;
    StoreProblem problem = StoreProblem::None;
    int systemError = 0;
    std::filesystem::path file;      // the file read and written (a link's target)
    std::filesystem::path keptCopy;  // a damaged bank found by the store, as it was before
    // Stored: the file had other names (hard links), which keep the old bank.
    bool otherNamesKeepOldBank = false;
};

// "Store to Program": writes program into position (0..127) of the user bank
// file, keeping the file's other programs as they are in the file now. Reads
// and rewrites the file under an advisory lock, so that instances storing at
// the same time both keep their program, and replaces the file only once the
// new one is complete and on disk. A symbolic link is followed and stays; the
// file keeps its permissions and owner; a write-protected file, or one in a
// folder that cannot be written, is left as it is (NotWritten). Hard links to
// the file are split from it: their names keep the old bank (reported). Host
// user-interface thread.
StoreReport storeToUserBank(const std::filesystem::path& userBankPath, int position, const ProgramRecord& program);

// Texts for the user: what went wrong, and what it means for their programs.
// Empty when there is nothing to tell (a bank read whole or created, a store
// that reached the disk).
std::string describeBankLoad(const BankLoadReport& report);
std::string describeStore(const StoreReport& report);

}  // namespace vortan
