#pragma once
#include <filesystem>

namespace tembrix {

// An exclusive lock on a name in a directory, held while the object lives:
// flock on a lock file at that name, or, where the file system has no
// flock, a lock file NAME.pid made exclusively that holds the process id (one
// left by a process that no longer runs is taken over). The lock file is
// opened without following a link, so a link planted at its name is
// refused, and removed when the lock is released.
// Waits until the lock is free; throws std::system_error when the lock file
// cannot be made.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace tembrix
