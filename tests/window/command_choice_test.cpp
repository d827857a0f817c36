#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/command_choice.h"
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
        {"searched in path order", {"", "", onlyMore.string() + ":" + all.string()},
         {(all / "list").string(), file}},
        {"not executable is skipped", {"", "", blocked.string() + ":" + onlyMore.string()},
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
