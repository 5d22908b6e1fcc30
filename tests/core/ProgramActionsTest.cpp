// The editor's program actions with scripted answers from the platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "plugin/TarvexVst.h"
#include "storage/ProgramText.h"

namespace vortan::test {
namespace {

namespace fs = std::filesystem;

// Answers questions and file choices from scripts, and records what was asked.
class ScriptedPlatform : public PlatformServices {
public:
    // Questions use up the scripted answers in order. With none left the answer is no, so a
    // question a test did not expect acts as a cancel, and it is still recorded.
    bool confirm(const char* text, const char* caption) override {
        questions.push_back(std::string(caption) + ": " + text);
        const bool answer = confirmAnswers.empty() ? false : confirmAnswers.front();
        if (!confirmAnswers.empty()) confirmAnswers.pop_front();
        return answer;
    }
    void inform(const char* text, const char* caption) override { notices.push_back(std::string(caption) + ": " + text); }
    // Notes the request before looking at the script, so a test can check the title and the
    // proposed name even when the choice is cancelled. No path left, or an empty one, counts as
    // cancelled.
    bool chooseFile(FileChoiceKind kind, const char* title, const PatchFileType& type,
                    const std::string& initialName, std::string& path) override {
        choices.push_back({kind, title, initialName});
        EXPECT_STREQ(type.extension, "ppp");
        EXPECT_STREQ(type.name, "Vortan Program");
        if (filePaths.empty()) return false;
        path = filePaths.front();
        filePaths.pop_front();
        return !path.empty();
    }
    struct Choice {
        FileChoiceKind kind;
        std::string title;
        std::string initialName;
    };
    std::deque<bool> confirmAnswers;
    std::deque<std::string> filePaths;
    std::vector<std::string> questions;
    std::vector<std::string> notices;
    std::vector<Choice> choices;
};

// Each test gets its own user data folder and a fresh plug-in object.
class ProgramActions : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it can't be a pointer to a string
        // literal.
        char pattern[] = "/tmp/vortan-actions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // This has to be set before the object is built, because construction already looks for
        // the user bank, tarvexvstb.dat, in this folder.
        setenv("APPDATA", folder.c_str(), 1);
        plugin = std::make_unique<TarvexVst>(nullptr);
        plugin->setPlatformServices(&platform);
    }
    void TearDown() override {
        // The plug-in goes first, while its folder and the platform object it points to still
        // exist.
        plugin.reset();
        fs::remove_all(folder);
    }
    // A change of the detune: a set that leaves the value as it is would be no edit.
    void edit() {
        plugin->setParameter(Param::Detune, plugin->getParameter(Param::Detune) == 0.9f ? 0.8f : 0.9f);
    }
    fs::path folder;
    ScriptedPlatform platform;
    std::unique_ptr<TarvexVst> plugin;
};

TEST_F(ProgramActions, ConfirmationOnlyWhenEditedAndCancelChangesNothing) {
    plugin->selectProgramFromEditor(3);
    EXPECT_TRUE(platform.questions.empty());
    EXPECT_EQ(plugin->currentProgramIndex(), 3);

    edit();
    platform.confirmAnswers = {false};
    plugin->selectProgramFromEditor(4);
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0], "Program Edited: Lose current edit?");
    EXPECT_EQ(plugin->currentProgramIndex(), 3);
    EXPECT_TRUE(plugin->isProgramEdited());
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Detune), 0.9f);

    platform.confirmAnswers = {false};
    plugin->loadPatchFromFile();
    // The question comes before the file dialog, so after a no the dialog never opens.
    EXPECT_TRUE(platform.choices.empty());
    EXPECT_TRUE(plugin->isProgramEdited());
}

TEST_F(ProgramActions, ChoosingTheEditedProgramAgainRevertsIt) {
    plugin->selectProgramFromEditor(5);
    const double stored = plugin->working()[5].detune;
    edit();
    platform.confirmAnswers = {true};
    // Choosing the current program again is not skipped: after the yes its stored state replaces
    // the edited one in the working bank, and the edit mark is cleared.
    plugin->selectProgramFromEditor(5);
    EXPECT_EQ(plugin->working()[5].detune, stored);
    EXPECT_FALSE(plugin->isProgramEdited());
    // A to B from the editor, then back to A: A is in its stored state.
    edit();
    platform.confirmAnswers = {true};
    plugin->selectProgramFromEditor(6);
    plugin->setProgram(5);  // the host's switch keeps the edit
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Detune), 0.9f);
    // No answer is scripted here, so a question would be answered no and neither switch would
    // happen. The last check therefore also shows that the host's switch to 5 left no edit mark,
    // although the edited value was still there.
    plugin->selectProgramFromEditor(6);
    plugin->selectProgramFromEditor(5);
    EXPECT_EQ(plugin->working()[5].detune, stored);
}

TEST_F(ProgramActions, SavedPatchLoadsBackEveryField) {
    const fs::path patch = folder / "saved.ppp";
    plugin->selectProgramFromEditor(0);
    plugin->setParameter(Param::Env1Attack, 0.123456f);
    plugin->setParameter(Param::KeyboardMode, 1.0f);
    plugin->setProgramName("my patch");
    platform.filePaths = {patch.string()};
    plugin->savePatchToFile();
    ASSERT_EQ(platform.choices.size(), 1u);
    EXPECT_EQ(platform.choices[0].kind, FileChoiceKind::Save);
    EXPECT_EQ(platform.choices[0].title, "Save a Single Sound");
    EXPECT_EQ(platform.choices[0].initialName, "my patch.ppp");
    EXPECT_TRUE(plugin->isProgramEdited());  // saving leaves the mark alone

    std::ifstream in(patch);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, kProgramTextLines);

    // This is a copy, since the record that currentRecord() returns changes with the selected
    // program.
    const ProgramRecord saved = plugin->currentRecord();
    platform.confirmAnswers = {true};
    plugin->selectProgramFromEditor(7);
    platform.filePaths = {patch.string()};
    plugin->loadPatchFromFile();
    EXPECT_EQ(platform.choices.back().title, "Load a Single Patch");
    EXPECT_FALSE(plugin->isProgramEdited());
    const ProgramRecord& loaded = plugin->currentRecord();
    EXPECT_STREQ(loaded.name, "my patch");
    // The value went through the patch's text form; 5e-7 is half a unit in the sixth decimal.
    EXPECT_NEAR(loaded.envelope[0].attack, saved.envelope[0].attack, 5e-7);
    EXPECT_EQ(loaded.keyboardMode, 3);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Env1Attack), 0.123456f);
    // Only the working bank changed.
    EXPECT_STRNE(plugin->stored()[7].name, "my patch");
}

TEST_F(ProgramActions, FactoryProgramProposesItsNameAsFileName) {
    plugin->selectProgramFromEditor(0);
    plugin->savePatchToFile();  // cancelled: no path scripted
    ASSERT_EQ(platform.choices.size(), 1u);
    EXPECT_EQ(platform.choices[0].initialName, "formant bass.ppp");
}

TEST_F(ProgramActions, UnreadablePatchChangesNothing) {
    plugin->selectProgramFromEditor(2);
    edit();
    // The yes lets the load go on to the file, so it is the failed read, not a cancel, that must
    // leave the record and its edit mark alone.
    platform.confirmAnswers = {true};
    platform.filePaths = {(folder / "missing.ppp").string()};
    plugin->loadPatchFromFile();
    EXPECT_TRUE(plugin->isProgramEdited());
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Detune), 0.9f);
}

TEST_F(ProgramActions, ClipboardCopiesWholeRecords) {
    EXPECT_FALSE(plugin->isClipboardFull());
    plugin->loadFromClipboard();  // nothing copied yet: nothing happens
    plugin->selectProgramFromEditor(9);
    plugin->setParameter(Param::Env1Sustain, 0.25f);
    plugin->copyToClipboard();
    EXPECT_TRUE(plugin->isClipboardFull());
    // The host's switch asks nothing, so the edited program 9 can be left without a scripted
    // answer, and its edit stays in the working bank.
    plugin->setProgram(10);
    plugin->loadFromClipboard();
    EXPECT_STREQ(plugin->currentRecord().name, plugin->working()[9].name);
    EXPECT_FLOAT_EQ(plugin->getParameter(Param::Env1Sustain), 0.25f);
    EXPECT_FALSE(plugin->isProgramEdited());
    EXPECT_EQ(plugin->currentProgramIndex(), 10);
}

TEST_F(ProgramActions, StoreWritesOnlyItsProgramIntoTheUserBank) {
    const fs::path bank = folder / "tarvexvstb.dat";
    // Building the plug-in has already created the bank in the empty folder. The copy read below
    // shows afterwards which of its programs changed.
    ASSERT_TRUE(fs::exists(bank));
    auto before = std::make_unique<ProgramRecord[]>(128);
    ASSERT_EQ(readProgramFile(bank, before.get(), 128), 128);

    // Bank "A" cannot be stored into.
    plugin->selectProgramFromEditor(2);
    edit();
    plugin->storeToProgram();
    EXPECT_TRUE(plugin->isProgramEdited());

    platform.confirmAnswers = {true};
    plugin->selectProgramFromEditor(130);
    plugin->setParameter(Param::ChorusSpeed, 0.75f);
    plugin->setProgramName("stored here");
    plugin->storeToProgram();
    EXPECT_FALSE(plugin->isProgramEdited());
    EXPECT_STREQ(plugin->stored()[130].name, "stored here");
    EXPECT_EQ(plugin->stored()[130].chorusSpeed, plugin->working()[130].chorusSpeed);

    auto after = std::make_unique<ProgramRecord[]>(128);
    ASSERT_EQ(readProgramFile(bank, after.get(), 128), 128);
    for (int i = 0; i < 128; ++i) {
        // The user bank's file starts at program 128, so program 130 is its record 2.
        if (i == 2) {
            EXPECT_STREQ(after[i].name, "stored here");
            EXPECT_NEAR(after[i].chorusSpeed, 0.75, 5e-7);
        } else {
            EXPECT_STREQ(after[i].name, before[i].name) << i;
            EXPECT_EQ(after[i].chorusSpeed, before[i].chorusSpeed) << i;
        }
    }
}

TEST_F(ProgramActions, StoreWithoutAReadableBankStoresNothing) {
    // The bank was there when the plug-in was built and goes missing only before the store. The
    // store must then refuse altogether: it neither changes the stored program in memory nor
    // starts a new file.
    fs::remove(folder / "tarvexvstb.dat");
    plugin->selectProgramFromEditor(140);
    edit();
    const double before = plugin->stored()[140].detune;
    plugin->storeToProgram();
    EXPECT_EQ(plugin->stored()[140].detune, before);
    EXPECT_TRUE(plugin->isProgramEdited());
    EXPECT_FALSE(fs::exists(folder / "tarvexvstb.dat"));
}

TEST_F(ProgramActions, AStoreSaysWhenTheProgramDidNotReachTheDiskAndKeepsItsEditMark) {
    const fs::path bank = folder / "tarvexvstb.dat";
    const fs::path secondName = folder / "second-name.dat";
    // The bank's bytes as first written; each case starts from them, whatever the one before did
    // to the file.
    std::string original;
    {
        std::ifstream in(bank, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Case {
        const char* what;
        std::function<void()> setUp;
        // Separate from onDisk because a write-protected bank can be read but not written: memory
        // takes the program while the file stays as it was.
        bool storedInMemory;
        bool onDisk;
        const char* notice;  // a part of the notice shown; null for none
    };
    const Case cases[] = {
        {"a writable bank", [] {}, true, true, nullptr},
        {"a write-protected bank", [&] { fs::permissions(bank, fs::perms::owner_read | fs::perms::group_read); }, true,
         false, "The program is not on disk: the user bank"},
        {"no bank", [&] { fs::remove(bank); }, false, false, "Nothing was stored: there is no user bank"},
        {"a bank with two names", [&] { fs::create_hard_link(bank, secondName); }, true, true, "hard links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both names are removed before the file is written anew. Otherwise a case could meet the
        // write protection of an earlier one or write through a leftover second name.
        fs::remove(bank);
        fs::remove(secondName);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before setUp alters it.
        std::ofstream(bank, std::ios::binary) << original;
        c.setUp();
        platform.notices.clear();
        // A case that did not reach the disk leaves the edit mark set, and the next selection then
        // asks. Assigning the list, rather than adding to it, drops an answer that was not used.
        platform.confirmAnswers = {true};
        plugin->selectProgramFromEditor(140);
        edit();
        // The case's text becomes the program name, which is then looked for in memory and on
        // disk.
        plugin->setProgramName(c.what);

        const StoreReport report = plugin->storeToProgram();
        EXPECT_EQ(report.result == StoreResult::Stored, c.onDisk);
        EXPECT_EQ(std::string(plugin->stored()[140].name) == c.what, c.storedInMemory);
        EXPECT_EQ(plugin->isProgramEdited(), !c.onDisk) << "the edit mark claims nothing that did not happen";
        if (c.notice == nullptr) {
            EXPECT_TRUE(platform.notices.empty());
        } else {
            ASSERT_EQ(platform.notices.size(), 1u);
            EXPECT_NE(platform.notices[0].find("Store to Program: "), std::string::npos) << platform.notices[0];
            EXPECT_NE(platform.notices[0].find(c.notice), std::string::npos) << platform.notices[0];
        }
        auto onDisk = std::make_unique<ProgramRecord[]>(128);
        readProgramFile(bank, onDisk.get(), 128);
        // Program 140 is record 12 of the user bank (140 - 128). Without a bank nothing is read,
        // and the name can't match.
        EXPECT_EQ(std::string(onDisk[12].name) == c.what, c.onDisk);
    }
}

TEST_F(ProgramActions, ADamagedBankFoundAtStartUpIsReportedAndKeptBeforeAStoreRewritesIt) {
    const fs::path bank = folder / "tarvexvstb.dat";
    std::ofstream(bank, std::ios::binary) << "NAME only one\nDETN 0.25\n";
    // The bank is examined while the object is built, so the one from SetUp has not seen this file
    // and a new one is needed. It starts without platform services, which are set again below.
    plugin = std::make_unique<TarvexVst>(nullptr);
    plugin->setPlatformServices(&platform);
    EXPECT_EQ(plugin->userBankReport().status, BankLoadStatus::Damaged);
    EXPECT_NE(describeBankLoad(plugin->userBankReport()).find("is damaged"), std::string::npos);
    // What could be read from the damaged file is still used: its only program becomes the first
    // of the user bank.
    EXPECT_STREQ(plugin->stored()[128].name, "only one");

    plugin->setProgram(128);
    plugin->setProgramName("now whole");
    EXPECT_EQ(plugin->storeToProgram().result, StoreResult::Stored);
    auto onDisk = std::make_unique<ProgramRecord[]>(128);
    EXPECT_EQ(readProgramFile(bank, onDisk.get(), 128), 128);
    EXPECT_STREQ(onDisk[0].name, "now whole");
    std::ifstream kept(folder / "tarvexvstb.dat.damaged", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              "NAME only one\nDETN 0.25\n");
}

TEST_F(ProgramActions, WithoutPlatformAnEditedProgramIsKept) {
    plugin->setPlatformServices(nullptr);
    edit();
    // Without a platform no one can say yes, so the switch is refused and the current program
    // stays at 0.
    plugin->selectProgramFromEditor(1);
    EXPECT_EQ(plugin->currentProgramIndex(), 0);
    plugin->loadPatchFromFile();
    plugin->savePatchToFile();
    EXPECT_TRUE(plugin->isProgramEdited());
}

}  // namespace
}  // namespace vortan::test
