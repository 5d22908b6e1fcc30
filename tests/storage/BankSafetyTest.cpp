// The user bank when things go wrong: damaged files, links, permissions,
// read-only folders and a full disk, at start-up and at a store. Each case
// checks the report and what is on disk afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "storage/ProgramText.h"
#include "storage/UserBank.h"

namespace vortan {
namespace {

namespace fs = std::filesystem;

// The account the unprivileged cases run as when the tests run as root.
constexpr uid_t kNobody = 65534;
// The exit code of a child that could not give up the administrator's rights.
constexpr int kStillPrivileged = 99;

// Reads in binary, so zeros and line ends arrive unchanged. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held, and writes through a link to its target. The temporary stream
// closes at the end of its statement, so the bytes are in the file before the caller goes on.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Follows links, so a link gives its target's mode. The mask leaves just the nine permission bits;
// a failed stat is recorded as a failure and gives 0.
mode_t modeOf(const fs::path& path) {
    struct stat facts {};
    EXPECT_EQ(::stat(path.c_str(), &facts), 0) << path;
    return facts.st_mode & 0777;
}

// The cases' set-up functions reach the fixture's paths, so they are public.
class BankSafety : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vortan-bank-safety-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        data = folder / "data";
        bankPath = data / "tarvexvstb.dat";
        fs::create_directories(data);
        // A whole bank as the plug-in writes it, for cases to start from.
        auto banks = std::make_unique<ProgramRecord[]>(256);
        // There is no reference.dat yet, so this load creates it. It lies outside data, which the
        // cases empty and fill themselves.
        loadProgramBanks(banks.get(), folder / "reference.dat");
        wholeBank = bytesOf(folder / "reference.dat");
    }
    void TearDown() override {
        // The read-only cases leave folders that must be opened to be removed.
        std::error_code ignored;
        // The iterator enters a folder when it moves on from it, after the loop body has run, so a
        // locked folder is opened just before its contents are needed.
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    // Hands the caller a fresh array on each call, so a name seen afterwards cannot be left over
    // from an earlier load.
    BankLoadReport load(std::unique_ptr<ProgramRecord[]>& banks) {
        banks = std::make_unique<ProgramRecord[]>(256);
        return loadProgramBanks(banks.get(), bankPath);
    }
    static ProgramRecord named(const char* name) {
        ProgramRecord program;
        program.setName(name);
        program.detune = 0.125;
        return program;
    }
    // The name of program position (0..127) in the file at path.
    static std::string programName(const fs::path& path, int position) {
        // Reads the file again from disk, so the check does not lean on what the store reported.
        auto run = std::make_unique<ProgramRecord[]>(kProgramsPerBank);
        readProgramFile(path, run.get(), kProgramsPerBank);
        return run[position].name;
    }
    // Runs body in a child process in which file permissions hold (as the
    // account "nobody", owning the test's folder, when the tests run as
    // root); the child's exit code is the result.
    int unprivileged(const std::function<int()>& body) {
        // Giving up root cannot be undone, so a child does it and the parent keeps the rights it
        // needs to inspect and clean up.
        const pid_t pid = fork();
        if (pid == 0) {
            if (geteuid() == 0) {
                // The ownership must change while the child is still root. mkdtemp makes the
                // folder with mode 0700, so the unprivileged account could not even enter it
                // otherwise.
                std::error_code ignored;
                ::chown(folder.c_str(), kNobody, kNobody);
                for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
                    ::lchown(entry.path().c_str(), kNobody, kNobody);
                // The group goes first: after setuid the process would no longer have the right to
                // change it.
                if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kStillPrivileged);
            }
            // _exit ends the child without running the parent's exit handlers or flushing its
            // copied output buffers a second time. A failed EXPECT inside body would not reach the
            // parent, so body must put its verdict in the return value.
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit code has eight bits, so body's result must lie in 0..255. A child ended by a
        // signal gives -1, which matches no expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Packs a report into one number that fits an exit code. The problem takes the low four bits
    // and must stay below 16; for example result 1 with problem 2 gives 18.
    static int code(const StoreReport& r) { return static_cast<int>(r.result) * 16 + static_cast<int>(r.problem); }
    // Must pack exactly as the overload above, because the expected codes built here are compared
    // with a child's exit code.
    static int code(StoreResult result, StoreProblem problem) {
        return static_cast<int>(result) * 16 + static_cast<int>(problem);
    }

    fs::path folder;
    fs::path data;
    fs::path bankPath;
    std::string wholeBank;
};

TEST_F(BankSafety, StartUpReportsWhatItFoundAndKeepsWhatItCouldNotRead) {
    std::string utf16 = "\xff\xfe";
    // The braces build a string of two characters, the letter and a zero byte. Appending a C
    // string would stop at the zero.
    for (char c : std::string("NAME utf sixteen\nDETN 0.5\n")) utf16 += std::string{c, '\0'};
    struct Case {
        const char* what;
        std::function<void(BankSafety&)> setUp;
        BankLoadStatus status;
        bool copyKept;
        const char* program128;  // the name bank B's first program has in memory
    };
    // A damaged file is still used as far as it can be read: three programs give "one", and a bank
    // cut after 900 bytes still gives its first name. The empty file counts as damaged too, but
    // has nothing worth a copy. Where nothing can be read from the path, memory holds the factory
    // name.
    const Case cases[] = {
        {"no file yet", [](BankSafety&) {}, BankLoadStatus::Created, false, "formant bass"},
        {"a whole bank", [](BankSafety& t) { writeBytes(t.bankPath, t.wholeBank); }, BankLoadStatus::Read, false,
         "formant bass"},
        {"three programs", [](BankSafety& t) { writeBytes(t.bankPath, "NAME one\nNAME two\nNAME three\n"); },
         BankLoadStatus::Damaged, true, "one"},
        {"an empty file", [](BankSafety& t) { writeBytes(t.bankPath, ""); }, BankLoadStatus::Damaged, false, ""},
        {"UTF-16", [&](BankSafety& t) { writeBytes(t.bankPath, utf16); }, BankLoadStatus::Damaged, true, ""},
        {"cut after 900 bytes", [](BankSafety& t) { writeBytes(t.bankPath, t.wholeBank.substr(0, 900)); },
         BankLoadStatus::Damaged, true, "formant bass"},
        {"a line that is no program text", [](BankSafety& t) { writeBytes(t.bankPath, t.wholeBank + "garbage\n"); },
         BankLoadStatus::Damaged, true, "formant bass"},
        {"a folder", [](BankSafety& t) { fs::create_directories(t.bankPath); }, BankLoadStatus::Unreadable, false,
         "formant bass"},
        {"a FIFO", [](BankSafety& t) { ASSERT_EQ(mkfifo(t.bankPath.c_str(), 0644), 0); }, BankLoadStatus::Unreadable,
         false, "formant bass"},
        {"a link to a missing file",
         [](BankSafety& t) { fs::create_symlink(t.folder / "unmounted" / "bank.dat", t.bankPath); },
         BankLoadStatus::LinkTargetMissing, false, "formant bass"},
        {"a link to a bank",
         [](BankSafety& t) {
             // The new first line gives the linked bank a name that the factory programs would not
             // show, so "far away" proves that the link was followed.
             writeBytes(t.folder / "elsewhere" / "bank.dat", "NAME far away\n" + t.wholeBank.substr(t.wholeBank.find('\n') + 1));
             fs::create_symlink(t.folder / "elsewhere" / "bank.dat", t.bankPath);
         },
         BankLoadStatus::Read, false, "far away"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This also clears the copies kept by the case before, which could otherwise change the
        // name of the next copy. A link is removed without its target, hence the separate removal
        // of elsewhere.
        fs::remove_all(data);
        fs::remove_all(folder / "elsewhere");
        fs::create_directories(data);
        c.setUp(*this);
        const bool link = fs::is_symlink(bankPath);
        // is_regular_file follows links, so a linked bank is read through its link. The check also
        // keeps bytesOf away from the FIFO, where opening for reading would wait for a writer.
        const std::string before = fs::is_regular_file(bankPath) ? bytesOf(bankPath) : std::string();

        std::unique_ptr<ProgramRecord[]> banks;
        const BankLoadReport report = load(banks);
        EXPECT_EQ(report.status, c.status);
        EXPECT_STREQ(banks[128].name, c.program128);
        EXPECT_EQ(describeBankLoad(report).empty(),
                  c.status == BankLoadStatus::Read || c.status == BankLoadStatus::Created);
        EXPECT_EQ(fs::is_symlink(bankPath), link) << "a link stays a link";
        EXPECT_EQ(report.keptCopy.empty(), !c.copyKept);
        if (c.copyKept) {
            EXPECT_EQ(report.keptCopy, fs::path(report.file.string() + ".damaged"));
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole banks.
            EXPECT_TRUE(bytesOf(report.keptCopy) == before);
        }
        // A created bank must equal wholeBank, since the same call made that one in SetUp. The
        // default branch takes Read and Damaged.
        switch (c.status) {
            case BankLoadStatus::Created: EXPECT_TRUE(bytesOf(bankPath) == wholeBank); break;
            case BankLoadStatus::LinkTargetMissing: EXPECT_FALSE(fs::exists(folder / "unmounted")); break;
            case BankLoadStatus::Unreadable: EXPECT_FALSE(fs::is_regular_file(bankPath)); break;
            default: EXPECT_TRUE(bytesOf(bankPath) == before) << "the file is read, never repaired at start-up"; break;
        }
    }
}

TEST_F(BankSafety, ADamagedBankIsCopiedAsideOnceAndANewDamageBesideIt) {
    writeBytes(bankPath, "NAME one\nDETN 0.3\n");
    std::unique_ptr<ProgramRecord[]> banks;
    EXPECT_EQ(load(banks).keptCopy, data / "tarvexvstb.dat.damaged");
    EXPECT_EQ(load(banks).keptCopy, data / "tarvexvstb.dat.damaged") << "the same damage is not copied again";
    // The plain ".damaged" name now holds other bytes, so this damage must get a number instead of
    // overwriting the first copy.
    writeBytes(bankPath, "NAME two\n");
    EXPECT_EQ(load(banks).keptCopy, data / "tarvexvstb.dat.damaged.1");
    EXPECT_EQ(bytesOf(data / "tarvexvstb.dat.damaged"), "NAME one\nDETN 0.3\n");
    EXPECT_EQ(bytesOf(data / "tarvexvstb.dat.damaged.1"), "NAME two\n");
    // Three loads met two different damages, so there are two copies.
    EXPECT_FALSE(fs::exists(data / "tarvexvstb.dat.damaged.2"));
}

TEST_F(BankSafety, StoresReportWhereTheProgramWent) {
    struct Case {
        const char* what;
        std::function<void(BankSafety&)> setUp;
        StoreResult result;
        StoreProblem problem;
        // What the file the path leads to holds afterwards: the new program at
        // position 5, or its bytes from before.
        bool fileHasProgram;
    };
    // Unlike a load, a store does not create a missing bank: it refuses and leaves the path as it
    // was. A damaged bank does not stop a store, but its old bytes must be kept in a copy.
    const Case cases[] = {
        {"a plain bank, mode 0600",
         [](BankSafety& t) {
             writeBytes(t.bankPath, t.wholeBank);
             // permissions replaces the whole mode by default, so the bank has exactly 0600
             // whatever the umask is, and a replacement made with default rights would show.
             fs::permissions(t.bankPath, fs::perms::owner_read | fs::perms::owner_write);
         },
         StoreResult::Stored, StoreProblem::None, true},
        {"a write-protected bank (0444)",
         [](BankSafety& t) {
             writeBytes(t.bankPath, t.wholeBank);
             // The store runs in the test's own process, which may be root. The refusal therefore
             // cannot rest on an attempt to open the file for writing, which root would be
             // granted.
             fs::permissions(t.bankPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         StoreResult::NotWritten, StoreProblem::WriteProtected, false},
        {"a link to a bank",
         [](BankSafety& t) {
             writeBytes(t.folder / "elsewhere" / "bank.dat", t.wholeBank);
             fs::create_symlink(t.folder / "elsewhere" / "bank.dat", t.bankPath);
         },
         StoreResult::Stored, StoreProblem::None, true},
        {"a link to a missing file",
         [](BankSafety& t) { fs::create_symlink(t.folder / "unmounted" / "bank.dat", t.bankPath); },
         StoreResult::NotRead, StoreProblem::LinkTargetMissing, false},
        {"a bank with a second name (hard link)",
         [](BankSafety& t) {
             writeBytes(t.bankPath, t.wholeBank);
             // Replacing the bank gives its path a new file, while the second name still leads to
             // the old one. The report must say so, and the bytes under the second name must not
             // change.
             fs::create_hard_link(t.bankPath, t.folder / "second-name.dat");
         },
         StoreResult::Stored, StoreProblem::None, true},
        {"no bank", [](BankSafety&) {}, StoreResult::NotRead, StoreProblem::Missing, false},
        {"a folder", [](BankSafety& t) { fs::create_directories(t.bankPath); }, StoreResult::NotRead,
         StoreProblem::Unreadable, false},
        {"a damaged bank", [](BankSafety& t) { writeBytes(t.bankPath, "NAME one\nNAME two\n"); },
         StoreResult::Stored, StoreProblem::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::remove_all(folder / "elsewhere");
        // The checks at the end of the loop go by whether this file exists, so it must not survive
        // into the next case.
        fs::remove(folder / "second-name.dat");
        fs::create_directories(data);
        c.setUp(*this);
        const bool link = fs::is_symlink(bankPath);
        // read_symlink returns the stored text of the link, which is a full path here, so it can
        // be used as it is. The temporary file and the kept copy are looked for beside this
        // target, not beside the link.
        const fs::path target = link ? fs::read_symlink(bankPath) : bankPath;
        const std::string before = fs::is_regular_file(target) ? bytesOf(target) : std::string();
        const mode_t mode = fs::is_regular_file(target) ? modeOf(target) : 0;

        const StoreReport report = storeToUserBank(bankPath, 5, named("stored"));
        EXPECT_EQ(report.result, c.result);
        EXPECT_EQ(report.problem, c.problem);
        // A store that went through still has something to tell when another name keeps the old
        // bank, as in the hard link case.
        EXPECT_EQ(describeStore(report).empty(), c.result == StoreResult::Stored && !report.otherNamesKeepOldBank);
        EXPECT_EQ(fs::is_symlink(bankPath), link);
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
        if (c.fileHasProgram) {
            EXPECT_EQ(programName(target, 5), "stored");
            EXPECT_EQ(modeOf(target), mode) << "the replaced bank keeps its mode";
        } else if (!before.empty()) {
            EXPECT_TRUE(bytesOf(target) == before);
            EXPECT_EQ(modeOf(target), mode);
        } else {
            EXPECT_FALSE(fs::is_regular_file(target)) << "nothing is created";
        }
        if (fs::exists(folder / "second-name.dat")) {
            EXPECT_TRUE(report.otherNamesKeepOldBank);
            EXPECT_TRUE(bytesOf(folder / "second-name.dat") == before);
        }
        // This holds for the damaged bank alone: the others that store start from wholeBank.
        if (!before.empty() && before != wholeBank && report.result == StoreResult::Stored) {
            EXPECT_EQ(report.keptCopy, fs::path(target.string() + ".damaged"));
            EXPECT_TRUE(bytesOf(report.keptCopy) == before);
        }
    }
}

TEST_F(BankSafety, AReadOnlyFolderKeepsTheBankAsItIsWithOrWithoutALockFile) {
    struct Case {
        const char* what;
        bool lockFile;
    };
    // Without a lock file the store cannot create one; with one it can get further but still
    // cannot put a new bank in the folder. Both must end in the same report.
    for (const Case c : {Case{"no lock file yet", false}, Case{"a lock file from an earlier store", true}}) {
        SCOPED_TRACE(c.what);
        writeBytes(bankPath, wholeBank);
        fs::remove(bankPath.string() + ".lock");
        if (c.lockFile) writeBytes(bankPath.string() + ".lock", "");
        // Read and execute let the owner list and enter the folder, but not create, rename or
        // remove anything in it.
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
        const int result = unprivileged([&] { return code(storeToUserBank(bankPath, 5, named("stored"))); });
        if (result == kStillPrivileged) GTEST_SKIP() << "cannot run as an unprivileged user here";
        EXPECT_EQ(result, code(StoreResult::NotWritten, StoreProblem::FolderNotWritable));
        EXPECT_TRUE(bytesOf(bankPath) == wholeBank);
        // The next round writes into this folder again, which a test not run as root could not do
        // while it is locked.
        fs::permissions(data, fs::perms::owner_all);
    }
}

TEST_F(BankSafety, ABankThatMayNotBeReadIsNeitherReadNorReplaced) {
    writeBytes(bankPath, wholeBank);
    // The folder stays writable, so a replacement by renaming would succeed. The store must refuse
    // because it cannot read the programs it would have to carry over.
    fs::permissions(bankPath, fs::perms::none);
    const int loaded = unprivileged([&] {
        auto banks = std::make_unique<ProgramRecord[]>(256);
        const BankLoadReport report = loadProgramBanks(banks.get(), bankPath);
        // The verdict leaves the child as 0 or 1. Memory must hold the factory programs although
        // the file could not be read.
        return report.status == BankLoadStatus::Unreadable && std::string(banks[128].name) == "formant bass" ? 0 : 1;
    });
    if (loaded == kStillPrivileged) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(loaded, 0);
    const int stored = unprivileged([&] { return code(storeToUserBank(bankPath, 5, named("stored"))); });
    EXPECT_EQ(stored, code(StoreResult::NotRead, StoreProblem::Unreadable));
    // Without this, a test not run as root could not read the bank back.
    fs::permissions(bankPath, fs::perms::owner_read);
    EXPECT_TRUE(bytesOf(bankPath) == wholeBank);
}

TEST_F(BankSafety, AStoreThatCannotWriteItsFileLeavesTheOldOne) {
    // A limit on the size of files written stands in for a full disk: the
    // new bank's writing fails part of the way.
    writeBytes(bankPath, wholeBank);
    const int result = unprivileged([&] {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // The limit must stay below the size of a whole bank, or the write would succeed. It is
        // set in the child and ends with it, so the parent's own writes are not limited.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 98;
        return code(storeToUserBank(bankPath, 5, named("stored")));
    });
    if (result == kStillPrivileged) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(result, code(StoreResult::NotWritten, StoreProblem::WriteFailed));
    EXPECT_TRUE(bytesOf(bankPath) == wholeBank);
    // What was written before the failure must not be left behind.
    EXPECT_FALSE(fs::exists(bankPath.string() + ".tmp"));
}

TEST_F(BankSafety, AReplacedBankKeepsItsOwnerWhereTheProcessMayGiveIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only the administrator may give a file to another user";
    writeBytes(bankPath, wholeBank);
    // The two numbers differ from each other and from root's, so a lost or swapped owner and group
    // would show. No account needs to have them.
    ASSERT_EQ(::chown(bankPath.c_str(), 4321, 4322), 0);
    EXPECT_EQ(storeToUserBank(bankPath, 5, named("stored")).result, StoreResult::Stored);
    struct stat facts {};
    ASSERT_EQ(::stat(bankPath.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_uid, 4321u);
    EXPECT_EQ(facts.st_gid, 4322u);
}

}  // namespace
}  // namespace vortan
