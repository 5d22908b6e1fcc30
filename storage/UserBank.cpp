// Loading the banks, and storing one program into the shared user bank file.
#include "storage/UserBank.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "storage/FactoryPrograms.h"
#include "storage/ProgramText.h"

namespace vortan {

namespace {

// Holds an advisory lock on a file beside the bank for as long as it lives. The
// bank itself is replaced by a rename, so the lock cannot live on it.
class BankLock {
public:
    explicit BankLock(const std::filesystem::path& bankPath) {
        const std::filesystem::path lockPath = bankPath.string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~BankLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    BankLock(const BankLock&) = delete;
    BankLock& operator=(const BankLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

void loadFactoryPrograms(ProgramRecord* run) {
    LineTableSource source(kFactoryProgramLines);
    readProgramFile(source, run, kFactoryProgramCount);
}

void loadProgramBanks(ProgramRecord* bank, const std::filesystem::path& userBankPath) {
    loadFactoryPrograms(bank);
    ProgramRecord* user = bank + kBankSize;
    if (!userBankPath.empty()) {
        std::error_code error;
        const bool exists = std::filesystem::exists(userBankPath, error);
        if (readProgramFile(userBankPath, user, kBankSize)) return;
        // A file that is there but unreadable holds the user's programs: never
        // replace it with factory copies.
        if (exists || error) {
            for (int i = 0; i < kBankSize; ++i) user[i] = bank[i];
            return;
        }
    }
    for (int i = 0; i < kBankSize; ++i) user[i] = bank[i];
    if (userBankPath.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(userBankPath.parent_path(), error);
    BankLock lock(userBankPath);
    // Another instance may have created it meanwhile; its programs win.
    if (std::filesystem::exists(userBankPath, error)) return;
    writeProgramFile(userBankPath, user, kBankSize);
}

StoreResult storeToUserBank(const std::filesystem::path& userBankPath, int position, const ProgramRecord& program) {
    if (userBankPath.empty() || position < 0 || position >= kBankSize) return StoreResult::NotRead;
    BankLock lock(userBankPath);
    if (!lock.held()) return StoreResult::NotRead;
    auto run = std::make_unique<ProgramRecord[]>(kBankSize);
    if (!readProgramFile(userBankPath, run.get(), kBankSize)) return StoreResult::NotRead;
    run[position] = program;
    return writeProgramFile(userBankPath, run.get(), kBankSize) ? StoreResult::Stored : StoreResult::NotWritten;
}

}  // namespace vortan
