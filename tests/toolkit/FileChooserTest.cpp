// The external file chooser: argument vectors that no text can turn into
// options or extra commands, and running a stand-in chooser program.
#include "editor/toolkit/ExternalFileChooser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/toolkit/CFileSelector.h"
#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

// Builds a save request with a single file type, given as a label and an extension without its
// dot.
FileSelectRequest saveRequest(const std::string& name) {
    return {FileSelectCommand::Save, "Save a Single Sound", name, {{"Vortan Program", "ppp"}}};
}

// Whole vectors are compared, so an extra, split or reordered argument fails as well as a wrong
// one.
TEST(FileChooserArgumentsTest, TextStaysInsideSingleArgumentsAndNamesStayInTheFolder) {
    // Only the part after the last slash, passwd, survives as the proposed name, and it is placed
    // in the given folder.
    const FileSelectRequest hostile = saveRequest("--help; rm -rf ~ $(reboot)/../../etc/passwd");
    const std::vector<std::string> zenity = fileChooserArguments(FileChooserProgram::Zenity, hostile, "/home/user");
    EXPECT_EQ(zenity, (std::vector<std::string>{"--file-selection", "--title=Save a Single Sound", "--save",
                                                "--confirm-overwrite", "--filename=/home/user/passwd",
                                                "--file-filter=Vortan Program | *.ppp", "--file-filter=All files | *"}));

    // The name begins with a dash, but its argument begins with the folder and so cannot be read
    // as an option. The folder's trailing slash must not be doubled.
    const FileSelectRequest dashed = saveRequest("-formant bass.ppp");
    const std::vector<std::string> kdialog = fileChooserArguments(FileChooserProgram::Kdialog, dashed, "/home/user/");
    EXPECT_EQ(kdialog, (std::vector<std::string>{"--getsavefilename", "/home/user/-formant bass.ppp",
                                                 "Vortan Program (*.ppp)", "--title", "Save a Single Sound"}));

    // Loading drops the save and overwrite options, and an empty name leaves out --filename
    // altogether.
    const FileSelectRequest load{FileSelectCommand::Load, "Load a Single Patch", "", {{"Vortan Program", "ppp"}}};
    EXPECT_EQ(fileChooserArguments(FileChooserProgram::Zenity, load, "/home/user"),
              (std::vector<std::string>{"--file-selection", "--title=Load a Single Patch",
                                        "--file-filter=Vortan Program | *.ppp", "--file-filter=All files | *"}));
    // Without a name, kdialog gets the bare folder as its starting place.
    EXPECT_EQ(fileChooserArguments(FileChooserProgram::Kdialog, load, "/home/user")[1], "/home/user");
}

TEST(FileChooserArgumentsTest, TheProposedNameIsTheLastPathComponent) {
    struct Case {
        const char* given;
        const char* proposed;
    };
    // A last component of .. would lead out of the folder, so it yields an empty name, as does a
    // path that ends in a slash.
    for (const Case& c : {Case{"formant bass.ppp", "formant bass.ppp"}, Case{"a/b.ppp", "b.ppp"},
                          Case{"/etc/passwd", "passwd"}, Case{"..", ""}, Case{"x/..", ""}, Case{"dir/", ""}}) {
        EXPECT_EQ(proposedFileName(c.given), c.proposed) << c.given;
    }
}

// A folder of stand-in chooser programs, first on PATH while a test runs.
class FileChooserRunTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time apart. PATH
    // is copied into a string because the pointer from getenv() need not survive a later setenv().
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("vortan-chooser-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
    }
    void TearDown() override {
        // PATH belongs to the whole process, so it is put back for the tests that follow.
        setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    std::string script(const std::string& name, const std::string& body) {
        const std::filesystem::path file = dir / name;
        // The temporary stream closes at the end of this statement. That has to happen before the
        // script runs, since Linux refuses to execute a file that is still open for writing.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), 0755);
        return file.string();
    }

    std::filesystem::path dir;
    std::string savedPath;
};

TEST_F(FileChooserRunTest, TheChosenPathComesFromTheOutputAndOtherEndsAreCancels) {
    struct Case {
        const char* name;
        const char* body;
        FileSelectStatus status;
        const char* path;
    };
    // The line end after a chosen path is not part of the path. In the second case printf repeats
    // its format for each argument, so the bars show three arguments that were neither split nor
    // expanded by a shell. A non-zero exit counts as a cancel even when a path was printed.
    const Case cases[] = {
        {"chosen", "printf '%s\\n' \"/tmp/my patch.ppp\"", FileSelectStatus::Chosen, "/tmp/my patch.ppp"},
        {"arguments arrive as given", "printf '%s|' \"$@\"", FileSelectStatus::Chosen, "a b|$(x)|;|"},
        {"cancelled", "exit 1", FileSelectStatus::Cancelled, ""},
        {"failed with output", "echo /tmp/x; exit 5", FileSelectStatus::Cancelled, ""},
        {"confirmed but empty", "exit 0", FileSelectStatus::Cancelled, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = script("chooser", c.body);
        const FileSelectResult result = runFileChooser(program, {"a b", "$(x)", ";"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.path, c.path);
    }
    // A program that cannot be started is reported apart from a cancel, so a caller can tell the
    // two ends apart.
    EXPECT_EQ(runFileChooser((dir / "missing").string(), {}).status, FileSelectStatus::Unavailable);
}

TEST_F(FileChooserRunTest, ZenityIsUsedWhenFoundAndNoChooserMeansUnavailable) {
    // Leaves the system's folders out, so an installed chooser cannot answer in place of the
    // script.
    setenv("PATH", ("relative/bin:" + dir.string()).c_str(), 1);
    // Has to run before the script is written, while the folder is still empty.
    EXPECT_EQ(chooseFileExternally(saveRequest("x")).status, FileSelectStatus::Unavailable);
    // Prints the value of --filename back as the chosen path. It uses shell built-ins only,
    // because PATH leads to no other tools here.
    script("zenity", "for a in \"$@\"; do case \"$a\" in --filename=*) echo \"${a#--filename=}\";; esac; done");
    const FileSelectResult result = chooseFileExternally(saveRequest("formant bass.ppp"));
    EXPECT_EQ(result.status, FileSelectStatus::Chosen);
    // The starting folder depends on the environment, so only the end of the path is compared.
    EXPECT_TRUE(result.path.ends_with("/formant bass.ppp")) << result.path;
    EXPECT_EQ(findProgram("zenity"), (dir / "zenity").string());
    EXPECT_EQ(findProgram("../zenity"), "");
}

TEST(FileSelectorTest, TheSelectorAsksThePlatformLayer) {
    OffscreenPlatform layer;
    installPlatform(&layer);
    // One answer for two runs: the second finds the queue empty and must come back as a cancel.
    layer.queueFileResult({FileSelectStatus::Chosen, "/tmp/a.ppp"});
    CFileSelector selector;
    const FileSelectResult first = selector.run(saveRequest("formant bass.ppp"));
    const FileSelectResult second = selector.run(saveRequest("formant bass.ppp"));
    // The layer lives on this test's stack, so it is uninstalled before the checks, one of which
    // can leave the test early.
    installPlatform(nullptr);
    EXPECT_EQ(first.status, FileSelectStatus::Chosen);
    EXPECT_EQ(first.path, "/tmp/a.ppp");
    EXPECT_EQ(second.status, FileSelectStatus::Cancelled);
    ASSERT_EQ(layer.fileRequests().size(), 2u);
    EXPECT_EQ(layer.fileRequests()[0].initialFileName, "formant bass.ppp");
}

}  // namespace
}  // namespace vortan
