#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// The program NAME resolves to through a PATH value (a name with a '/' is
// taken as it is), when it exists and may be executed.
std::optional<std::string> findProgram(std::string_view name, std::string_view pathValue);

// The argument list that shows one file: `list` on PATH, else $PAGER (its
// words; no shell), else less, else more. Empty when none of them exists.
// The file name is always one argument of its own.
std::vector<std::string> viewerCommand(const std::string& file, std::string_view pathValue, std::string_view pager);

// The interactive command shell: $SHELL, else /bin/sh.
std::vector<std::string> shellCommand(std::string_view shell);

struct ChildOutcome {
    bool started = false;
    int status = 0;        // as waitpid reports it
    std::string error;     // why it did not start
};

// Runs argv (argv[0] looked up on PATH) in dir on this process's terminal and
// waits for it. Keyboard interrupts meant for the child do not end this process.
ChildOutcome runChild(const std::vector<std::string>& argv, const std::filesystem::path& dir);

}  // namespace tembrix
