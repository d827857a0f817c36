#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/window/pty_process.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the program's output until it has ended (or 10 s have passed).
std::string outputUntilEnd(PtyProcess& p) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        out += p.readOutput();
        if (p.ended()) {
            out += p.readOutput();
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the program did not end; output so far: " << out;
    return out;
}

std::string outputUntil(PtyProcess& p, const std::string& wanted) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && out.find(wanted) == std::string::npos) {
        out += p.readOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

TEST(PtyProcess, RunsOnAnEightyByTwentyFiveTerminalInTheGivenDirectory) {
    test::TempDir dir;
    PtyProcess p({"/bin/sh", "-c", "stty size; pwd; echo \"$TERM\"; test -t 0 && echo tty"}, dir.path(), 25, 80,
                 "xterm-256color");
    const std::string out = outputUntilEnd(p);
    EXPECT_NE(out.find("25 80\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::filesystem::canonical(dir.path()).string() + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("xterm-256color\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("tty\r\n"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(p.status()));
    EXPECT_EQ(WEXITSTATUS(p.status()), 0);
}

TEST(PtyProcess, ReportsTheExitStatus) {
    PtyProcess p({"/bin/sh", "-c", "exit 3"}, ".", 25, 80, "xterm");
    outputUntilEnd(p);
    ASSERT_TRUE(WIFEXITED(p.status()));
    EXPECT_EQ(WEXITSTATUS(p.status()), 3);
}

TEST(PtyProcess, ArgumentsReachTheProgramUnparsed) {
    PtyProcess p({"/bin/sh", "-c", "printf '<%s>' \"$@\"", "sh", "a b", "$(echo x);y", "*"}, ".", 25, 80, "xterm");
    EXPECT_NE(outputUntilEnd(p).find("<a b><$(echo x);y><*>"), std::string::npos);
}

TEST(PtyProcess, KeysWrittenReachTheProgram) {
    PtyProcess p({"/bin/sh", "-c", "read line; echo \"got:$line\""}, ".", 25, 80, "xterm");
    p.write("hello\r");
    EXPECT_NE(outputUntilEnd(p).find("got:hello"), std::string::npos);
}

TEST(PtyProcess, SaysWhyAProgramCannotStart) {
    test::TempDir dir;
    try {
        PtyProcess p({"/nonexistent/program"}, dir.path(), 25, 80, "xterm");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    try {
        PtyProcess p({"/bin/sh"}, dir.path() / "missing", 25, 80, "xterm");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    dir.write("plain", "not a program\n");
    try {
        PtyProcess p({(dir.path() / "plain").string()}, dir.path(), 25, 80, "xterm");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Permission denied");
    }
}

TEST(PtyProcess, HangUpEndsEvenAProgramThatIgnoresIt) {
    for (const char* script : {"sleep 30", "trap '' HUP; echo ready; sleep 30"}) {
        PtyProcess p({"/bin/sh", "-c", script}, ".", 25, 80, "xterm");
        if (std::string(script).find("ready") != std::string::npos) outputUntil(p, "ready");
        const auto start = Clock::now();
        p.hangUp();
        EXPECT_TRUE(p.ended()) << script;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << script;
    }
}

TEST(PtyProcess, DestructorLeavesNoProgramBehind) {
    pid_t child = 0;
    {
        PtyProcess p({"/bin/sh", "-c", "echo $$; sleep 30"}, ".", 25, 80, "xterm");
        const std::string out = outputUntil(p, "\r\n");
        child = static_cast<pid_t>(std::stol(out));
    }
    ASSERT_GT(child, 0);
    EXPECT_NE(kill(child, 0), 0);  // reaped: no such process
}

}  // namespace
}  // namespace tembrix
