#include "platform/terminal/command_runner.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tembrix {

namespace {

std::atomic<pid_t> runningChild{0};
std::atomic<int> endingSignal{0};

constexpr int kKillAfterMs = 2000;

// Makes this process the terminal's foreground process group again. From the
// background tcsetpgrp raises SIGTTOU, which is blocked meanwhile.
void takeTerminalBack() {
    if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Waits for the child; once a signal is to end this process, gives the child
// a little time and then kills it.
int waitForChild(pid_t pid) {
    int status = 0;
    int waitedMs = 0;
    for (;;) {
        const bool ending = endingSignal.load() != 0;
        const pid_t w = waitpid(pid, &status, WUNTRACED | (ending ? WNOHANG : 0));
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) {
            if (waitedMs >= kKillAfterMs) kill(pid, SIGKILL);
            usleep(20 * 1000);
            waitedMs += 20;
            continue;
        }
        // A viewer stopped with Ctrl-Z would leave the terminal with nobody.
        if (w == pid && WIFSTOPPED(status)) {
            kill(pid, SIGCONT);
            continue;
        }
        return status;
    }
}

}  // namespace

bool endRunningChild(int sig) {
    const pid_t pid = runningChild.load();
    if (pid <= 0) return false;
    endingSignal.store(sig);
    // An interactive shell ignores SIGTERM but not SIGHUP; a viewer ends on either.
    for (int s : {SIGTERM, SIGHUP, SIGCONT}) {
        kill(pid, s);
        kill(-pid, s);  // its own process group, when a shell made one
    }
    return true;
}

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
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    const pid_t pid = fork();
    if (pid == 0) {
        for (int sig :
             {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGWINCH, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM})
            signal(sig, SIG_DFL);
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
    if (pid > 0) runningChild.store(pid);  // from here a signal ends the child first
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
        const int status = waitForChild(pid);
        runningChild.store(0);
        takeTerminalBack();
        outcome.endingSignal = endingSignal.exchange(0);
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
