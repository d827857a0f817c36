#include "textio/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace tembrix {

namespace {

constexpr std::chrono::milliseconds kRetry{20};

[[noreturn]] void fail(int err, const std::filesystem::path& path) {
    throw std::system_error(err, std::generic_category(), path.string());
}

// A lock file of the process-id form: the process id it holds (0 when
// unreadable) and which file it is.
struct Owner {
    pid_t pid = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

Owner ownerOf(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char text[24] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (n <= 0 || !known) return {};
    return {static_cast<pid_t>(std::atol(text)), st.st_dev, st.st_ino};
}

bool hasEnded(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Makes a file exclusively that holds our process id; false when it exists.
bool makeProcessIdFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno != EEXIST) fail(errno, path);
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    const bool written = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
    ::close(fd);
    if (written) return true;
    ::unlink(path.c_str());
    fail(EIO, path);
}

// Whether the file at path is still the one read as owner.
bool stillThere(const std::filesystem::path& path, const Owner& owner) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == owner.device && st.st_ino == owner.inode;
}

// Removes a lock file left by a process that ended. Only the waiter that
// made NAME.break may, and it reads the file again under it: two waiters
// that saw the same stale file would otherwise both remove it, the second
// removing the lock the first had made meanwhile (often under the same inode
// number, so only the process id tells them apart). A break file left by a
// waiter that ended while breaking is removed unguarded: it lives for
// microseconds.
void breakStaleLock(const std::filesystem::path& path) {
    std::filesystem::path breaker = path;
    breaker += ".break";
    if (!makeProcessIdFile(breaker)) {
        const Owner other = ownerOf(breaker);
        if (hasEnded(other.pid) && stillThere(breaker, other)) ::unlink(breaker.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (hasEnded(ownerOf(path).pid)) ::unlink(path.c_str());
    ::unlink(breaker.c_str());
}

// Whether the descriptor is still the file at path: the holder before us
// removes the lock file, so the one we waited on may be gone.
bool stillAt(int fd, const std::filesystem::path& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool flockMissing(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS; }

// Makes the lock file of the process-id form, waiting while a running process holds it.
void lockByProcessId(const std::filesystem::path& path) {
    while (!makeProcessIdFile(path)) {
        // Left behind by a process that ended: taken over.
        if (hasEnded(ownerOf(path).pid))
            breakStaleLock(path);
        else
            std::this_thread::sleep_for(kRetry);
    }
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, Method method) : path_(lockFile) {
    if (method == Method::ProcessIdFile) {
        path_ += ".pid";
        lockByProcessId(path_);
        return;
    }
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
