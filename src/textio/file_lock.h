#pragma once
#include <filesystem>

namespace tembrix {

// An exclusive lock on a name in a directory, held while the object lives:
// flock on a lock file at that name, or, where the file system has no
// flock, a lock file NAME.pid made exclusively that holds the process id (one
// left by a process that no longer runs is removed by one waiter at a time,
// under NAME.pid.break, and taken over). The lock file is
// opened without following a link, so a link planted at its name is
// refused, and removed when the lock is released.
// Waits until the lock is free; throws std::system_error when the lock file
// cannot be made.
class FileLock {
public:
    // ProcessIdFile takes the process-id form at once, as on a file system
    // without flock.
    enum class Method { Flock, ProcessIdFile };

    explicit FileLock(const std::filesystem::path& lockFile, Method method = Method::Flock);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace tembrix
