#include "textio/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A second process waits until the first releases the lock; the lock file
// goes with the last holder.
TEST(FileLock, ExcludesAnotherProcessUntilReleased) {
    test::TempDir dir;
    const fs::path lock = dir.path() / ".code.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            FileLock held(lock);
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
        FileLock mine(lock);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150)) << "taken while the other process held it";
        EXPECT_TRUE(fs::exists(lock));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(lock)) << "left behind";
    ::close(ready[0]);
    ::close(ready[1]);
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
