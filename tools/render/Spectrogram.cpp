// Starting sox for a spectrogram and waiting for it.
#include "tools/render/Spectrogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace vortan::render {

namespace {
// The status of a child whose program could not be run, where the C library
// reports it that way rather than as the spawn's error.
constexpr int kCommandNotFound = 127;
}  // namespace

SpectrogramResult drawSpectrogram(const std::filesystem::path& wav, const std::filesystem::path& png,
                                  std::string& message, const char* tool) {
    std::error_code error;
    const std::string wavPath = std::filesystem::absolute(wav, error).string();
    const std::string pngPath = error ? std::string() : std::filesystem::absolute(png, error).string();
    if (error) {
        message = "cannot make the paths absolute: " + error.message();
        return SpectrogramResult::Failed;
    }
    std::string program = tool;
    std::string input = wavPath;
    std::string quiet = "-V1";  // failures only: the tool's warnings about float WAV headers are noise here
    std::string noOutput = "-n";
    std::string effect = "spectrogram";
    std::string outputOption = "-o";
    std::string output = pngPath;
    std::vector<char*> arguments = {program.data(), quiet.data(),        input.data(), noOutput.data(),
                                    effect.data(),  outputOption.data(), output.data(), nullptr};

    // The table goes to standard output; whatever the tool prints there would spoil it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, tool, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == ENOENT) {
        message = std::string(tool) + " is not installed";
        return SpectrogramResult::ToolMissing;
    }
    if (spawned != 0) {
        message = std::string("cannot start ") + tool + ": " + std::strerror(spawned);
        return SpectrogramResult::Failed;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            message = std::string("lost track of ") + tool + ": " + std::strerror(errno);
            return SpectrogramResult::Failed;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return SpectrogramResult::Written;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCommandNotFound) {
        message = std::string(tool) + " is not installed";
        return SpectrogramResult::ToolMissing;
    }
    message = std::string(tool) + (WIFEXITED(status) ? " failed with status " + std::to_string(WEXITSTATUS(status))
                                                     : std::string(" was stopped by a signal"));
    return SpectrogramResult::Failed;
}

}  // namespace vortan::render
