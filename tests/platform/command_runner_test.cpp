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

TEST(CommandRunner, FindsProgramsOnThePath) {
    test::TempDir a, b;
    const std::string inB = makeProgram(b, "viewer");
    a.write("viewer", "not executable");
    fs::create_directory(a.path() / "sub");
    const std::string path = a.path().string() + ":" + b.path().string();
    EXPECT_EQ(findProgram("viewer", path), inB);
    EXPECT_EQ(findProgram("sub", path), std::nullopt);
    EXPECT_EQ(findProgram("absent", path), std::nullopt);
    EXPECT_EQ(findProgram(inB, ""), inB);  // a name with a slash is taken as it is
    EXPECT_EQ(findProgram("", path), std::nullopt);
}

TEST(CommandRunner, ViewerIsListThenPagerThenLessThenMore) {
    const std::string file = "my file;rm -rf x.txt";
    test::TempDir all, noList, onlyMore, none;
    const std::string list = makeProgram(all, "list");
    makeProgram(all, "less");
    makeProgram(all, "mypager");
    const std::string pager = makeProgram(noList, "mypager");
    const std::string less = makeProgram(noList, "less");
    makeProgram(noList, "more");
    const std::string more = makeProgram(onlyMore, "more");

    struct Case {
        const char* name;
        std::string path, pagerValue;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"list wins", all.path().string(), "mypager", {list, file}},
        {"pager with its options", noList.path().string(), "  mypager  -R ", {pager, "-R", file}},
        {"pager missing: less", noList.path().string(), "nosuchpager", {less, file}},
        {"no pager: less", noList.path().string(), "", {less, file}},
        {"only more", onlyMore.path().string(), "", {more, file}},
        {"nothing", none.path().string(), "mypager", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(viewerCommand(file, c.path, c.pagerValue), c.expected) << c.name;
}

TEST(CommandRunner, ShellIsShellVariableElseBinSh) {
    EXPECT_EQ(shellCommand("/bin/bash"), (std::vector<std::string>{"/bin/bash"}));
    EXPECT_EQ(shellCommand(""), (std::vector<std::string>{"/bin/sh"}));
}

TEST(CommandRunner, RunsInTheDirectoryWithEachArgumentWhole) {
    test::TempDir bin, work;
    const fs::path record = bin.path() / "record.txt";
    const std::string program =
        makeProgram(bin, "record", "pwd > '" + record.string() + "'\nfor a; do printf '%s\\n' \"$a\"; done >> '" +
                                       record.string() + "'\nexit 3");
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
