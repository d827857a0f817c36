// The whole program in its window on a virtual display, driven by real key
// events, against the PNG dumps of the headless front-end for the same keys.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "platform/window/x_display.h"
#include "screen/font.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBin = TEMBRIX_BIN_DIR;

// A sanitized build of the window reports libdbus's own leak unless told to ignore it.
std::string leakOptions() {
    const char* options = std::getenv("LSAN_OPTIONS");
    const std::string suppressions = "suppressions=" + test::fixture("window/lsan.supp").string();
    return options && *options ? std::string(options) + ":" + suppressions : suppressions;
}

class WindowSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = xtest::missingTools(); !missing.empty())
            GTEST_SKIP() << "no virtual display to test the window on: " << missing;
        ASSERT_TRUE(fs::exists(kBin + "/tembrix-window")) << "build tembrix-window first";
        ASSERT_TRUE(fs::exists(kBin + "/tembrix-script")) << "build tembrix-script first";
    }

    // What tembrix-script shows for the same keys, as an RGB image.
    xtest::RgbImage scriptScreen(const std::string& keys) {
        const fs::path png = dumps_.path() / ("screen-" + std::to_string(++dumpCount_) + ".png");
        xtest::Child script(
            {kBin + "/tembrix-script", "--dir", work_.path().string(), "--keys", keys, "--png", png.string()}, {});
        EXPECT_EQ(script.waitExit(30s), 0) << keys;
        auto image = xtest::readPng(png);
        EXPECT_TRUE(image) << "no PNG for " << keys;
        return image.value_or(xtest::RgbImage{});
    }

    // Waits until the window shows the screen at the given window size and
    // scale: in its own snapshot, and in the X server's copy of the window.
    void expectWindowShows(const xtest::RgbImage& screen, int width, int height, int scale) {
        const xtest::RgbImage expected = xtest::framed(screen, width, height, scale);
        if (snapshots_) {
            const auto shown =
                xtest::waitForSnapshot(snapshot(), [&](const xtest::RgbImage& i) { return i == expected; });
            ASSERT_TRUE(shown) << "the window wrote no snapshot";
            EXPECT_EQ(xtest::difference(*shown, expected), "same") << "snapshot";
        }
        std::optional<xtest::RgbImage> captured;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do captured = display_->capture(window_);
        while ((!captured || *captured != expected) && std::chrono::steady_clock::now() < deadline);
        ASSERT_TRUE(captured) << "cannot read the window from the X server";
        EXPECT_EQ(xtest::difference(*captured, expected), "same") << "the window on the X server";
    }

    fs::path snapshot() const { return work_.path() / "window.png"; }

    // The CPU share of a window left alone for four seconds stays under 2 %.
    static void expectIdle(pid_t pid, const char* where) {
        std::this_thread::sleep_for(300ms);
        const double before = xtest::cpuSeconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(4s);
        const double used = xtest::cpuSeconds(pid) - before;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(used / elapsed, 0.02) << used << " s of CPU in " << elapsed << " s " << where;
        std::printf("idle window %s: %.3f s of CPU in %.1f s (%.2f %% of a core)\n", where, used, elapsed,
                    100 * used / elapsed);
    }

    xtest::VirtualDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    bool snapshots_ = true;
    test::TempDir work_;
    test::TempDir dumps_;
    int dumpCount_ = 0;
};

TEST_F(WindowSession, ShowsTheProgramPixelForPixelRunsTheShellAndEndsWhenClosed) {
    const fs::path defaults = fs::path(TEMBRIX_STATIONS) / "tembrix.dft";
    ASSERT_TRUE(fs::exists(defaults));
    fs::copy_file(defaults, work_.path() / "tembrix.dft");
    const std::string defaultsBefore = work_.read("tembrix.dft");
    const auto defaultsTime = fs::last_write_time(work_.path() / "tembrix.dft");

    // A desktop large enough for twice the size, so the window opens at 2x.
    xtest::VirtualDisplay display(1400, 1000);
    xtest::Child window({kBin + "/tembrix-window"},
                        {{"DISPLAY", display.name()},
                         {"SDL_VIDEODRIVER", "x11"},
                         {"WAYLAND_DISPLAY", ""},
                         {"TEMBRIX_WINDOW_SNAPSHOT", snapshot().string()},
                         {"SHELL", "/bin/sh"},
                         {"ENV", ""},
                         {"PS1", "tembrix-dos$ "},
                         {"LSAN_OPTIONS", leakOptions()}},
                        work_.path());
    const unsigned long id = display.findWindow("tembrix");
    ASSERT_NE(id, 0u) << "no window appeared";
    display_ = &display;
    window_ = id;
    display.xdotool("windowfocus " + std::to_string(id));

    std::string keys;
    {
        SCOPED_TRACE("the preface at twice the size, fitting the desktop");
        expectWindowShows(scriptScreen(keys), 1280, 960, 2);
    }
    display.xdotool("windowsize " + std::to_string(id) + " 640 480");
    {
        SCOPED_TRACE("the preface at 1x");
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("the main menu");
        display.xdotool("key Return");
        keys += "{Enter}";
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("an option being typed, with the cursor");
        display.xdotool("key --delay 60 5 Return a Return 2 Return");
        keys += "5{Enter}a{Enter}2{Enter}";
        const xtest::RgbImage screen = scriptScreen(keys);
        const ScriptOutcome model = test::run(work_.path(), keys);
        ASSERT_TRUE(model.screen.cursorVisible);
        const int row = model.screen.cursorRow, col = model.screen.cursorCol;
        const std::uint32_t ink = kVgaPalette[model.screen.cellAt(row, col).fg];
        // The cursor blinks: once the frame as dumped, once with the cursor's
        // two scan lines (the 14th and 15th of the cell) in the cell's colour.
        expectWindowShows(screen, 640, 480, 1);
        xtest::RgbImage withCursor = xtest::framed(screen, 640, 480, 1);
        for (int line = 13; line <= 14; ++line)
            for (int x = 0; x < 8; ++x) {
                const std::size_t i =
                    (static_cast<std::size_t>(40 + (row - 1) * 16 + line) * 640 + (col - 1) * 8 + x) * 3;
                withCursor.rgb[i] = static_cast<std::uint8_t>(ink >> 16);
                withCursor.rgb[i + 1] = static_cast<std::uint8_t>(ink >> 8);
                withCursor.rgb[i + 2] = static_cast<std::uint8_t>(ink);
            }
        const auto shown =
            xtest::waitForSnapshot(snapshot(), [&](const xtest::RgbImage& i) { return i == withCursor; });
        ASSERT_TRUE(shown);
        EXPECT_EQ(xtest::difference(*shown, withCursor), "same");
    }
    {
        SCOPED_TRACE("the joint map");
        display.xdotool("key --delay 60 1 Return 1 Return");
        keys += "1{Enter}1{Enter}";
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("the cumulative chart of the dry-bulb temperature");
        display.xdotool("key --delay 60 Escape 5 Return d Return");
        keys += "{Esc}5{Enter}d{Enter}";
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("arrow keys move the cross hair and change its step");
        display.xdotool("key --delay 60 Right Right Up Left");
        keys += "{Right}{Right}{Up}{Left}";
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("Enter leaves the chart for the main menu");
        display.xdotool("key Return");
        keys += "{Enter}";
        expectWindowShows(scriptScreen(keys), 640, 480, 1);
    }
    const std::string mainScreenKeys = keys + "d{Enter}";
    {
        SCOPED_TRACE("the shell's prompt in the window");
        display.xdotool("key --delay 60 d Return");
        const Font& font = defaultFont();
        const std::string prompt = "tembrix-dos$ ";
        // The prompt on the first row of the 80 x 25 screen: light grey on black.
        const auto showsPrompt = [&](const xtest::RgbImage& i) {
            if (i.width != 640 || i.height != 480) return false;
            for (std::size_t c = 0; c < prompt.size(); ++c)
                for (int line = 0; line < 16; ++line)
                    for (int x = 0; x < 8; ++x) {
                        const bool ink = (font.glyphs[static_cast<std::uint8_t>(prompt[c])][line] >> (7 - x)) & 1;
                        if (i.at(static_cast<int>(c) * 8 + x, 40 + line) != (ink ? 0xAAAAAAu : 0u)) return false;
                    }
            return true;
        };
        const auto shown = xtest::waitForSnapshot(snapshot(), showsPrompt);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(showsPrompt(*shown)) << "no prompt in the window";
    }
    {
        SCOPED_TRACE("exit brings the main screen back");
        display.xdotool("type --delay 60 exit");
        display.xdotool("key Return");
        expectWindowShows(scriptScreen(mainScreenKeys), 640, 480, 1);
    }
    {
        SCOPED_TRACE("resized: twice the size with black borders");
        display.xdotool("windowmove " + std::to_string(id) + " 0 0");
        display.xdotool("windowsize " + std::to_string(id) + " 1350 990");
        expectWindowShows(scriptScreen(mainScreenKeys), 1350, 990, 2);
    }
    {
        SCOPED_TRACE("closing the window ends the program, the defaults untouched");
        ASSERT_TRUE(display.requestClose(id));
        EXPECT_EQ(window.waitExit(10s), 0);
        EXPECT_EQ(work_.read("tembrix.dft"), defaultsBefore);
        EXPECT_EQ(fs::last_write_time(work_.path() / "tembrix.dft"), defaultsTime);
        for (const auto& entry : fs::directory_iterator(work_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "tembrix.dft" || name == "window.png") << "left behind: " << name;
        }
    }
}

// A click on each main-bar entry does what its digit and Enter do, at 1x
// and at 2x, where the text screen stands 40 (80) pixels down.
TEST_F(WindowSession, AClickOnABarEntryOpensWhatItsDigitAndEnterOpen) {
    xtest::VirtualDisplay display(1400, 1000);
    xtest::Child window({kBin + "/tembrix-window"},
                        {{"DISPLAY", display.name()},
                         {"SDL_VIDEODRIVER", "x11"},
                         {"WAYLAND_DISPLAY", ""},
                         {"TEMBRIX_WINDOW_SNAPSHOT", snapshot().string()},
                         {"LSAN_OPTIONS", leakOptions()}},
                        work_.path());
    const unsigned long id = display.findWindow("tembrix");
    ASSERT_NE(id, 0u) << "no window appeared";
    display_ = &display;
    window_ = id;
    display.xdotool("windowfocus " + std::to_string(id));
    std::string keys;
    expectWindowShows(scriptScreen(keys), 1280, 960, 2);
    display.xdotool("key Return");
    keys += "{Enter}";
    expectWindowShows(scriptScreen(keys), 1280, 960, 2);
    const std::pair<int, const char*> entries[] = {{4, "1"}, {12, "2"}, {27, "4"}, {32, "5"}, {38, "6"}, {50, "8"}};
    for (const int scale : {2, 1}) {
        if (scale == 1) display.xdotool("windowsize " + std::to_string(id) + " 640 480");
        for (const auto& [col, digit] : entries) {
            SCOPED_TRACE("column " + std::to_string(col) + " at " + std::to_string(scale) + "x");
            const int x = ((col - 1) * 8 + 4) * scale, y = (40 + 8) * scale;
            display.xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " +
                            std::to_string(y) + " click 1");
            keys += std::string(digit) + "{Enter}";
            expectWindowShows(scriptScreen(keys), 640 * scale, 480 * scale, scale);
            display.xdotool("key Return");  // every menu opens on its way back; the preface waits for Enter
            keys += "{Enter}";
            expectWindowShows(scriptScreen(keys), 640 * scale, 480 * scale, scale);
        }
    }
    // Quit's label ends the program as 9 and Enter do: it saves the defaults.
    display.xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string((57 - 1) * 8 + 4) +
                    " 48 click 1");
    EXPECT_EQ(window.waitExit(10s), 0);
    EXPECT_TRUE(fs::exists(work_.path() / "tembrix.dft"));
}

// Resized to 900 x 700, where whole multiples would fill 71 % of the width,
// the window smooths the screen to fill it; --scale sharp keeps 1x there and
// 2x when it fits. A click lands where it would on the PC's screen.
TEST_F(WindowSession, FillsAResizedWindowSmoothedAndSharpKeepsWholeMultiples) {
    xtest::VirtualDisplay display(1400, 1000);
    auto start = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{kBin + "/tembrix-window"};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<xtest::Child>(
            argv,
            std::map<std::string, std::string>{{"DISPLAY", display.name()},
                                               {"SDL_VIDEODRIVER", "x11"},
                                               {"WAYLAND_DISPLAY", ""},
                                               {"TEMBRIX_WINDOW_SNAPSHOT", snapshot().string()},
                                               {"LSAN_OPTIONS", leakOptions()}},
            work_.path());
    };
    display_ = &display;
    // Waits until the window, as the X server holds it, is within 2 levels of expected.
    auto expectSmoothed = [&](const xtest::RgbImage& expected) {
        std::optional<xtest::RgbImage> captured;
        int worst = -1;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            captured = display.capture(window_);
            worst = captured ? xtest::largestChannelDifference(*captured, expected) : -1;
        } while ((worst < 0 || worst > 2) && std::chrono::steady_clock::now() < deadline);
        EXPECT_GE(worst, 0) << "no capture of the window's size";
        EXPECT_LE(worst, 2) << "levels apart from an area-average of the screen";
        std::printf("smoothed window: at most %d levels from an area-average of the screen\n", worst);
    };
    const std::string mapKeys = "{Enter}1{Enter}1{Enter}";
    {
        SCOPED_TRACE("default: smoothed to fill 900 x 700");
        auto window = start({});
        window_ = display.findWindow("tembrix");
        ASSERT_NE(window_, 0u) << "no window appeared";
        const std::string id = std::to_string(window_);
        display.xdotool("windowfocus " + id);
        display.xdotool("windowsize " + id + " 900 700");
        display.xdotool("key Return");
        const xtest::RgbImage menu = scriptScreen("{Enter}");
        expectSmoothed(xtest::smoothedInWindow(menu, 900, 700));
        // The text screen's 640 x 400 as 900 x 563, 68 pixels down: bar entry 1 at column 4.
        display.xdotool("mousemove --window " + id + " " + std::to_string(std::lround(28 * 1.40625)) + " " +
                        std::to_string(68 + std::lround(8 * 1.40625)) + " click 1");
        display.xdotool("key --delay 60 1 Return");
        const xtest::RgbImage map = scriptScreen(mapKeys);
        const xtest::RgbImage expected = xtest::smoothedInWindow(map, 900, 700);
        expectSmoothed(expected);
        // The frame fills the window's width, its limiting side.
        int left = 900, right = -1;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 900; ++x)
                if (expected.at(x, y) != 0) left = std::min(left, x), right = std::max(right, x);
        std::printf("joint map at 900 x 700: columns %d to %d shown, %.1f %% of the width\n", left, right,
                    100.0 * (right - left + 1) / 900);
        EXPECT_GE(right - left + 1, 810);
        ASSERT_TRUE(display.requestClose(window_));
        EXPECT_EQ(window->waitExit(10s), 0);
    }
    {
        SCOPED_TRACE("--scale sharp: 1x at 900 x 700, 2x at 1350 x 990");
        auto window = start({"--scale", "sharp"});
        window_ = display.findWindow("tembrix");
        ASSERT_NE(window_, 0u) << "no window appeared";
        const std::string id = std::to_string(window_);
        display.xdotool("windowfocus " + id);
        display.xdotool("windowsize " + id + " 900 700");
        display.xdotool("key --delay 60 Return 1 Return 1 Return");
        const xtest::RgbImage map = scriptScreen(mapKeys);
        expectWindowShows(map, 900, 700, 1);
        display.xdotool("windowmove " + id + " 0 0");  // all of it on the desktop, for the capture
        display.xdotool("windowsize " + id + " 1350 990");
        expectWindowShows(map, 1350, 990, 2);
        ASSERT_TRUE(display.requestClose(window_));
        EXPECT_EQ(window->waitExit(10s), 0);
    }
}

// Left alone, at a menu or at a prompt with its cursor blinking, the window
// wakes often enough to answer keys at once but costs next to nothing.
TEST_F(WindowSession, AnIdleWindowUsesUnderTwoPercentOfACore) {
#ifdef TEMBRIX_SANITIZED
    GTEST_SKIP() << "CPU use is measured in the normal build; the sanitizers multiply it";
#endif
    xtest::VirtualDisplay display(800, 600);
    xtest::Child window({kBin + "/tembrix-window"},
                        {{"DISPLAY", display.name()},
                         {"SDL_VIDEODRIVER", "x11"},
                         {"WAYLAND_DISPLAY", ""},
                         {"TEMBRIX_WINDOW_SNAPSHOT", ""},
                         {"LSAN_OPTIONS", leakOptions()}},
                        work_.path());
    window_ = display.findWindow("tembrix");
    ASSERT_NE(window_, 0u) << "no window appeared";
    display_ = &display;
    snapshots_ = false;
    display.xdotool("windowfocus " + std::to_string(window_));
    display.xdotool("key Return");
    expectWindowShows(scriptScreen("{Enter}"), 640, 480, 1);
    expectIdle(window.pid(), "at the main menu");
    display.xdotool("key --delay 60 5 Return a Return 2 Return");
    expectWindowShows(scriptScreen("{Enter}5{Enter}a{Enter}2{Enter}"), 640, 480, 1);
    expectIdle(window.pid(), "with the cursor blinking");
}

// Without a display the program must not run on unseen.
TEST(WindowWithoutDisplay, SaysSoAndEnds) {
    ASSERT_TRUE(fs::exists(kBin + "/tembrix-window")) << "build tembrix-window first";
    test::TempDir work;
    const fs::path err = work.path() / "stderr.txt";
    const std::string command = "cd '" + work.path().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                "XDG_RUNTIME_DIR=" + work.path().string() + " timeout 20 '" + kBin +
                                "/tembrix-window' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(test::readFile(err).find("tembrix-window: cannot open a window"), std::string::npos)
        << test::readFile(err);
    EXPECT_FALSE(fs::exists(work.path() / "tembrix.dft"));
}

}  // namespace
}  // namespace tembrix
