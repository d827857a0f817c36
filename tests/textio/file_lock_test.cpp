#include "textio/file_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr FileLock::Method kMethods[] = {FileLock::Method::Flock, FileLock::Method::ProcessIdFile};

// The file a lock of a method holds.
fs::path heldFile(const fs::path& lock, FileLock::Method method) {
    return method == FileLock::Method::Flock ? lock : fs::path(lock.string() + ".pid");
}

// A second process waits until the first releases the lock; the lock file
// goes with the last holder.
TEST(FileLock, ExcludesAnotherProcessUntilReleased) {
    for (const FileLock::Method method : kMethods) {
        SCOPED_TRACE(method == FileLock::Method::Flock ? "flock" : "process-id file");
        test::TempDir dir;
        const fs::path lock = dir.path() / ".code.lock";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            {
                FileLock held(lock, method);
                char c = 'x';
                if (::write(ready[1], &c, 1) != 1) ::_exit(2);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            ::_exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        const auto start = Clock::now();
        {
            FileLock mine(lock, method);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150)) << "taken while the other process held it";
            EXPECT_TRUE(fs::exists(heldFile(lock, method)));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(fs::exists(heldFile(lock, method))) << "left behind";
        ::close(ready[0]);
        ::close(ready[1]);
    }
}

// The process id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A process-id file left by a process that ended is taken over at once and
// then holds this process's id.
TEST(FileLock, TakesOverTheProcessIdFileOfAnEndedProcess) {
    test::TempDir dir;
    const fs::path lock = dir.path() / ".code.lock";
    dir.write(".code.lock.pid", std::to_string(endedProcess()));
    const auto start = Clock::now();
    {
        FileLock mine(lock, FileLock::Method::ProcessIdFile);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(dir.read(".code.lock.pid"), std::to_string(::getpid()));
    }
    EXPECT_FALSE(fs::exists(lock.string() + ".pid"));
}

// Adds one to the count in a file, rounds times, each under the lock; the
// exit status of a child process (an empty count: read while another wrote it).
int addUnderLock(const fs::path& lock, FileLock::Method method, const fs::path& count, int rounds) noexcept {
    try {
        for (int r = 0; r < rounds; ++r) {
            FileLock held(lock, method);
            const std::string text = test::readFile(count);
            if (text.empty()) return 3;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::ofstream(count) << std::stoi(text) + 1;
        }
        return 0;
    } catch (...) {
        return 2;
    }
}

// Processes that each add one to a count under the lock, read and written
// back with a pause between: a count short of the total shows two holders
// at once. The process-id form starts from a file left by an ended process,
// which every contender sees at once.
TEST(FileLock, OneHolderAtATimeAmongManyProcesses) {
    constexpr int kProcesses = 4, kRounds = 25;
    for (const FileLock::Method method : kMethods) {
        SCOPED_TRACE(method == FileLock::Method::Flock ? "flock" : "process-id file");
        test::TempDir dir;
        const fs::path lock = dir.path() / ".code.lock";
        const fs::path count = dir.write("count", "0");
        if (method == FileLock::Method::ProcessIdFile) dir.write(".code.lock.pid", std::to_string(endedProcess()));
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) ::_exit(addUnderLock(lock, method, count, kRounds));
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
        }
        EXPECT_EQ(test::readFile(count), std::to_string(kProcesses * kRounds));
        EXPECT_FALSE(fs::exists(heldFile(lock, method)));
    }
}

// A link planted at the lock file's name is never followed.
TEST(FileLock, RefusesALinkAtItsName) {
    test::TempDir dir, elsewhere;
    const fs::path target = elsewhere.write("target.txt", "kept");
    fs::create_symlink(target, dir.path() / ".code.lock");
    EXPECT_THROW(FileLock(dir.path() / ".code.lock"), std::system_error);
    EXPECT_EQ(elsewhere.read("target.txt"), "kept");
}

}  // namespace
}  // namespace tembrix
