#include "textio/file_lock.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tembrix {

namespace {

constexpr std::chrono::milliseconds kRetry{20};

[[noreturn]] void fail(int err, const std::filesystem::path& path) {
    throw std::system_error(err, std::generic_category(), path.string());
}

// The process id a lock file of the process-id form holds; 0 when unreadable.
pid_t ownerOf(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[24] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? static_cast<pid_t>(std::atol(text)) : 0;
}

// Whether the descriptor is still the file at path: the holder before us
// removes the lock file, so the one we waited on may be gone.
bool stillAt(int fd, const std::filesystem::path& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool flockMissing(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS; }

// Makes the lock file of the process-id form, waiting while a running process holds it.
void lockByProcessId(const std::filesystem::path& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const std::string pid = std::to_string(::getpid());
            const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
            ::close(fd);
            if (written) return;
            ::unlink(path.c_str());
            fail(EIO, path);
        }
        if (errno != EEXIST) fail(errno, path);
        const pid_t owner = ownerOf(path);
        // Left behind by a process that ended: taken over.
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlink(path.c_str());
        else
            std::this_thread::sleep_for(kRetry);
    }
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile) : path_(lockFile) {
    for (;;) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) fail(errno, path_);
        int locked = 0;
        do locked = ::flock(fd_, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        const int err = errno;
        if (locked == 0 && stillAt(fd_, path_)) return;
        ::close(fd_);
        fd_ = -1;
        if (locked == 0) continue;
        if (!flockMissing(err)) fail(err, path_);
        // No flock on this file system: a file made exclusively, holding our process id.
        ::unlink(path_.c_str());
        path_ += ".pid";
        lockByProcessId(path_);
        return;
    }
}

FileLock::~FileLock() {
    // Removed while still held, so no one locks a file that is about to go.
    ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
}

}  // namespace tembrix
