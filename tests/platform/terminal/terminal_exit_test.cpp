// The terminal after tembrix, however it ends: started from an interactive
// shell in tmux, ended by Quit, by a start-up error, by SIGINT, SIGTERM and
// SIGHUP; the shell must then have the terminal modes it had before and
// echo and run what is typed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

std::string withoutNewline(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// An interactive /bin/sh in a tmux pane of 80 x 25, in a directory of its own.
class ShellPane {
public:
    ShellPane() {
        static int counter = 0;
        socket_ = "tembrix-exit-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        const fs::path conf =
            dir_.write("tmux.conf", "set -g default-terminal tmux-256color\nset -g status off\nset -s escape-time 0\n");
        tmux("-f " + test::shellQuote(conf.string()) + " new-session -d -s t -x 80 -y 25 -c " +
             test::shellQuote(dir_.path().string()) + " " +
             test::shellQuote("env -u NO_COLOR LANG=C.UTF-8 PS1='sh$ ' /bin/sh -i"));
    }
    ~ShellPane() { tmux("kill-server"); }

    const test::TempDir& dir() const { return dir_; }
    std::string tmux(const std::string& args) const {
        return test::commandOutput("TERM=xterm-256color LANG=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>&1");
    }
    void type(const std::string& text) const {
        tmux("send-keys -t t -l " + test::shellQuote(text));
        tmux("send-keys -t t Enter");
    }
    void key(const std::string& name) const { tmux("send-keys -t t " + name); }
    std::string plain() const { return tmux("capture-pane -p -t t"); }
    std::string info(const std::string& format) const {
        return withoutNewline(tmux("display-message -p -t t " + test::shellQuote(format)));
    }

    bool waitFor(const std::string& text, int timeoutMs = 15000) const {
        return waitUntil([&](const std::string& screen) { return screen.find(text) != std::string::npos; }, timeoutMs);
    }
    template <class Done>
    bool waitUntil(Done done, int timeoutMs = 15000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (done(plain())) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The terminal modes the shell sees, as stty names them ("-echo" when off).
    std::set<std::string> modes(const std::string& tag) const {
        // The tag is put together by the shell, so only the output line holds it.
        const std::string mark = tag + "-modes: ";
        type("t=" + tag +
             "; echo \"$t-modes: $(stty -a | tr -s ' ;' '\\n\\n' | "
             "grep -x -E -e '-?(isig|icanon|echo|icrnl|opost|onlcr|ixon)' | tr '\\n' ' ')\"");
        std::set<std::string> found;
        // The line is whole once the next prompt stands after it.
        const bool written = waitUntil([&](const std::string& screen) {
            const auto at = screen.find(mark);
            return at != std::string::npos && screen.find("\nsh$", at) != std::string::npos;
        });
        EXPECT_TRUE(written) << plain();
        const std::string screen = plain();
        const auto at = screen.find(mark);
        if (at == std::string::npos) return found;
        std::istringstream words(screen.substr(at + mark.size(), screen.find('\n', at) - at - mark.size()));
        std::string word;
        while (words >> word) found.insert(word);
        return found;
    }

    // A command typed at the prompt is echoed and runs.
    void expectShellWorks(const std::string& why) const {
        type("echo answer-$((6 * 7))");
        EXPECT_TRUE(waitFor("answer-42")) << why << "\n" << plain();
        EXPECT_TRUE(waitFor("sh$ echo answer-$((6 * 7))")) << why << ": the typed line was not echoed\n" << plain();
    }

private:
    test::TempDir dir_;
    std::string socket_;
};

bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

const std::string kProgram = std::string(TEMBRIX_BIN_DIR) + "/tembrix";

enum class End { Quit, StartUpError, Signal, TerminateInDos };

struct ExitCase {
    End end;
    const char* name;
    int status;  // as the shell reports it
    int sig = 0;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class TerminalExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(TerminalExit, GivesTheShellItsTerminalBack) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
    const ExitCase& c = GetParam();
    ShellPane pane;
    ASSERT_TRUE(pane.waitFor("sh$")) << pane.plain();
    const std::set<std::string> before = pane.modes("before");
    ASSERT_TRUE(before.count("icanon") && before.count("echo")) << pane.plain();

    if (c.end == End::StartUpError) pane.dir().write("tembrix.dft", "");
    // Dos starts an interactive shell that takes the terminal for itself.
    pane.type("clear; SHELL=/bin/sh " + test::shellQuote(kProgram));
    ASSERT_TRUE(pane.waitFor("W_E_A_T_H_E_R")) << pane.plain();
    const std::string shell = pane.info("#{pane_pid}");
    const std::string program = withoutNewline(test::commandOutput("pgrep -P " + shell + " -x tembrix"));
    ASSERT_FALSE(program.empty()) << pane.plain();
    switch (c.end) {
    case End::Quit:
        pane.key("Enter");
        ASSERT_TRUE(pane.waitFor("[Ver. 2.1]")) << pane.plain();
        pane.key("9");
        ASSERT_TRUE(pane.waitFor("QUIT this program")) << pane.plain();
        pane.key("Enter");
        break;
    case End::StartUpError:
        pane.key("Enter");
        ASSERT_TRUE(pane.waitFor("Hit any key to return to system")) << pane.plain();
        pane.key("x");
        break;
    case End::Signal: ASSERT_EQ(kill(std::stoi(program), c.sig), 0); break;
    case End::TerminateInDos: {
        pane.key("Enter");
        ASSERT_TRUE(pane.waitFor("[Ver. 2.1]")) << pane.plain();
        pane.key("7");
        ASSERT_TRUE(pane.waitFor("Exit to DOS")) << pane.plain();
        pane.key("Enter");
        // The shell of Dos runs and shows its prompt.
        ASSERT_TRUE(pane.waitUntil([&](const std::string&) {
            return !withoutNewline(test::commandOutput("pgrep -P " + program)).empty();
        })) << pane.plain();
        ASSERT_TRUE(pane.waitFor("sh$")) << pane.plain();
        ASSERT_EQ(kill(std::stoi(program), SIGTERM), 0);
        break;
    }
    }
    // Asked only once the program has gone: a shell drops the rest of a
    // command line whose program died of SIGINT.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (kill(std::stoi(program), 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pane.type("echo tembrix-exit-$?");
    ASSERT_TRUE(pane.waitFor("tembrix-exit-" + std::to_string(c.status))) << c.name << "\n" << pane.plain();

    EXPECT_EQ(pane.info("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0") << c.name;
    pane.type("clear");
    EXPECT_EQ(pane.modes("after"), before) << c.name << "\n" << pane.plain();
    pane.expectShellWorks(c.name);
}

// Stopped from outside (raw mode makes Ctrl-Z a key), the program gives the
// shell its screen without mouse reports, and takes both back with fg.
TEST(TerminalSuspend, StoppedTheShellGetsItsScreenBackAndFgResumes) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
    constexpr const char* kMouse = "#{mouse_standard_flag} #{mouse_sgr_flag}";
    ShellPane pane;
    ASSERT_TRUE(pane.waitFor("sh$")) << pane.plain();
    pane.type(test::shellQuote(kProgram));
    ASSERT_TRUE(pane.waitFor("W_E_A_T_H_E_R")) << pane.plain();
    pane.key("Enter");
    ASSERT_TRUE(pane.waitFor("[Ver. 2.1]")) << pane.plain();
    EXPECT_EQ(pane.info(kMouse), "1 1");
    const std::string program =
        withoutNewline(test::commandOutput("pgrep -P " + pane.info("#{pane_pid}") + " -x tembrix"));
    ASSERT_FALSE(program.empty()) << pane.plain();
    ASSERT_EQ(kill(std::stoi(program), SIGTSTP), 0);
    ASSERT_TRUE(pane.waitFor("Stopped")) << pane.plain();
    EXPECT_EQ(pane.info("#{alternate_on} " + std::string(kMouse)), "0 0 0");
    pane.type("fg");
    ASSERT_TRUE(pane.waitFor("[Ver. 2.1]")) << pane.plain();
    EXPECT_TRUE(pane.waitUntil([&](const std::string&) { return pane.info(kMouse) == "1 1"; })) << pane.info(kMouse);
    pane.key("9");
    ASSERT_TRUE(pane.waitFor("QUIT this program")) << pane.plain();
    pane.key("Enter");
    ASSERT_TRUE(pane.waitFor("sh$")) << pane.plain();
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalExit,
                         ::testing::Values(ExitCase{End::Quit, "Quit", 0},
                                           ExitCase{End::StartUpError, "StartUpError", 1},
                                           ExitCase{End::Signal, "SIGINT", 128 + SIGINT, SIGINT},
                                           ExitCase{End::Signal, "SIGTERM", 128 + SIGTERM, SIGTERM},
                                           ExitCase{End::Signal, "SIGHUP", 128 + SIGHUP, SIGHUP},
                                           ExitCase{End::Signal, "SIGUSR1", 128 + SIGUSR1, SIGUSR1},
                                           ExitCase{End::Signal, "SIGUSR2", 128 + SIGUSR2, SIGUSR2},
                                           ExitCase{End::Signal, "SIGPIPE", 128 + SIGPIPE, SIGPIPE},
                                           ExitCase{End::Signal, "SIGALRM", 128 + SIGALRM, SIGALRM},
                                           ExitCase{End::TerminateInDos, "SIGTERMInDos", 128 + SIGTERM}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tembrix
