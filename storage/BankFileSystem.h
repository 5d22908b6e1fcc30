// What the user bank needs of the operating system's files: links resolved,
// files opened for reading only when they are plain files, an advisory lock,
// and a file replaced whole, flushed to disk, keeping its mode and owner.
// Everything platform-specific of the user bank lives behind these functions
// (BankFileSystemPosix.cpp, BankFileSystemWin32.cpp); error codes are errno
// values on every system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vortan {

// What is found at a path once its symbolic links are followed.
enum class PathKind {
    Missing,            // nothing there
    LinkTargetMissing,  // a symbolic link whose target is not there
    Regular,            // a plain file
    NotRegular,         // a folder, a device, a FIFO...: nothing to read programs from
    Unreachable,        // cannot be looked at (no permission, a link loop...)
};

struct ResolvedPath {
    PathKind kind = PathKind::Missing;
    // The file meant: the final target of a link, else the path itself.
    std::filesystem::path file;
    int systemError = 0;  // the error that made it Unreachable
};

ResolvedPath resolvePath(const std::filesystem::path& path);

// Opens a plain file for reading, in text mode; null (with systemError set)
// when it cannot be opened or is not a plain file. Never waits on a FIFO or
// a device.
std::FILE* openForReading(const std::filesystem::path& file, int& systemError);

// Holds an exclusive advisory lock for as long as it lives, on the file
// lockPath, which it creates when it may. Waits while another process holds it.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return handle_ >= 0; }
    int systemError() const { return systemError_; }

private:
    intptr_t handle_ = -1;  // a descriptor, or on Windows a handle
    int systemError_ = 0;
};

enum class WriteCheck {
    Writable,
    WriteProtected,     // the file is marked read-only (for everyone, the administrator included)
    FolderNotWritable,  // no new file can be made in its folder
};

// Whether file (an existing plain file) may be replaced: the file itself must
// allow writing, and its folder must take a new file.
WriteCheck checkReplaceable(const std::filesystem::path& file, int& systemError);

// How many names (hard links) the file has; 1 when it cannot be told.
int linkCount(const std::filesystem::path& file);

struct ReplaceOutcome {
    bool written = false;
    int systemError = 0;  // why not
};

// Puts text (lines ending in '\n') in place of file: written to a new file
// beside it first and flushed to disk, then renamed over it, then the folder
// flushed, so that a crash or a power loss leaves either the old or the new
// file. An existing file keeps its permissions and, where the process may
// give it, its owner; a new one gets the usual permissions of a new file.
// A file with other names (hard links) is thereby split from them.
ReplaceOutcome replaceFile(const std::filesystem::path& file, std::string_view text);

// Copies file to a new file next to it, named file + suffix, or file + suffix
// + ".1", ".2", ... when that name is taken, unless one of those already holds
// exactly the same bytes. Returns the copy's path (new or found); empty when
// no copy could be made.
std::filesystem::path keepCopyAside(const std::filesystem::path& file, std::string_view suffix, int& systemError);

// The system's text for an error code.
std::string systemErrorText(int systemError);

}  // namespace vortan
