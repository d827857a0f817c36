// Saves that fail half-way: the file system refuses the defaults file on
// Quit or an AWS file on Save. The session shows the message, stays at the
// main menu with its state, and the old file stays whole; nothing is left
// behind in the directory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "app/start_up.h"
#include "screen/font.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"
#include "textio/blanks.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

// Files may grow to a few bytes only while it is in force: writes beyond
// fail as on a full disk, also for root. SIGXFSZ is ignored meanwhile.
class FileSizeLimit {
public:
    FileSizeLimit() = default;
    ~FileSizeLimit() { lift(); }
    void impose(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        active_ = true;
    }
    void lift() {
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
        active_ = false;
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

std::string dump(const PcScreen& screen) {
    std::string d;
    for (int row = 1; row <= screen.rows(); ++row) d += test::rowText(screen, row) + "\n";
    return d;
}

// The message, the file it concerns on the next row, the hint.
void expectMessage(const PcScreen& screen, const std::string& message, const std::string& file) {
    EXPECT_EQ(trimBlanks(test::rowBytes(screen, 12)), message) << dump(screen);
    EXPECT_EQ(trimBlanks(test::rowBytes(screen, 13)), file) << dump(screen);
    EXPECT_EQ(trimBlanks(test::rowBytes(screen, 14)), "Hit any key to return to the menu") << dump(screen);
}

// The names in a directory, to see that no temporary file is left.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ProgramResult runSession(test::KeyQueueHost& host, const test::TempDir& dir) {
    return runProgram(host, defaultFont(), FileContext{dir.path(), TEMBRIX_STATIONS});
}

const std::string kDefaults = test::readFile(test::fixture("bad_input/tembrix.dft"));
const std::string kOldAws =
    " 1 \r\n 5             90 \r\n 9             90 \r\n 9             40 \r\n 5             40 \r\n";

TEST(SaveFaults, QuitOnAFullDiskKeepsTheOldDefaultsAndTheSession) {
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    FileSizeLimit limit;
    test::KeyQueueHost host;
    bool checked = false;
    // Hualian chosen, so a save that went through would show in the file.
    host.keys("{Enter}1{Enter}b{Enter}9")
        .then([&] { limit.impose(16); })
        .keys("{Enter}")
        .then([&] {
            limit.lift();
            expectMessage(host.screen(), kDiskFull, "tembrix.dft");
            EXPECT_EQ(dir.read("tembrix.dft"), kDefaults);
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tembrix.dft"});
            checked = true;
        })
        .keys("{Esc}9{Enter}");
    const ProgramResult result = runSession(host, dir);
    EXPECT_TRUE(checked);
    // The second Quit saves the session as it was.
    EXPECT_TRUE(result.quit);
    EXPECT_TRUE(result.fatalError.empty()) << result.fatalError;
    const std::string saved = dir.read("tembrix.dft");
    EXPECT_TRUE(saved.starts_with("r699a28.crs\r\n[Hualian]\r\n")) << saved;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tembrix.dft"});
}

TEST(SaveFaults, QuitOverADirectoryLeavesItAlone) {
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    test::KeyQueueHost host;
    bool checked = false;
    host.keys("{Enter}9")
        .then([&] {
            fs::remove(dir.path() / "tembrix.dft");
            fs::create_directory(dir.path() / "tembrix.dft");
            dir.write("tembrix.dft/keep", "kept");
        })
        .keys("{Enter}")
        .then([&] {
            expectMessage(host.screen(), kPathFileAccessError, "tembrix.dft");
            EXPECT_EQ(dir.read("tembrix.dft/keep"), "kept");
            checked = true;
        })
        .keys("{Esc}");
    const ProgramResult result = runSession(host, dir);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(result.quit);
    EXPECT_TRUE(result.fatalError.empty()) << result.fatalError;
    // Back at the main menu, Quit highlighted.
    const std::string description = trimBlanks(test::rowBytes(host.screen(), 2));
    EXPECT_TRUE(description.starts_with("QUIT this program") && description.ends_with("[Test]")) << dump(host.screen());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tembrix.dft"});
}

TEST(SaveFaults, QuitIntoAReadOnlyDirectoryKeepsTheOldDefaults) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    test::KeyQueueHost host;
    bool checked = false;
    host.keys("{Enter}1{Enter}b{Enter}9")
        .then([&] { fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec); })
        .keys("{Enter}")
        .then([&] {
            fs::permissions(dir.path(), fs::perms::owner_all);
            expectMessage(host.screen(), kPermissionDenied, "tembrix.dft");
            EXPECT_EQ(dir.read("tembrix.dft"), kDefaults);
            checked = true;
        })
        .keys("{Esc}");
    const ProgramResult result = runSession(host, dir);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(result.fatalError.empty()) << result.fatalError;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tembrix.dft"});
}

TEST(SaveFaults, AwsSaveOnAFullDiskKeepsTheOldFile) {
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    dir.write("OLD.AWS", kOldAws);
    FileSizeLimit limit;
    test::KeyQueueHost host;
    bool checked = false;
    host.keys("{Enter}4{Enter}c{Enter}OLD")
        .then([&] { limit.impose(16); })
        .keys("{Enter}")
        .then([&] {
            limit.lift();
            expectMessage(host.screen(), kDiskFull, "OLD.AWS");
            EXPECT_EQ(dir.read("OLD.AWS"), kOldAws);
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"OLD.AWS", "tembrix.dft"}));
            checked = true;
        })
        // Saved again with room on the disk: the stage of the defaults.
        .keys("{Esc}4{Enter}c{Enter}OLD{Enter}");
    const ProgramResult result = runSession(host, dir);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(result.fatalError.empty()) << result.fatalError;
    EXPECT_EQ(dir.read("OLD.AWS"),
              " 1 \r\n 30            90 \r\n 40            90 \r\n 40            40 \r\n 30            40 \r\n");
    EXPECT_EQ(dir.read("tembrix.dft"), kDefaults);
}

TEST(SaveFaults, AwsSaveOverADirectoryLeavesItAlone) {
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    fs::create_directory(dir.path() / "DIR.AWS");
    dir.write("DIR.AWS/keep", "kept");
    test::KeyQueueHost host;
    bool checked = false;
    host.keys("{Enter}4{Enter}c{Enter}DIR{Enter}")
        .then([&] {
            expectMessage(host.screen(), kPathFileAccessError, "DIR.AWS");
            checked = true;
        })
        .keys("{Esc}9{Enter}");
    const ProgramResult result = runSession(host, dir);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(dir.read("DIR.AWS/keep"), "kept");
    EXPECT_EQ(dir.read("tembrix.dft"), kDefaults);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"DIR.AWS", "tembrix.dft"}));
}

}  // namespace
}  // namespace tembrix
