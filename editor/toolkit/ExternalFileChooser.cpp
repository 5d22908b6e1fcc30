// Running an external file chooser safely: the path is resolved first, the
// arguments are passed as they are, and the child gets no input.
#include "editor/toolkit/ExternalFileChooser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Asks the user for a file through a separate chooser process. chooseFileExternally looks for each
// program with findProgram, builds its command line with fileChooserArguments and hands both to
// runFileChooser, which blocks until the child has closed its output and ended. Unavailable means
// that a chooser could not be started and lets the next one be tried, while Chosen and Cancelled
// are final.
extern char** environ;

namespace vortan {
namespace {

constexpr size_t kMaxOutput = 65536;  // far more than a path; the rest is not read
constexpr int kExitChosen = 0;

// For a type named "Bank" with extension "abc", zenity gets "--file-filter=Bank | *.abc" and
// kdialog "Bank (*.abc)".
std::string filterFor(FileChooserProgram program, const FileType& type) {
    const std::string pattern = "*." + type.extension;
    if (program == FileChooserProgram::Zenity) return "--file-filter=" + type.name + " | " + pattern;
    return type.name + " (" + pattern + ")";
}

// Adds a slash only where the folder lacks one, so "/" and "a.abc" give "/a.abc".
std::string proposedPath(const FileSelectRequest& request, const std::string& folder) {
    const std::string name = proposedFileName(request.initialFileName);
    return folder + (folder.ends_with('/') ? "" : "/") + name;
}

// HOME counts only when it is absolute; the working folder and then "/" stand in for it.
// fileChooserArguments relies on an absolute folder for kdialog's positional path.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) return buffer;
    return "/";
}

}  // namespace

std::vector<std::string> fileChooserArguments(FileChooserProgram program, const FileSelectRequest& request,
                                              const std::string& folder) {
    const bool save = request.command == FileSelectCommand::Save;
    std::vector<std::string> args;
    if (program == FileChooserProgram::Zenity) {
        args.push_back("--file-selection");
        // Values are joined to their options, so no text can be taken for an option.
        args.push_back("--title=" + request.title);
        if (save) {
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
            args.push_back("--filename=" + proposedPath(request, folder));
        }
        for (const FileType& type : request.types) args.push_back(filterFor(program, type));
        args.push_back("--file-filter=All files | *");
        return args;
    }
    args.push_back(save ? "--getsavefilename" : "--getopenfilename");
    // An absolute path: it cannot start with "-".
    args.push_back(save ? proposedPath(request, folder) : folder);
    std::string filters;
    for (const FileType& type : request.types) {
        // kdialog takes all filters as one argument, one filter to a line; without types the
        // argument is left out.
        if (!filters.empty()) filters += '\n';
        filters += filterFor(program, type);
    }
    if (!filters.empty()) args.push_back(filters);
    args.push_back("--title");
    args.push_back(request.title);
    return args;
}

std::string findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) return {};
    std::string_view folders = path;
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        // Without a further colon the count is npos and the rest of the list is taken.
        // "/usr/bin::bin:/opt" thus tries /usr/bin, skips the empty entry and "bin", and ends with
        // /opt.
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        // Only absolute folders: a relative one would depend on the host's working folder.
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = std::string(folder) + "/" + std::string(name);
        struct stat info {};
        // The regular-file test is needed because a folder can pass the X_OK check too.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

FileSelectResult runFileChooser(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // The pointers borrow the strings of program and arguments, which must stay unchanged until
    // the spawn.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int output[2];
    // Close-on-exec keeps both pipe ends out of the chooser; the copy made by dup2 on its standard
    // output stays open.
    if (pipe2(output, O_CLOEXEC) != 0) return {FileSelectStatus::Unavailable, {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read loop would never see the end of the
    // output.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return {FileSelectStatus::Unavailable, {}};
    }

    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the limit is still read but dropped, so the child cannot block on a full
        // pipe. The last block added may carry text beyond the limit, which the size check below
        // turns into Cancelled.
        if (text.size() < kMaxOutput) text.append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD leaves no status to collect; the output then decides.
    const bool exitedChosen = waited < 0 ? true : WIFEXITED(status) && WEXITSTATUS(status) == kExitChosen;
    // Removes just the one newline that ends the output, since a file name may itself contain
    // newlines.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!exitedChosen || text.empty() || text.size() >= kMaxOutput) return {FileSelectStatus::Cancelled, {}};
    return {FileSelectStatus::Chosen, text};
}

FileSelectResult chooseFileExternally(const FileSelectRequest& request) {
    const struct {
        const char* name;
        FileChooserProgram program;
    } choosers[] = {{"zenity", FileChooserProgram::Zenity}, {"kdialog", FileChooserProgram::Kdialog}};
    for (const auto& chooser : choosers) {
        const std::string path = findProgram(chooser.name);
        if (path.empty()) continue;
        const FileSelectResult result = runFileChooser(path, fileChooserArguments(chooser.program, request, homeFolder()));
        // Cancelled returns as well, so a user who dismisses zenity is not shown kdialog next.
        if (result.status != FileSelectStatus::Unavailable) return result;
    }
    return {FileSelectStatus::Unavailable, {}};
}

}  // namespace vortan
