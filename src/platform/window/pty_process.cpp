#include "platform/window/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tembrix {

namespace {

constexpr std::size_t kReadChunk = 65536;

// The child's environment: ours, with the terminal type of the pty and
// without sizes that would contradict it.
std::vector<std::string> childEnvironment(const std::string& term) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("TERM=") || entry.starts_with("LINES=") || entry.starts_with("COLUMNS=")) continue;
        env.emplace_back(entry);
    }
    env.push_back("TERM=" + term);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir, int rows, int cols,
                       const std::string& term) {
    if (argv.empty()) throw std::runtime_error("no command");
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(term);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);
    const std::string dirText = dir.string();

    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        close(report[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGWINCH, SIGCHLD, SIGXFSZ})
            signal(sig, SIG_DFL);
        int err = 0;
        if (!dirText.empty() && chdir(dirText.c_str()) != 0) {
            err = errno;
        } else {
            execvpe(argp[0], argp.data(), envp.data());
            err = errno;
        }
        [[maybe_unused]] const auto n = ::write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        const int err = errno;
        close(report[0]);
        throw std::runtime_error(std::strerror(err));
    }
    pid_ = pid;
    master_ = master;
    int err = 0;
    ssize_t n;
    do n = read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        closeMaster();
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        throw std::runtime_error(std::strerror(err));
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
    if (!ended()) hangUp();
    closeMaster();
}

std::string PtyProcess::readOutput() {
    std::string out;
    if (master_ < 0) return out;
    flush();
    char buffer[4096];
    while (out.size() < kReadChunk) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EIO: every holder of the program's side has closed it.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closeMaster();
        break;
    }
    return out;
}

void PtyProcess::write(std::string_view bytes) {
    pending_.append(bytes);
    flush();
}

void PtyProcess::flush() {
    while (master_ >= 0 && !pending_.empty()) {
        const ssize_t n = ::write(master_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the pty is full; the rest goes with the next write or read
        }
    }
}

bool PtyProcess::ended() {
    if (ended_) return true;
    const pid_t w = waitpid(pid_, &status_, WNOHANG | WUNTRACED);
    // A program stopped by Ctrl-Z would leave the window with nobody to type to.
    if (w == pid_ && WIFSTOPPED(status_)) kill(pid_, SIGCONT);
    if (w == pid_ && (WIFEXITED(status_) || WIFSIGNALED(status_))) ended_ = true;
    if (w < 0 && errno == ECHILD) ended_ = true;
    return ended_;
}

void PtyProcess::hangUp() {
    if (ended()) return;
    closeMaster();
    kill(-pid_, SIGHUP);
    kill(pid_, SIGHUP);
    kill(-pid_, SIGCONT);
    // A program that ignores the hang-up is killed after a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended()) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
    }
}

void PtyProcess::closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

}  // namespace tembrix
