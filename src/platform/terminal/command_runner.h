#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tembrix {

struct ChildOutcome {
    bool started = false;
    int status = 0;        // as waitpid reports it
    std::string error;     // why it did not start
    int endingSignal = 0;  // a signal that ended the child and is to end this process
};

// Runs argv (argv[0] looked up on PATH) in dir on this process's terminal and
// waits for it. Keyboard interrupts meant for the child do not end this process.
// When the child has gone, this process is the terminal's foreground again,
// even if the child (an interactive shell) had made itself the foreground
// and was killed before it gave the terminal back.
ChildOutcome runChild(const std::vector<std::string>& argv, const std::filesystem::path& dir);

// For a signal handler: when a child of runChild runs, ends it (SIGTERM and
// SIGHUP, SIGKILL if it is still there after two seconds), notes the signal
// for runChild's outcome and returns true; returns false when none runs.
bool endRunningChild(int sig);

}  // namespace tembrix
