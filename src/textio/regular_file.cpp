#include "textio/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace tembrix {

std::string notRegularFileMessage(std::string_view name) { return std::string(name) + " is not a regular file"; }

OpenedFile openRegularFile(const std::filesystem::path& path) {
    OpenedFile opened;
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        opened.directory = S_ISDIR(info.st_mode);
        opened.notRegular = !opened.directory;
        return opened;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    opened.size = static_cast<std::int64_t>(info.st_size);
    return opened;
}

}  // namespace tembrix
