// The user bank file: first and second start, short and damaged files, and
// stores that crash or run at the same moment in two processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "storage/FactoryPrograms.h"
#include "storage/ProgramText.h"
#include "storage/UserBank.h"

namespace vortan {
namespace {

namespace fs = std::filesystem;

class UserBank : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/vortan-bank-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The data folder is not created here, so a first start has to make it along with the
        // file.
        bankPath = folder / "data" / "tarvexvstb.dat";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Room for both banks: the factory programs at 0 to 127 and the user programs at 128 to 255.
    // User program n is therefore banks[128 + n]. The records start with their default values.
    std::unique_ptr<ProgramRecord[]> freshBanks() { return std::make_unique<ProgramRecord[]>(256); }
    static int lineCount(const fs::path& path) {
        std::ifstream in(path);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    static std::string firstLine(const fs::path& path) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    }
    void writeText(const std::string& text) {
        fs::create_directories(bankPath.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before a test loads it.
        std::ofstream(bankPath) << text;
    }

    fs::path folder;
    fs::path bankPath;
};

TEST_F(UserBank, FirstStartCreatesTheFileFromTheFactoryPrograms) {
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    ASSERT_TRUE(fs::exists(bankPath));
    // 128 programs of 148 lines each, 18944 in all.
    EXPECT_EQ(lineCount(bankPath), 128 * 148);
    EXPECT_EQ(firstLine(bankPath), "NAME formant bass");
    EXPECT_STREQ(banks[0].name, "formant bass");
    EXPECT_STREQ(banks[127].name, "vortan demo");
    // On a first start the user half must be a copy of the factory half, program by program.
    for (int i = 0; i < 128; ++i) {
        EXPECT_STREQ(banks[128 + i].name, banks[i].name);
        EXPECT_EQ(banks[128 + i].chorusSpeed, banks[i].chorusSpeed);
    }
}

TEST_F(UserBank, SecondStartReadsTheFileWithoutRewritingIt) {
    {
        auto banks = freshBanks();
        loadProgramBanks(banks.get(), bankPath);
    }
    const auto written = fs::last_write_time(bankPath);
    // Puts some time between the two starts, so that a rewrite would get a visibly later file
    // time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    EXPECT_EQ(fs::last_write_time(bankPath), written);
    EXPECT_STREQ(banks[128].name, "formant bass");
}

TEST_F(UserBank, ShortFileLeavesTheRestAsDefaultRecords) {
    // Three names fill user programs 0 to 2, at indices 128 to 130. Everything from 131 on has no
    // line in the file.
    writeText("NAME one\nDETN 0.100000\nNAME two\nCHDP 0.250000\nNAME three\n");
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    EXPECT_STREQ(banks[128].name, "one");
    EXPECT_NEAR(banks[128].detune, 0.1, 1e-9);
    EXPECT_STREQ(banks[130].name, "three");
    // A program without a chorus speed line keeps the record default, not the
    // factory program's value.
    const ProgramRecord defaults;
    EXPECT_EQ(banks[129].chorusSpeed, defaults.chorusSpeed);
    for (int i = 131; i < 256; ++i) EXPECT_STREQ(banks[i].name, "") << i;
    EXPECT_EQ(lineCount(bankPath), 5);  // not repaired
}

TEST_F(UserBank, ABankThatCannotBeReadIsNeverReplaced) {
    // A folder in the file's place exists but cannot be read as a bank.
    fs::create_directories(bankPath);
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    EXPECT_TRUE(fs::is_directory(bankPath));
    EXPECT_STREQ(banks[128].name, "formant bass");  // factory copies in memory
}

TEST_F(UserBank, NoPathKeepsTheUserProgramsInMemory) {
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), fs::path());
    // Index 200 is user program 72, since 200 - 128 = 72.
    EXPECT_STREQ(banks[200].name, banks[72].name);
}

// Stores program `tag` at position, count times, in a child process.
pid_t storeInChild(const fs::path& bank, int position, int count) {
    const pid_t pid = fork();
    if (pid == 0) {
        ProgramRecord program;
        for (int i = 0; i < count; ++i) {
            const std::string name = "child " + std::to_string(position) + " " + std::to_string(i);
            program.setName(name.c_str());
            // Any store that does not succeed ends the child with status 1, which the parent can
            // read through waitpid.
            if (storeToUserBank(bank, position, program).result != StoreResult::Stored) _exit(1);
        }
        // _exit leaves without running the exit handlers or flushing the stream buffers copied
        // from the parent, so the child cannot repeat test output. It also keeps the child from
        // returning into the test.
        _exit(0);
    }
    return pid;
}

// The two positions share one file. A store that wrote back a bank read before the other process's
// latest store would undo that store. Both final names, with count 24 as the last of 25, must
// therefore be there at the end.
TEST_F(UserBank, TwoProcessesStoringAtOnceBothKeepTheirProgram) {
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    const pid_t a = storeInChild(bankPath, 3, 25);
    const pid_t b = storeInChild(bankPath, 90, 25);
    int status = 0;
    // Both children have to be finished before the bank is read, or the last names might not be
    // stored yet.
    ASSERT_EQ(waitpid(a, &status, 0), a);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(waitpid(b, &status, 0), b);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto run = std::make_unique<ProgramRecord[]>(128);
    ASSERT_EQ(readProgramFile(bankPath, run.get(), 128), 128);
    EXPECT_STREQ(run[3].name, "child 3 24");
    EXPECT_STREQ(run[90].name, "child 90 24");
    EXPECT_STREQ(run[4].name, banks[4].name);
}

TEST_F(UserBank, AStoreKilledMidWayLeavesAWholeBank) {
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const pid_t child = storeInChild(bankPath, 7, 1000);
        // The wait grows from 15 to 50 ms in steps of 7, so the kill can fall at a different point
        // of a store in each attempt.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * attempt));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing can still change the file during the
        // checks.
        waitpid(child, &status, 0);
        EXPECT_EQ(lineCount(bankPath), 128 * 148) << attempt;
        auto run = std::make_unique<ProgramRecord[]>(128);
        EXPECT_EQ(readProgramFile(bankPath, run.get(), 128), 128) << attempt;
        // Looks at a neighbour of the stored position, because what position 7 holds depends on
        // when the kill came.
        EXPECT_STREQ(run[8].name, banks[8].name);
    }
}

TEST_F(UserBank, StoreOutsideTheBankOrWithoutAFileStoresNothing) {
    ProgramRecord program;
    // Runs before the bank is loaded, while there is no file. Position 0 is valid, so the result
    // comes from the missing file alone.
    EXPECT_EQ(storeToUserBank(bankPath, 0, program).result, StoreResult::NotRead);
    auto banks = freshBanks();
    loadProgramBanks(banks.get(), bankPath);
    EXPECT_EQ(storeToUserBank(bankPath, 128, program).result, StoreResult::NotRead);
    EXPECT_EQ(storeToUserBank(bankPath, -1, program).result, StoreResult::NotRead);
    // The last valid position, which shows that the refusals of 128 and -1 came from the position
    // and not from the file.
    EXPECT_EQ(storeToUserBank(bankPath, 127, program).result, StoreResult::Stored);
}

TEST(FactoryPrograms, TableHoldsAllProgramsInOrder) {
    EXPECT_STREQ(kFactoryProgramLines[0], "NAME formant bass");
    EXPECT_STREQ(kFactoryProgramLines[kFactoryProgramLineCount - 1], "");
    auto run = std::make_unique<ProgramRecord[]>(128);
    loadFactoryPrograms(run.get());
    EXPECT_STREQ(run[100].name, "sample / hold");
    EXPECT_STREQ(run[65].name, "racket.");
    // Program 0 exactly as it is given.
    const ProgramRecord& p = run[0];
    // The tolerance is far below the sixth decimal, so a single wrong digit in the table fails.
    EXPECT_NEAR(p.panChorusMix, 0.536, 1e-9);
    EXPECT_NEAR(p.vortanPhazorMix, 0.253046, 1e-9);
    EXPECT_NEAR(p.chorusDepth, 0.737863, 1e-9);
    EXPECT_NEAR(p.lfo[0].speed, 0.390798, 1e-9);
    EXPECT_EQ(p.panner.slot[0].source, 5);
    EXPECT_NEAR(p.formantAmplitude.slot[0].amount, 0.987365, 1e-9);
    // The record default is 0.1, so a zero shows that the table's value was stored.
    EXPECT_EQ(p.portamento, 0.0);
}

}  // namespace
}  // namespace vortan
