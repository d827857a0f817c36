#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tembrix {

// The message for a name that is not a regular file: "NAME is not a regular file".
std::string notRegularFileMessage(std::string_view name);

// A descriptor opened for reading, or why not.
struct OpenedFile {
    int fd = -1;
    int error = 0;            // errno of a failed open
    bool notRegular = false;  // opened, but a FIFO, a device, a socket: closed again
    bool directory = false;   // opened, but a directory: closed again
    std::int64_t size = 0;    // of the open file
};

// Opens a file for reading without blocking on a FIFO or a device: opened
// with O_NONBLOCK and close-on-exec, judged by fstat on the descriptor (a
// link to a regular file is followed and taken), then set blocking. Anything
// but a regular file is closed again and told by notRegular.
OpenedFile openRegularFile(const std::filesystem::path& path);

}  // namespace tembrix
