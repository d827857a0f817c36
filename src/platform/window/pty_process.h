#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// A program running on a pseudo-terminal of its own, the pty's master side
// held here: what it writes is read back, keys are written to it.
class PtyProcess {
public:
    // Starts argv (argv[0] looked up on PATH) in dir on a rows x cols pty,
    // with TERM set to term. Throws std::runtime_error saying why when it
    // cannot start, a failed chdir or exec included.
    PtyProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir, int rows, int cols,
               const std::string& term);
    // Hangs up a program that still runs and waits for it.
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // The master side, for poll(); -1 once the program's side has closed.
    int fd() const { return master_; }
    // What the program wrote since the last call, without waiting.
    std::string readOutput();
    // Queues bytes for the program and writes what the pty takes now.
    void write(std::string_view bytes);
    // True once the program has ended; its wait status is then status().
    bool ended();
    int status() const { return status_; }
    // Ends the program as a terminal hang-up does, then waits for it.
    void hangUp();

private:
    void flush();
    void closeMaster();

    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string pending_;
};

}  // namespace tembrix
