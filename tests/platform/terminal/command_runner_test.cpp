#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/command_runner.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

std::string makeProgram(const test::TempDir& dir, const std::string& name, const std::string& body = "exit 0") {
    const fs::path path = dir.write(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path.string();
}

TEST(CommandRunner, RunsInTheDirectoryWithEachArgumentWhole) {
    test::TempDir bin, work;
    const fs::path record = bin.path() / "record.txt";
    const std::string program = makeProgram(
        bin, "record",
        "pwd > '" + record.string() + "'\nfor a; do printf '%s\\n' \"$a\"; done >> '" + record.string() + "'\nexit 3");
    const ChildOutcome outcome = runChild({program, "a b", "$HOME", "x;y", "`id`"}, work.path());
    ASSERT_TRUE(outcome.started) << outcome.error;
    ASSERT_TRUE(WIFEXITED(outcome.status));
    EXPECT_EQ(WEXITSTATUS(outcome.status), 3);
    EXPECT_EQ(test::readFile(record), fs::canonical(work.path()).string() + "\na b\n$HOME\nx;y\n`id`\n");
}

TEST(CommandRunner, ReportsWhatCouldNotStart) {
    test::TempDir work;
    const ChildOutcome missing = runChild({"tembrix-no-such-program"}, work.path());
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error, "");
    const ChildOutcome noDir = runChild({"/bin/true"}, work.path() / "absent");
    EXPECT_FALSE(noDir.started);
    EXPECT_NE(noDir.error, "");
    EXPECT_FALSE(runChild({}, work.path()).started);
}

}  // namespace
}  // namespace tembrix
