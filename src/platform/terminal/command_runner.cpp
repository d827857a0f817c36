#include "platform/terminal/command_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tembrix {

ChildOutcome runChild(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    ChildOutcome outcome;
    if (argv.empty()) {
        outcome.error = "no command";
        return outcome;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string dirText = dir.string();

    // The child reports a failed chdir or exec through this pipe; it closes on a successful exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        outcome.error = std::strerror(errno);
        return outcome;
    }
    struct sigaction ignore{}, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    const pid_t pid = fork();
    if (pid == 0) {
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGWINCH}) signal(sig, SIG_DFL);
        close(report[0]);
        int err = 0;
        if (!dirText.empty() && chdir(dirText.c_str()) != 0) {
            err = errno;
        } else {
            execvp(args[0], args.data());
            err = errno;
        }
        [[maybe_unused]] auto n = write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        outcome.error = std::strerror(errno);
        close(report[0]);
    } else {
        int err = 0;
        ssize_t n;
        do n = read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        close(report[0]);
        int status = 0;
        for (;;) {
            const pid_t w = waitpid(pid, &status, WUNTRACED);
            if (w < 0 && errno == EINTR) continue;
            // A viewer stopped with Ctrl-Z would leave the terminal with nobody.
            if (w == pid && WIFSTOPPED(status)) {
                kill(pid, SIGCONT);
                continue;
            }
            break;
        }
        if (n == static_cast<ssize_t>(sizeof err)) {
            outcome.error = std::strerror(err);
        } else {
            outcome.started = true;
            outcome.status = status;
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return outcome;
}

}  // namespace tembrix
