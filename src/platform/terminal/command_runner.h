#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tembrix {

struct ChildOutcome {
    bool started = false;
    int status = 0;        // as waitpid reports it
    std::string error;     // why it did not start
};

// Runs argv (argv[0] looked up on PATH) in dir on this process's terminal and
// waits for it. Keyboard interrupts meant for the child do not end this process.
ChildOutcome runChild(const std::vector<std::string>& argv, const std::filesystem::path& dir);

}  // namespace tembrix
