#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/command_choice.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

// Directories of stand-in programs: each name is a file, executable unless noted.
class Programs {
public:
    fs::path dir(const std::string& name, std::initializer_list<const char*> programs, bool executable = true) {
        const fs::path d = temp_.path() / name;
        fs::create_directories(d);
        for (const char* p : programs) {
            temp_.write(name + "/" + p, "#!/bin/sh\n");
            fs::permissions(d / p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        }
        return d;
    }

private:
    test::TempDir temp_;
};

std::string makeProgram(const test::TempDir& dir, const std::string& name, const std::string& body = "exit 0") {
    const fs::path path = dir.write(name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path.string();
}

TEST(CommandChoice, FindsProgramsOnThePath) {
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

TEST(CommandChoice, ViewerTableOfPagerValues) {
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
    for (const auto& c : cases)
        EXPECT_EQ(commandToRun({"list", file}, {"", c.pagerValue, c.path}), c.expected) << c.name;
}

TEST(CommandChoice, ShellIsShellVariableElseBinSh) {
    EXPECT_EQ(commandToRun({}, {}), (std::vector<std::string>{"/bin/sh"}));
    EXPECT_EQ(commandToRun({}, {"/usr/bin/zsh", "", ""}), (std::vector<std::string>{"/usr/bin/zsh"}));
}

TEST(CommandChoice, ViewerIsListElsePagerElseLessElseMore) {
    Programs p;
    const fs::path all = p.dir("all", {"list", "less", "more", "view"});
    const fs::path pagers = p.dir("pagers", {"less", "more", "view"});
    const fs::path onlyMore = p.dir("more-only", {"more"});
    const fs::path none = p.dir("none", {});
    const fs::path blocked = p.dir("blocked", {"list", "less"}, false);
    const std::string file = "TAIPEI.CRS";
    struct Case {
        const char* name;
        CommandEnvironment env;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"list first", {"", "view", all.string()}, {(all / "list").string(), file}},
        {"pager words, no shell", {"", "view -R  -S", pagers.string()}, {(pagers / "view").string(), "-R", "-S", file}},
        {"pager not found", {"", "absent -R", pagers.string()}, {(pagers / "less").string(), file}},
        {"no pager set", {"", "", pagers.string()}, {(pagers / "less").string(), file}},
        {"more last", {"", "", onlyMore.string()}, {(onlyMore / "more").string(), file}},
        {"searched in path order", {"", "", onlyMore.string() + ":" + all.string()}, {(all / "list").string(), file}},
        {"not executable is skipped",
         {"", "", blocked.string() + ":" + onlyMore.string()},
         {(onlyMore / "more").string(), file}},
        {"pager by path", {"", (pagers / "view").string(), none.string()}, {(pagers / "view").string(), file}},
        {"nothing to view with", {"", "", none.string()}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(commandToRun({"list", file}, c.env), c.expected) << c.name;
}

TEST(CommandChoice, FileNameStaysOneArgumentWhateverItHolds) {
    Programs p;
    const fs::path bin = p.dir("bin", {"less"});
    for (const std::string file : {"a b.CRS", "x; rm -rf y", "$(echo z)", "-n", "'q'\"r\""})
        EXPECT_EQ(commandToRun({"list", file}, {"", "", bin.string()}),
                  (std::vector<std::string>{(bin / "less").string(), file}))
            << file;
}

TEST(CommandChoice, OtherRequestsRunAsGiven) {
    const std::vector<std::string> request = {"ls", "-l", "a b"};
    EXPECT_EQ(commandToRun(request, {}), request);
}

}  // namespace
}  // namespace tembrix
