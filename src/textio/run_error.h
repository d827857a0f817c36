#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace tembrix {

// A failing file or screen operation; carries the system's own message
// ("File not found", "Input past end of file", "Illegal function call", ...)
// and, for a file operation, the name of the file as the program named it,
// so the user learns which file failed.
class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message, std::string file = {})
        : std::runtime_error(message), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Thrown by endProgram to unwind from deep inside the main menu loop.
struct ProgramEnd {};

inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInputPastEnd = "Input past end of file";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kPathFileAccessError = "Path/File access error";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDiskFull = "Disk full";

}  // namespace tembrix
