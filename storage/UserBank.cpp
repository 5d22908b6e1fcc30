// Loading the banks, and storing one program into the shared user bank file.
#include "storage/UserBank.h"

#include <cerrno>
#include <memory>
#include <system_error>

#include "storage/BankFileSystem.h"
#include "storage/FactoryPrograms.h"
#include "storage/ProgramText.h"

namespace vortan {

namespace {

// Fills the two program banks at start-up and writes single programs back into the user bank file.
// Loading puts the factory programs in first, because they are the fallback copies whenever the
// user file gives nothing to read. Storing reads the whole file into a fresh run of records, swaps
// one of them and replaces the file, all under a lock on a neighbouring file. Both paths classify
// what they read through the same helper, and both hand back a report that the two describe
// functions turn into text for the user. The report fields are set step by step, so an early
// return carries whatever was established up to that point.
constexpr const char* kLockSuffix = ".lock";

// The bank itself is replaced by a rename, so the lock lives on a file beside it.
std::filesystem::path lockPathOf(const std::filesystem::path& bankFile) {
    std::filesystem::path lock = bankFile;
    // += extends the file name itself, where /= would add a path component: "bank.txt" becomes
    // "bank.txt.lock" in the same folder.
    lock += kLockSuffix;
    return lock;
}

// Sorts a file into three cases the callers treat differently: whole, empty, or something in
// between that deserves a copy before it is overwritten. Both flags stay false when the file was
// not opened or a read error occurred, so a failed read is never mistaken for an empty file.
struct BankRead {
    bool opened = false;
    bool whole = false;  // exactly the 128 complete programs that the writer writes, and nothing else
    bool empty = false;  // not a line in it: nothing to keep a copy of
    int programs = 0;
    int systemError = 0;
};

// Fields the text does not set keep what run held on entry, so the caller decides what a short
// file is filled up with. The run must have room for kProgramsPerBank records.
BankRead readBank(const std::filesystem::path& file, ProgramRecord* run) {
    BankRead read;
    std::FILE* stream = openForReading(file, read.systemError);
    if (stream == nullptr) return read;
    read.opened = true;
    FileLineSource source(stream);
    ProgramReadCounts counts;
    read.programs = readProgramFile(source, run, kProgramsPerBank, counts);
    // A C stream returns EOF for a read error as well as for the end of the file, so only this
    // check tells a failed read from a short file. It has to come before fclose, after which the
    // stream may not be used.
    const bool readError = std::ferror(stream) != 0;
    std::fclose(stream);
    // All conditions are needed: a file with 128 complete programs and one stray line of text is
    // not whole, since rewriting it would drop that line.
    read.whole = !readError && counts.programs == kProgramsPerBank && counts.incompletePrograms == 0 &&
                 counts.linesIgnored == 0 && !counts.moreThanRun;
    read.empty = !readError && counts.programs == 0 && counts.linesIgnored == 0;
    return read;
}

// Builds the complete file in memory, 128 programs of 148 lines each, or 18944 lines, so that
// replaceFile gets the finished contents in one piece.
std::string bankText(const ProgramRecord* run) {
    std::string text;
    StringLineSink sink(text);
    writeProgramFile(sink, run, kProgramsPerBank);
    return text;
}

// Expects an errno value. The store uses it to tell a folder that refuses new files from other
// write failures.
bool isPermissionError(int systemError) {
    return systemError == EACCES || systemError == EPERM || systemError == EROFS;
}

// Starts with its own blank and is empty for 0, so callers can append it directly after a word,
// whether or not a reason is known.
std::string because(int systemError) {
    if (systemError == 0) return {};
    std::string text(" (");
    text.append(systemErrorText(systemError)).push_back(')');
    return text;
}

std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '"');
    text.append(path.string()).push_back('"');
    return text;
}

}  // namespace

void loadFactoryPrograms(ProgramRecord* run) {
    LineTableSource source(kFactoryProgramLines);
    readProgramFile(source, run, kFactoryProgramCount);
}

// bank must have room for two banks in a row, 2 x 128 = 256 records; user program 5 lands in
// bank[133].
BankLoadReport loadProgramBanks(ProgramRecord* bank, const std::filesystem::path& userBankPath) {
    loadFactoryPrograms(bank);
    ProgramRecord* user = bank + kProgramsPerBank;
    BankLoadReport report;
    report.file = userBankPath;
    // Relies on loadFactoryPrograms having filled the first bank already. It overwrites the whole
    // user bank, so it is used only on paths where nothing was read from the file.
    const auto factoryCopies = [&] {
        for (int i = 0; i < kProgramsPerBank; ++i) user[i] = bank[i];
    };
    if (userBankPath.empty()) {
        factoryCopies();
        report.status = BankLoadStatus::NoPath;
        return report;
    }

    ResolvedPath found = resolvePath(userBankPath);
    std::unique_ptr<FileLock> creationLock;
    if (found.kind == PathKind::Missing) {
        std::error_code ignored;
        // A failure here is not reported by itself; the lock or the write that follows supplies
        // the error for the report.
        std::filesystem::create_directories(userBankPath.parent_path(), ignored);
        // Held until the function returns, so it covers the second look at the path as well as the
        // writing of the new file.
        creationLock = std::make_unique<FileLock>(lockPathOf(userBankPath));
        // Another instance may have created it meanwhile; then it is read.
        found = resolvePath(userBankPath);
    }
    report.file = found.file;

    switch (found.kind) {
        case PathKind::Missing: {
            factoryCopies();
            report.status = BankLoadStatus::NotCreated;
            // Without the lock no file is created, as another instance could be creating the same
            // one; the factory copies then exist in memory only.
            if (creationLock == nullptr || !creationLock->held()) {
                if (creationLock != nullptr) report.systemError = creationLock->systemError();
                return report;
            }
            const ReplaceOutcome written = replaceFile(found.file, bankText(user));
            report.status = written.written ? BankLoadStatus::Created : BankLoadStatus::NotCreated;
            report.systemError = written.systemError;
            return report;
        }
        case PathKind::LinkTargetMissing:
            factoryCopies();
            report.status = BankLoadStatus::LinkTargetMissing;
            return report;
        case PathKind::NotRegular:
        case PathKind::Unreachable:
            factoryCopies();
            report.status = BankLoadStatus::Unreadable;
            report.systemError = found.systemError;
            return report;
        case PathKind::Regular: break;
    }

    const BankRead read = readBank(found.file, user);
    if (!read.opened) {
        // A file that is there but unreadable holds the user's programs:
        // never replace it with factory copies.
        factoryCopies();
        report.status = BankLoadStatus::Unreadable;
        report.systemError = read.systemError;
        return report;
    }
    report.programsRead = read.programs;
    if (read.whole) {
        report.status = BankLoadStatus::Read;
        return report;
    }
    report.status = BankLoadStatus::Damaged;
    // An empty file stays Damaged but gets no copy. That leaves programsRead 0, keptCopy empty and
    // systemError 0, the combination describeBankLoad recognises as "It is empty."
    if (!read.empty) report.keptCopy = keepCopyAside(found.file, kDamagedCopySuffix, report.systemError);
    return report;
}

StoreReport storeToUserBank(const std::filesystem::path& userBankPath, int position, const ProgramRecord& program) {
    // The result starts as NotRead, so each return before the bank has been read means that
    // nothing was stored, not even in memory.
    StoreReport report;
    report.file = userBankPath;
    if (userBankPath.empty()) {
        report.problem = StoreProblem::NoPath;
        return report;
    }
    if (position < 0 || position >= kProgramsPerBank) {
        report.problem = StoreProblem::NotUserProgram;
        return report;
    }
    const ResolvedPath found = resolvePath(userBankPath);
    report.file = found.file;
    switch (found.kind) {
        case PathKind::Missing: report.problem = StoreProblem::Missing; return report;
        case PathKind::LinkTargetMissing: report.problem = StoreProblem::LinkTargetMissing; return report;
        case PathKind::NotRegular:
        case PathKind::Unreachable:
            report.problem = StoreProblem::Unreadable;
            report.systemError = found.systemError;
            return report;
        case PathKind::Regular: break;
    }

    // Locked from the read to the rename, so that no other store falls between.
    const FileLock lock(lockPathOf(found.file));
    // The records start with their default values, and those are what gets written for programs a
    // damaged file lacks.
    auto run = std::make_unique<ProgramRecord[]>(kProgramsPerBank);
    const BankRead read = readBank(found.file, run.get());
    if (!read.opened) {
        // The file can disappear between resolvePath and the open, so ENOENT is reported as a
        // missing bank and not as an unreadable one.
        report.problem = read.systemError == ENOENT ? StoreProblem::Missing : StoreProblem::Unreadable;
        report.systemError = read.systemError;
        return report;
    }
    run[position] = program;

    // From here on the program counts as stored in memory, whatever the disk does.
    report.result = StoreResult::NotWritten;
    // Checked only now, after the read, so that a readable bank with no lock gives NotWritten and
    // the program still counts as stored in memory.
    if (!lock.held()) {
        // Without the lock another store could be lost; a folder that cannot
        // take the lock file cannot take the new bank either.
        report.problem = isPermissionError(lock.systemError()) ? StoreProblem::FolderNotWritable : StoreProblem::WriteFailed;
        report.systemError = lock.systemError();
        return report;
    }
    switch (checkReplaceable(found.file, report.systemError)) {
        case WriteCheck::WriteProtected: report.problem = StoreProblem::WriteProtected; return report;
        case WriteCheck::FolderNotWritable: report.problem = StoreProblem::FolderNotWritable; return report;
        case WriteCheck::Writable: break;
    }
    // Example: a file cut off after 60 programs is neither whole nor empty, so it is copied aside
    // before 128 programs are written in its place. An empty file has nothing to lose and is
    // replaced directly.
    if (!read.whole && !read.empty) {
        // What the reader could not take is kept before the file is rewritten;
        // without that copy the file is not replaced.
        report.keptCopy = keepCopyAside(found.file, kDamagedCopySuffix, report.systemError);
        if (report.keptCopy.empty()) {
            report.problem = isPermissionError(report.systemError) ? StoreProblem::FolderNotWritable : StoreProblem::WriteFailed;
            return report;
        }
    }
    // Must be asked before the replacement: afterwards the path names the new file, and the old
    // link count can no longer be read through it.
    const bool sharedWithOtherNames = linkCount(found.file) > 1;
    const ReplaceOutcome written = replaceFile(found.file, bankText(run.get()));
    if (!written.written) {
        report.problem = isPermissionError(written.systemError) ? StoreProblem::FolderNotWritable : StoreProblem::WriteFailed;
        report.systemError = written.systemError;
        return report;
    }
    report.result = StoreResult::Stored;
    report.problem = StoreProblem::None;
    // Clears any code that an earlier step left in the report, so that a successful store carries
    // no error.
    report.systemError = 0;
    report.otherNamesKeepOldBank = sharedWithOtherNames;
    return report;
}

// Read and Created give an empty string, which callers can take as nothing to show. The other
// statuses each say what bank B holds now or what became of the file.
std::string describeBankLoad(const BankLoadReport& report) {
    const std::string file = quoted(report.file);
    switch (report.status) {
        case BankLoadStatus::Read:
        case BankLoadStatus::Created: return {};
        case BankLoadStatus::NoPath:
            return "No user data folder is known (APPDATA, XDG_DATA_HOME and HOME are not set): bank B holds copies "
                   "of the factory programs, and nothing can be stored into it.";
        case BankLoadStatus::NotCreated:
            return "The user bank " + file + " could not be created" + because(report.systemError) +
                   ": bank B holds copies of the factory programs, and nothing can be stored into it.";
        case BankLoadStatus::Damaged: {
            std::string text = "The user bank " + file + " is damaged: it does not hold " +
                               std::to_string(kProgramsPerBank) + " whole programs (" + std::to_string(report.programsRead) +
                               " were found, and read as far as they go). ";
            if (!report.keptCopy.empty()) {
                text += "The file as it was is kept in " + quoted(report.keptCopy) + ".";
            } else if (report.programsRead == 0 && report.systemError == 0) {
                text += "It is empty.";
            } else {
                text += "No copy of it could be kept" + because(report.systemError) +
                        ", so no program will be stored into it.";
            }
            return text;
        }
        case BankLoadStatus::Unreadable:
            return "The user bank " + file + " cannot be read" + because(report.systemError) +
                   ". It is left as it is; bank B holds copies of the factory programs, and nothing can be stored "
                   "into it.";
        case BankLoadStatus::LinkTargetMissing:
            return "The user bank is a link to " + file +
                   ", which is not there (a drive that is not mounted?). The link is left as it is; bank B holds "
                   "copies of the factory programs until the plug-in is opened again with the file in place.";
    }
    return {};
}

// Which problems can occur depends on the result: those found before or during the read go with
// NotRead, those found afterwards with NotWritten. The default branches therefore stand for
// WriteFailed in one switch and Unreadable in the other.
std::string describeStore(const StoreReport& report) {
    const std::string file = quoted(report.file);
    switch (report.result) {
        case StoreResult::Stored:
            if (!report.otherNamesKeepOldBank) return {};
            return "The program is stored in " + file +
                   ". That file had other names (hard links); they still show the bank as it was. To keep the bank "
                   "in another place, use a symbolic link.";
        case StoreResult::NotWritten: {
            std::string why;
            switch (report.problem) {
                case StoreProblem::WriteProtected: why = "the user bank " + file + " is write-protected"; break;
                case StoreProblem::FolderNotWritable:
                    // Names the folder and not the file, since it is the folder that has to accept
                    // the new file.
                    why = "the folder " + quoted(report.file.parent_path()) + " cannot be written" +
                          because(report.systemError);
                    break;
                default: why = "writing " + file + " failed" + because(report.systemError); break;
            }
            return "The program is not on disk: " + why +
                   ". It stays stored until the plug-in is closed; the file is as it was.";
        }
        case StoreResult::NotRead: {
            std::string why;
            switch (report.problem) {
                case StoreProblem::NoPath: why = "no user data folder is known"; break;
                case StoreProblem::NotUserProgram: why = "only programs of bank B can be stored"; break;
                case StoreProblem::Missing: why = "there is no user bank " + file; break;
                case StoreProblem::LinkTargetMissing:
                    why = "the user bank is a link to " + file + ", which is not there";
                    break;
                default: why = "the user bank " + file + " cannot be read" + because(report.systemError); break;
            }
            return "Nothing was stored: " + why + ".";
        }
    }
    // Each result returns inside the switch; this line only serves a value outside the
    // enumeration.
    return {};
}

}  // namespace vortan
