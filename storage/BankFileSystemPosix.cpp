// The user bank's file operations on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "storage/BankFileSystem.h"

namespace vortan {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask, as any new file
// Leaves out the set-user-ID, set-group-ID and sticky bits, so a replaced or copied file never
// takes those over.
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kMostCopies = 100;  // numbered copies tried before giving up
constexpr std::size_t kCopyChunk = 64 * 1024;
// The name is fixed rather than random, so the next store finds and removes what an interrupted
// one left. Two stores at once would collide on it, hence the lock replaceFile expects its caller
// to hold.
constexpr const char* kTemporarySuffix = ".tmp";

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting the error a delayed write may only show here.
    int close() {
        const int result = ::close(fd_);
        // Forgotten even when close fails: a second close from the destructor could hit an
        // unrelated file that has since been given the same number.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Retries when a signal interrupts the open and leaves errno for the caller. O_CLOEXEC keeps the
// descriptor out of programs the process may start. The mode counts only together with O_CREAT.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// write may take less than it was offered: if 60 of 100 bytes go out, data moves on by 60 and the
// loop offers the remaining 40.
bool writeAll(int fd, const char* data, std::size_t size, int& systemError) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            systemError = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads up to size bytes; fewer only at the end of the file. -1 on an error.
ssize_t readFull(int fd, char* data, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

// A bare file name has an empty parent path, which cannot be opened or checked, so "." stands in
// for it.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

void syncFolder(const std::filesystem::path& folder) {
    // Some file systems cannot flush a folder; the rename is made all the same.
    Descriptor fd(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.valid()) ::fsync(fd.get());
}

// Moves the read position of both descriptors, so a caller that goes on reading from either must
// rewind it first, as keepCopyAside does. The sizes are compared first to spare reading files that
// cannot match.
bool sameContent(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    std::array<char, kCopyChunk> bufferA{};
    std::array<char, kCopyChunk> bufferB{};
    ::lseek(a, 0, SEEK_SET);
    ::lseek(b, 0, SEEK_SET);
    for (;;) {
        const ssize_t na = readFull(a, bufferA.data(), bufferA.size());
        const ssize_t nb = readFull(b, bufferB.data(), bufferB.size());
        // Relies on readFull filling the buffer except at the end of the file; a plain short read
        // would look like a difference here. A failed read of b gives -1, which differs from any
        // valid na. Two equal files of 70000 bytes compare 65536, then 4464, then 0 bytes, which
        // ends in true.
        if (na < 0 || na != nb) return false;
        if (na == 0) return true;
        if (!std::equal(bufferA.begin(), bufferA.begin() + na, bufferB.begin())) return false;
    }
}

// The link's own target, made absolute against the link's folder.
std::filesystem::path linkTarget(const std::filesystem::path& link) {
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return link;
    // readlink writes no terminating zero, so the length has to be passed along.
    const std::filesystem::path to(std::string(target.data(), static_cast<std::size_t>(length)));
    return to.is_absolute() ? to : folderOf(link) / to;
}

}  // namespace

ResolvedPath resolvePath(const std::filesystem::path& path) {
    ResolvedPath result;
    result.file = path;
    struct stat link {};
    // lstat looks at the link itself; stat would report a link with a lost target as simply
    // missing.
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            result.kind = PathKind::Missing;
        } else {
            result.kind = PathKind::Unreachable;
            result.systemError = errno;
        }
        return result;
    }
    if (S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            // Saved first, because linkTarget makes a system call of its own that may overwrite
            // errno.
            const int error = errno;
            // realpath yields no usable path when it fails, so only the first link is followed
            // here; in a chain of links the result may be another link.
            result.file = linkTarget(path);
            if (error == ENOENT || error == ENOTDIR) {
                result.kind = PathKind::LinkTargetMissing;
            } else {
                result.kind = PathKind::Unreachable;
                result.systemError = error;
            }
            return result;
        }
        result.file = resolved;
        std::free(resolved);
    }
    struct stat target {};
    // Something was there a moment ago, so a failure now counts as Unreachable, even when the file
    // has just vanished.
    if (::stat(result.file.c_str(), &target) != 0) {
        result.kind = PathKind::Unreachable;
        result.systemError = errno;
        return result;
    }
    result.kind = S_ISREG(target.st_mode) ? PathKind::Regular : PathKind::NotRegular;
    return result;
}

std::FILE* openForReading(const std::filesystem::path& file, int& systemError) {
    systemError = 0;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = openRetrying(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        systemError = errno;
        return nullptr;
    }
    struct stat facts {};
    // Checks the opened descriptor, not the path, so the file examined is the one that will be
    // read. When fstat fails, facts is still all zero and the error becomes EINVAL.
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        systemError = S_ISDIR(facts.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* stream = ::fdopen(fd, "r");
    if (stream == nullptr) {
        systemError = errno;
        ::close(fd);
    }
    return stream;
}

FileLock::FileLock(const std::filesystem::path& lockPath) {
    // lockPath must not be a file that replaceFile replaces: the rename puts a new file under that
    // name, and a later process would lock that one without waiting. The lock belongs to this one
    // opening of the file, so a second FileLock on the same path in the same process waits too,
    // and in the same thread would wait forever.
    handle_ = openRetrying(lockPath.c_str(), O_RDWR | O_CREAT, kNewFileMode);
    if (handle_ < 0) {
        systemError_ = errno;
        // A lock file that exists in a folder we may not write still locks:
        // flock needs no write access.
        handle_ = openRetrying(lockPath.c_str(), O_RDONLY);
        // systemError_ keeps the error of the first open, which tells why the lock file could not
        // be opened for writing or created.
        if (handle_ < 0) return;
    }
    int result = 0;
    do {
        result = ::flock(static_cast<int>(handle_), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        systemError_ = errno;
        ::close(static_cast<int>(handle_));
        // Makes held() false and keeps the destructor from closing the descriptor again.
        handle_ = -1;
        return;
    }
    systemError_ = 0;
}

FileLock::~FileLock() {
    if (handle_ < 0) return;
    ::flock(static_cast<int>(handle_), LOCK_UN);
    ::close(static_cast<int>(handle_));
}

WriteCheck checkReplaceable(const std::filesystem::path& file, int& systemError) {
    systemError = 0;
    struct stat facts {};
    // Mode 0444 has no bit in common with 0222 and stops here; 0644 leaves 0200 and goes on to the
    // access checks.
    if (::stat(file.c_str(), &facts) == 0 && (facts.st_mode & kAnyWriteBit) == 0) {
        // No write bit at all: the owner protected the file on purpose. The
        // administrator could write it anyway, but the bank stays as it is.
        systemError = EACCES;
        return WriteCheck::WriteProtected;
    }
    // AT_EACCESS asks for the effective user, the one later opens and renames are judged by; the
    // default would ask for the real one.
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        systemError = errno;
        return errno == EROFS ? WriteCheck::FolderNotWritable : WriteCheck::WriteProtected;
    }
    // Replacing creates and renames names in the folder, which needs both write and search
    // permission there.
    if (::faccessat(AT_FDCWD, folderOf(file).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        systemError = errno;
        return WriteCheck::FolderNotWritable;
    }
    return WriteCheck::Writable;
}

int linkCount(const std::filesystem::path& file) {
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0) return 1;
    return static_cast<int>(facts.st_nlink);
}

// Pass the file found by resolvePath, not a symbolic link: rename would replace the link itself
// and leave its target untouched.
ReplaceOutcome replaceFile(const std::filesystem::path& file, std::string_view text) {
    ReplaceOutcome outcome;
    std::filesystem::path temporary = file;
    temporary += kTemporarySuffix;
    // A file of that name is what a store killed half-way left behind; the
    // caller holds the lock, so no other store is writing it now.
    ::unlink(temporary.c_str());
    Descriptor fd(openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, kNewFileMode));
    if (!fd.valid()) {
        outcome.systemError = errno;
        return outcome;
    }
    // Takes the error as a value because the close and unlink that follow may change errno.
    const auto fail = [&](int error) {
        outcome.systemError = error;
        fd.close();
        ::unlink(temporary.c_str());
        return outcome;
    };
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) {
        // The umask may have narrowed the mode at creation: an old 0664 under umask 022 starts as
        // 0644 and is widened again here.
        if (::fchmod(fd.get(), old.st_mode & kPermissionBits) != 0) return fail(errno);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Only the administrator may give a file to another user; anyone
            // may give it to one of their groups. Otherwise it stays ours.
            if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) (void)::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
        }
    }
    int error = 0;
    if (!writeAll(fd.get(), text.data(), text.size(), error)) return fail(error);
    // Must come before the rename, or a power loss could leave the bank's name on a file whose
    // contents never reached the disk.
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (const int closeError = fd.close(); closeError != 0) {
        ::unlink(temporary.c_str());
        outcome.systemError = closeError;
        return outcome;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        outcome.systemError = errno;
        ::unlink(temporary.c_str());
        return outcome;
    }
    syncFolder(folderOf(file));
    outcome.written = true;
    return outcome;
}

std::filesystem::path keepCopyAside(const std::filesystem::path& file, std::string_view suffix, int& systemError) {
    systemError = 0;
    Descriptor source(openRetrying(file.c_str(), O_RDONLY | O_NONBLOCK));
    struct stat facts {};
    if (!source.valid() || ::fstat(source.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        systemError = source.valid() ? EINVAL : errno;
        return {};
    }
    // Tries the bare suffix first, then ".1" to ".100".
    for (int n = 0; n <= kMostCopies; ++n) {
        std::filesystem::path copy = file;
        copy += std::string(suffix);
        if (n > 0) copy += std::string(".").append(std::to_string(n));
        // O_EXCL tests for the name and takes it in one step, so an existing copy is never
        // overwritten.
        Descriptor target(openRetrying(copy.c_str(), O_RDWR | O_CREAT | O_EXCL, kNewFileMode));
        if (!target.valid()) {
            if (errno != EEXIST) {
                systemError = errno;
                return {};
            }
            // Taken: by this very damage already, or by another one.
            Descriptor earlier(openRetrying(copy.c_str(), O_RDONLY | O_NONBLOCK));
            if (earlier.valid() && sameContent(source.get(), earlier.get())) return copy;
            continue;
        }
        ::fchmod(target.get(), facts.st_mode & kPermissionBits);
        ::lseek(source.get(), 0, SEEK_SET);
        std::array<char, kCopyChunk> buffer{};
        int error = 0;
        for (;;) {
            const ssize_t got = readFull(source.get(), buffer.data(), buffer.size());
            if (got < 0) error = errno;
            if (got <= 0) break;
            if (!writeAll(target.get(), buffer.data(), static_cast<std::size_t>(got), error)) break;
        }
        if (error == 0 && ::fsync(target.get()) != 0) error = errno;
        // The close runs whether or not an error came before; its own error counts only when there
        // was none, so the first cause is reported.
        if (const int closeError = target.close(); error == 0) error = closeError;
        if (error != 0) {
            ::unlink(copy.c_str());
            systemError = error;
            return {};
        }
        syncFolder(folderOf(copy));
        return copy;
    }
    systemError = EEXIST;
    return {};
}

std::string systemErrorText(int systemError) { return std::system_category().message(systemError); }

}  // namespace vortan
