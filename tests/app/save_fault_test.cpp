// Saves that fail half-way: the file system refuses the defaults file on
// Quit or an AWS file on Save. The session shows the message, stays at the
// main menu with its state, and the old file stays whole; nothing is left
// behind in the directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <variant>

#include "app/start_up.h"
#include "screen/font.h"
#include "host/host.h"
#include "textio/run_error.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

// A keyboard for a session with faults put in between keys: each step is a
// key script or an action, and an action runs when the program asks for
// the key after it, that is once the keys before it have been handled.
class FaultHost final : public Host {
public:
    FaultHost& keys(std::string_view script) {
        for (const ScriptKey& k : parseKeyScript(script)) steps_.emplace_back(k.key);
        return *this;
    }
    FaultHost& then(std::function<void()> action) {
        steps_.emplace_back(std::move(action));
        return *this;
    }

    void present(const PcScreen& screen) override { screen_ = screen; }
    std::string pollKey() override {
        while (!steps_.empty() && std::holds_alternative<std::function<void()>>(steps_.front())) {
            auto action = std::get<std::function<void()>>(std::move(steps_.front()));
            steps_.pop_front();
            action();
        }
        if (steps_.empty()) throw HostClosed{};
        if ((emptyPolled_ = !emptyPolled_)) return {};
        std::string key = std::get<std::string>(steps_.front());
        steps_.pop_front();
        return key;
    }
    void runCommand(const std::vector<std::string>&, const fs::path&) override {}
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    // The screen as the user saw it last.
    const PcScreen& screen() const { return screen_; }

private:
    std::deque<std::variant<std::string, std::function<void()>>> steps_;
    PcScreen screen_;
    bool emptyPolled_ = false;
};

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

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string dump(const PcScreen& screen) {
    std::string d;
    for (int row = 1; row <= screen.rows(); ++row) d += test::rowText(screen, row) + "\n";
    return d;
}

// The message, the file it concerns on the next row, the hint.
void expectMessage(const PcScreen& screen, const std::string& message, const std::string& file) {
    EXPECT_EQ(trimmed(test::rowBytes(screen, 12)), message) << dump(screen);
    EXPECT_EQ(trimmed(test::rowBytes(screen, 13)), file) << dump(screen);
    EXPECT_EQ(trimmed(test::rowBytes(screen, 14)), "Hit any key to return to the menu") << dump(screen);
}

// The names in a directory, to see that no temporary file is left.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ProgramResult runSession(FaultHost& host, const test::TempDir& dir) {
    return runProgram(host, defaultFont(), FileContext{dir.path(), TEMBRIX_STATIONS});
}

const std::string kDefaults = test::readFile(test::fixture("bad_input/tembrix.dft"));
const std::string kOldAws = " 1 \r\n 5             90 \r\n 9             90 \r\n 9             40 \r\n 5             40 \r\n";

TEST(SaveFaults, QuitOnAFullDiskKeepsTheOldDefaultsAndTheSession) {
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    FileSizeLimit limit;
    FaultHost host;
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
    FaultHost host;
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
    const std::string description = trimmed(test::rowBytes(host.screen(), 2));
    EXPECT_TRUE(description.starts_with("QUIT this program") && description.ends_with("[Test]")) << dump(host.screen());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"tembrix.dft"});
}

TEST(SaveFaults, QuitIntoAReadOnlyDirectoryKeepsTheOldDefaults) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test::TempDir dir;
    dir.write("tembrix.dft", kDefaults);
    FaultHost host;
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
    FaultHost host;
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
    FaultHost host;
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
