#include "platform/terminal/command_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tembrix {

namespace {

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        const auto end = text.find_first_of(" \t", start);
        out.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? text.size() : end;
    }
    return out;
}

bool executable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> findProgram(std::string_view name, std::string_view pathValue) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return executable(path) ? std::optional(path) : std::nullopt;
    }
    std::size_t pos = 0;
    while (pos <= pathValue.size()) {
        auto end = pathValue.find(':', pos);
        if (end == std::string_view::npos) end = pathValue.size();
        std::string dir(pathValue.substr(pos, end - pos));
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + std::string(name);
        if (executable(candidate)) return candidate;
        pos = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> viewerCommand(const std::string& file, std::string_view pathValue, std::string_view pager) {
    if (auto list = findProgram("list", pathValue)) return {*list, file};
    std::vector<std::string> pagerWords = words(pager);
    if (!pagerWords.empty()) {
        if (auto program = findProgram(pagerWords[0], pathValue)) {
            pagerWords[0] = *program;
            pagerWords.push_back(file);
            return pagerWords;
        }
    }
    for (const char* fallback : {"less", "more"})
        if (auto program = findProgram(fallback, pathValue)) return {*program, file};
    return {};
}

std::vector<std::string> shellCommand(std::string_view shell) {
    if (shell.empty()) return {"/bin/sh"};
    return {std::string(shell)};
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
