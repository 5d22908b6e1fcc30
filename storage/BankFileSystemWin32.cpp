// The user bank's file operations on Windows: wide paths throughout, readers
// that let a store replace the file they hold open, LockFileEx, and
// ReplaceFileW / MoveFileExW for the replace.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "storage/BankFileSystem.h"

#include <windows.h>

namespace vortan {

namespace {

constexpr int kMostCopies = 100;  // numbered copies tried before giving up
constexpr DWORD kCopyChunk = 64 * 1024;
constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kProbeSuffix = ".probe";
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplaceRetryMilliseconds = 25;
// Every handle shares everything: a reader must not stop a store from
// replacing the file, nor a store a reader from opening it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value the callers test for, of a Windows error.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
        case ERROR_DIRECTORY: return EISDIR;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        default: return EIO;
    }
}

int lastErrno() { return errnoOf(GetLastError()); }

std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path named = file;
    named += suffix;
    return named;
}

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void close() {
        if (valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

HANDLE openExisting(const std::filesystem::path& file, DWORD access) {
    return CreateFileW(file.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeAll(HANDLE file, const char* data, size_t size, int& systemError) {
    while (size > 0) {
        const DWORD piece = size > kCopyChunk ? kCopyChunk : static_cast<DWORD>(size);
        DWORD written = 0;
        if (WriteFile(file, data, piece, &written, nullptr) == 0) {
            systemError = lastErrno();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The whole contents of an open file; false on a read error.
bool readAll(HANDLE file, std::string& contents) {
    contents.clear();
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        DWORD got = 0;
        if (ReadFile(file, buffer.data(), kCopyChunk, &got, nullptr) == 0) return false;
        if (got == 0) return true;
        contents.append(buffer.data(), got);
    }
}

bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b) {
    Handle fileA(openExisting(a, GENERIC_READ));
    Handle fileB(openExisting(b, GENERIC_READ));
    std::string contentsA, contentsB;
    return fileA.valid() && fileB.valid() && readAll(fileA.get(), contentsA) && readAll(fileB.get(), contentsB) &&
           contentsA == contentsB;
}

// ReplaceFileW moves the old file out of the way first, which readers that
// share it for deleting allow, and keeps its attributes and permissions; a
// plain rename over a file that is open fails until every reader has closed
// it. Without an old file (or with one ReplaceFileW could not take away; it
// may then be gone already) the rename puts the new one in place, waiting a
// little for readers that do not share for deleting.
bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to, int& systemError) {
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0)
        return true;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
        const DWORD error = GetLastError();
        systemError = errnoOf(error);
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        Sleep(kReplaceRetryMilliseconds);
    }
    return false;
}

}  // namespace

ResolvedPath resolvePath(const std::filesystem::path& path) {
    ResolvedPath result;
    result.file = path;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = lastErrno();
        result.kind = error == ENOENT ? PathKind::Missing : PathKind::Unreachable;
        if (error != ENOENT) result.systemError = error;
        return result;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A symbolic link (or a junction): the file meant is its target.
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (error) {
            std::error_code ignored;
            const std::filesystem::path link = std::filesystem::read_symlink(path, ignored);
            if (!link.empty()) result.file = link.is_absolute() ? link : path.parent_path() / link;
            const DWORD targetAttributes = GetFileAttributesW(result.file.c_str());
            result.kind = targetAttributes == INVALID_FILE_ATTRIBUTES && lastErrno() == ENOENT ? PathKind::LinkTargetMissing
                                                                                                 : PathKind::Unreachable;
            if (result.kind == PathKind::Unreachable) result.systemError = EIO;
            return result;
        }
        result.file = target;
    }
    const DWORD targetAttributes = GetFileAttributesW(result.file.c_str());
    if (targetAttributes == INVALID_FILE_ATTRIBUTES) {
        result.kind = PathKind::Unreachable;
        result.systemError = lastErrno();
        return result;
    }
    result.kind = (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::NotRegular : PathKind::Regular;
    return result;
}

std::FILE* openForReading(const std::filesystem::path& file, int& systemError) {
    systemError = 0;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        systemError = EISDIR;
        return nullptr;
    }
    HANDLE handle = openExisting(file, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        systemError = lastErrno();
        return nullptr;
    }
    // Pipes and devices are no plain files.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        systemError = EINVAL;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_TEXT);
    if (fd < 0) {
        systemError = EMFILE;
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "r");
    if (stream == nullptr) {
        systemError = errno;
        _close(fd);  // closes the handle too
    }
    return stream;
}

FileLock::FileLock(const std::filesystem::path& lockPath) {
    HANDLE handle = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        systemError_ = lastErrno();
        // A lock file that exists in a folder we may not write still locks.
        handle = openExisting(lockPath, GENERIC_READ);
        if (handle == INVALID_HANDLE_VALUE) return;
    }
    OVERLAPPED where{};
    // One byte at the start stands for the whole bank; LockFileEx waits for it.
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) == 0) {
        systemError_ = lastErrno();
        CloseHandle(handle);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(handle);
    systemError_ = 0;
}

FileLock::~FileLock() {
    if (handle_ < 0) return;
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED where{};
    UnlockFileEx(handle, 0, 1, 0, &where);
    CloseHandle(handle);
}

WriteCheck checkReplaceable(const std::filesystem::path& file, int& systemError) {
    systemError = 0;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // Marked read-only: the owner protected the file on purpose.
        systemError = EACCES;
        return WriteCheck::WriteProtected;
    }
    Handle writable(openExisting(file, GENERIC_WRITE));
    if (!writable.valid()) {
        systemError = lastErrno();
        return WriteCheck::WriteProtected;
    }
    writable.close();
    // Whether the folder takes a new file: a probe that deletes itself.
    const std::filesystem::path probe = withSuffix(file, kProbeSuffix);
    Handle made(CreateFileW(probe.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!made.valid() && GetLastError() != ERROR_FILE_EXISTS) {
        systemError = lastErrno();
        return WriteCheck::FolderNotWritable;
    }
    return WriteCheck::Writable;
}

int linkCount(const std::filesystem::path& file) {
    Handle handle(openExisting(file, 0));
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!handle.valid() || GetFileInformationByHandle(handle.get(), &facts) == 0) return 1;
    return static_cast<int>(facts.nNumberOfLinks);
}

ReplaceOutcome replaceFile(const std::filesystem::path& file, std::string_view text) {
    ReplaceOutcome outcome;
    const std::filesystem::path temporary = withSuffix(file, kTemporarySuffix);
    // A file of that name is what a store killed half-way left behind; the
    // caller holds the lock, so no other store is writing it now.
    DeleteFileW(temporary.c_str());
    Handle written(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!written.valid()) {
        outcome.systemError = lastErrno();
        return outcome;
    }
    int error = 0;
    const bool complete = writeAll(written.get(), text.data(), text.size(), error);
    // The contents reach the disk before the name does.
    if (complete && FlushFileBuffers(written.get()) == 0) error = lastErrno();
    written.close();
    if (!complete || error != 0 || !moveOver(temporary, file, error)) {
        DeleteFileW(temporary.c_str());
        outcome.systemError = error != 0 ? error : EIO;
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

std::filesystem::path keepCopyAside(const std::filesystem::path& file, std::string_view suffix, int& systemError) {
    systemError = 0;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        systemError = attributes == INVALID_FILE_ATTRIBUTES ? lastErrno() : EINVAL;
        return {};
    }
    for (int n = 0; n <= kMostCopies; ++n) {
        std::string name(suffix);
        if (n > 0) name.append(".").append(std::to_string(n));
        const std::filesystem::path copy = withSuffix(file, name);
        if (CopyFileW(file.c_str(), copy.c_str(), TRUE) == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                systemError = errnoOf(error);
                return {};
            }
            // Taken: by this very damage already, or by another one.
            if (sameContent(file, copy)) return copy;
            continue;
        }
        Handle flushed(openExisting(copy, GENERIC_WRITE));
        if (flushed.valid()) FlushFileBuffers(flushed.get());
        return copy;
    }
    systemError = EEXIST;
    return {};
}

std::string systemErrorText(int systemError) { return std::generic_category().message(systemError); }

}  // namespace vortan
