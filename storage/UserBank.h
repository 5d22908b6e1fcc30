// The two banks at start-up: the built-in factory programs, and the user
// programs kept in the user bank file.
#pragma once

#include <filesystem>

#include "core/ProgramRecord.h"

namespace vortan {

constexpr int kBankSize = 128;  // programs per bank; the user bank is the second

// Fills bank[0..255] (default records on entry): the factory programs into
// 0..127, then the user bank file into 128..255. When the file does not exist
// yet, the user programs start as copies of the factory programs and the file
// is created with them (its folder too). A file that exists but cannot be read
// is left alone and never overwritten. An empty path means no file: the user
// programs are then factory copies in memory only. Host thread, at construction.
void loadProgramBanks(ProgramRecord* bank, const std::filesystem::path& userBankPath);

// Fills records 0..127 of run from the built-in table.
void loadFactoryPrograms(ProgramRecord* run);

enum class StoreResult {
    NotRead,     // the file could not be read: nothing may be stored
    NotWritten,  // read, but the new file could not be written: the old one stands
    Stored,
};

// "Store to Program": writes program into position (0..127) of the user bank
// file, keeping the file's other programs as they are in the file now. Reads
// and rewrites the file under an advisory lock, so that instances storing at
// the same time both keep their program, and replaces the file only once the
// new one is complete. Host user-interface thread.
StoreResult storeToUserBank(const std::filesystem::path& userBankPath, int position, const ProgramRecord& program);

}  // namespace vortan
