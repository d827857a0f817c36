// The window host in this process on a virtual display: real key events,
// blink, commands on the pseudo-terminal, and closing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <regex>
#include <thread>

#include "platform/window/window_host.h"
#include "platform/window/x_display.h"
#include "screen/font.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// True when the text stands at row, col of the text screen in a 1x window
// (the 640 x 400 screen 40 pixels down), in fg on bg.
bool showsText(const xtest::RgbImage& image, int row, int col, const std::string& text, std::uint32_t fg,
               std::uint32_t bg) {
    if (image.width != 640 || image.height != 480) return false;
    const Font& font = defaultFont();
    for (std::size_t c = 0; c < text.size(); ++c)
        for (int line = 0; line < 16; ++line)
            for (int x = 0; x < 8; ++x) {
                const bool ink = (font.glyphs[static_cast<std::uint8_t>(text[c])][line] >> (7 - x)) & 1;
                const int px = (col - 1 + static_cast<int>(c)) * 8 + x;
                if (image.at(px, 40 + (row - 1) * 16 + line) != (ink ? fg : bg)) return false;
            }
    return true;
}

class WindowHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!xtest::missingTools().empty()) return;
        display_ = new xtest::VirtualDisplay(800, 600);
        setenv("DISPLAY", display_->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (const std::string missing = xtest::missingTools(); !missing.empty())
            GTEST_SKIP() << "no virtual display to test the window on: " << missing;
    }

    std::unique_ptr<WindowHost> open(WindowOptions options = {}) {
        options.snapshotPath = snapshot().string();
        auto host = std::make_unique<WindowHost>(defaultFont(), options);
        window_ = display_->findWindow("tembrix");
        EXPECT_NE(window_, 0u);
        display_->xdotool("windowfocus " + std::to_string(window_));
        return host;
    }

    // Polls until a key arrives (or 5 s pass); the key, then whether the next poll was empty.
    static std::pair<std::string, bool> nextKey(WindowHost& host) {
        const auto deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            std::string key = host.pollKey();
            if (!key.empty()) return {key, host.pollKey().empty()};
        }
        return {"(none)", false};
    }

    fs::path snapshot() const { return dir_.path() / "window.png"; }

    static xtest::VirtualDisplay* display_;
    test::TempDir dir_;
    unsigned long window_ = 0;
};

xtest::VirtualDisplay* WindowHostTest::display_ = nullptr;

TEST_F(WindowHostTest, DeliversRealKeyEventsAsPcKeysWithAGapAfterEach) {
    auto host = open();
    struct Case {
        const char* xdotool;
        std::string expected;
    };
    const Case cases[] = {
        {"key Up", ext('H')},    {"key Down", ext('P')},     {"key Left", ext('K')}, {"key Right", ext('M')},
        {"key Home", ext(71)},   {"key End", ext(79)},       {"key Prior", ext(73)}, {"key Next", ext(81)},
        {"key Insert", ext(82)}, {"key Delete", ext(83)},    {"key F1", ext(59)},    {"key F10", ext(68)},
        {"key Return", "\r"},    {"key KP_Enter", "\r"},     {"key Escape", "\x1B"}, {"key BackSpace", "\b"},
        {"key Tab", "\t"},       {"key shift+Tab", ext(15)}, {"type a", "a"},        {"type Q", "Q"},
        {"type 7", "7"},         {"key space", " "},
    };
    for (const auto& c : cases) {
        display_->xdotool(c.xdotool);
        const auto [key, gap] = nextKey(*host);
        EXPECT_EQ(key, c.expected) << c.xdotool;
        EXPECT_TRUE(gap) << c.xdotool;
    }
    // Typed together, each key is still one key.
    display_->xdotool("type ab");
    EXPECT_EQ(nextKey(*host).first, "a");
    EXPECT_EQ(nextKey(*host).first, "b");
}

// Characters of the keyboard layout beyond ASCII, typed on a French layout
// where they have keys of their own.
TEST_F(WindowHostTest, LayoutCharactersBecomeCodePage437Keys) {
    if (std::system(("setxkbmap -display " + display_->name() + " fr 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "setxkbmap cannot load a French layout here";
    auto host = open();
    const std::pair<const char*, std::string> cases[] = {
        {"key eacute", "\x82"}, {"key egrave", "\x8A"}, {"key ccedilla", "\x87"},
        {"key agrave", "\x85"}, {"key degree", "\xF8"}, {"key sterling", "\x9C"},
    };
    for (const auto& [keys, expected] : cases) {
        display_->xdotool(keys);
        EXPECT_EQ(nextKey(*host).first, expected) << keys;
    }
    // The euro sign has no code page 437 glyph: no key at all.
    display_->xdotool("key EuroSign");
    display_->xdotool("key Return");
    EXPECT_EQ(nextKey(*host).first, "\r");
    std::system(("setxkbmap -display " + display_->name() + " us").c_str());
}

TEST_F(WindowHostTest, BlinksAtAboutTwoHertz) {
    // The blink runs on the host's clock, stepped here 10 ms at a time, so a
    // busy machine cannot stretch a phase.
    std::atomic<std::uint64_t> ms{0};
    WindowOptions options;
    options.clock = [&ms] { return ms.load(); };
    auto host = open(options);
    PcScreen screen;
    screen.textCell(1, 1) = Cell{'X', 15, 1, true};
    screen.textCell(1, 2) = Cell{'Y', 14, 1, false};
    host->present(screen);
    std::vector<std::uint64_t> changes;  // the clock when the X appeared or went
    bool last = true;
    for (; ms <= 2000; ms += 10) {
        host->pollKey();
        const auto image = xtest::readPng(snapshot());
        ASSERT_TRUE(image) << "no snapshot at " << ms << " ms";
        const bool on = showsText(*image, 1, 1, "X", 0xFFFFFF, 0x0000AA);
        ASSERT_TRUE(on || showsText(*image, 1, 1, " ", 0x0000AA, 0x0000AA)) << "neither phase at " << ms << " ms";
        ASSERT_TRUE(showsText(*image, 1, 2, "Y", 0xFFFF55, 0x0000AA)) << "a steady character blinked";
        if (on != last) changes.push_back(ms);
        last = on;
    }
    // 16 frames of 60 a second per phase: a change every 266.7 ms, seen on the next step.
    ASSERT_EQ(changes.size(), 7u) << "changes in 2 s";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const double due = 1000.0 * 16 * static_cast<double>(i + 1) / 60;
        EXPECT_GE(static_cast<double>(changes[i]), due) << "change " << i + 1;
        EXPECT_LT(static_cast<double>(changes[i]), due + 10) << "change " << i + 1;
    }
}

TEST_F(WindowHostTest, ShowsTheViewerOnThePseudoTerminalThenTheProgramAgain) {
    const fs::path bin = dir_.path() / "bin";
    fs::create_directories(bin);
    dir_.write("bin/list", "#!/bin/sh\nprintf '%s|%s|' \"$#\" \"$1\"\nread answer\n");
    fs::permissions(bin / "list", fs::perms::owner_all);
    WindowOptions options;
    options.commands.path = bin.string() + ":/usr/bin:/bin";
    auto host = open(options);
    PcScreen screen;
    screen.textCell(1, 1) = Cell{'M', 14, 4, false};
    host->present(screen);

    const std::string file = "a b;c.CRS";
    std::atomic<bool> seen{false};
    std::thread user([&] {
        const auto shown = xtest::waitForSnapshot(snapshot(), [&](const xtest::RgbImage& i) {
            return showsText(i, 1, 1, "1|" + file + "|", 0xAAAAAA, 0x000000);
        });
        seen = shown && showsText(*shown, 1, 1, "1|" + file + "|", 0xAAAAAA, 0x000000);
        display_->xdotool("key Return");
    });
    host->runCommand({"list", file}, dir_.path());
    user.join();
    EXPECT_TRUE(seen) << "the viewer's output did not show";
    const auto back = xtest::waitForSnapshot(
        snapshot(), [](const xtest::RgbImage& i) { return showsText(i, 1, 1, "M", 0xFFFF55, 0xAA0000); });
    ASSERT_TRUE(back);
    EXPECT_TRUE(showsText(*back, 1, 1, "M", 0xFFFF55, 0xAA0000)) << "the program's screen did not return";
}

TEST_F(WindowHostTest, SaysWhenACommandCannotRunAndWaitsForEnter) {
    struct Case {
        std::vector<std::string> request;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {{"list", "X.CRS"}, (dir_.path() / "empty").string(), "tembrix: no file viewer found to show X.CRS"},
        {{"/nonexistent/program"}, "/usr/bin:/bin", "tembrix: cannot run /nonexistent/program in "},
    };
    fs::create_directories(dir_.path() / "empty");
    for (const auto& c : cases) {
        WindowOptions options;
        options.commands.path = c.path;
        auto host = open(options);
        std::atomic<bool> seen{false};
        std::thread user([&] {
            const auto shown = xtest::waitForSnapshot(
                snapshot(), [&](const xtest::RgbImage& i) { return showsText(i, 1, 1, c.message, 0xAAAAAA, 0); });
            seen = shown && showsText(*shown, 1, 1, c.message, 0xAAAAAA, 0);
            display_->xdotool("type x");  // not Enter: still waiting
            std::this_thread::sleep_for(200ms);
            display_->xdotool("key Return");
        });
        const auto start = Clock::now();
        host->runCommand(c.request, dir_.path());
        user.join();
        EXPECT_TRUE(seen) << c.message;
        EXPECT_GT(Clock::now() - start, 150ms) << "did not wait for Enter: " << c.message;
    }
}

TEST_F(WindowHostTest, ClosingTheWindowEndsWaitingAndHangsUpACommand) {
    {
        auto host = open();
        ASSERT_TRUE(display_->requestClose(window_));
        const auto deadline = Clock::now() + 5s;
        bool closed = false;
        try {
            while (Clock::now() < deadline) host->pollKey();
        } catch (const HostClosed&) {
            closed = true;
        }
        EXPECT_TRUE(closed);
    }
    {
        WindowOptions options;
        options.commands.shell = "/bin/sh";
        auto host = open(options);
        const fs::path pidFile = dir_.path() / "shell.pid";
        setenv("ENV", "", 1);
        std::thread user([&] {
            const auto deadline = Clock::now() + 10s;
            while (!fs::exists(pidFile) && Clock::now() < deadline) {
                display_->xdotool("type --delay 20 'echo $$ > shell.pid'");
                display_->xdotool("key Return");
                std::this_thread::sleep_for(300ms);
            }
            display_->requestClose(window_);
        });
        bool closed = false;
        try {
            host->runCommand({}, dir_.path());
        } catch (const HostClosed&) {
            closed = true;
        }
        user.join();
        unsetenv("ENV");
        EXPECT_TRUE(closed);
        ASSERT_TRUE(fs::exists(pidFile));
        const pid_t shell = static_cast<pid_t>(std::stol(dir_.read("shell.pid")));
        EXPECT_NE(kill(shell, 0), 0) << "the shell still runs";
    }
}

TEST_F(WindowHostTest, TellsTheDateAndTheDisplayKind) {
    WindowOptions options;
    auto host = open(options);
    EXPECT_TRUE(
        std::regex_match(host->currentDate(), std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-20[0-9]{2}")));
    EXPECT_FALSE(host->displayIsMonochrome());
    host.reset();
    options.monochrome = true;
    EXPECT_TRUE(open(options)->displayIsMonochrome());
}

}  // namespace
}  // namespace tembrix
