// The whole program in its window on a virtual display, driven by real key
// events, against the PNG dumps of the headless front-end for the same keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "screen/font.h"
#include "support/test_support.h"
#include "window/x_display.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBin = TEMBRIX_BIN_DIR;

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
        xtest::Child script({kBin + "/tembrix-script", "--dir", work_.path().string(), "--keys", keys, "--png",
                             png.string()},
                            {});
        EXPECT_EQ(script.waitExit(30s), 0) << keys;
        auto image = xtest::readPng(png);
        EXPECT_TRUE(image) << "no PNG for " << keys;
        return image.value_or(xtest::RgbImage{});
    }

    // Waits until the window shows the screen at the given window size and scale.
    void expectWindowShows(const xtest::RgbImage& screen, int width, int height, int scale) {
        const xtest::RgbImage expected = xtest::framed(screen, width, height, scale);
        const auto shown = xtest::waitForSnapshot(snapshot(), [&](const xtest::RgbImage& i) { return i == expected; });
        ASSERT_TRUE(shown) << "the window wrote no snapshot";
        EXPECT_EQ(xtest::difference(*shown, expected), "same");
    }

    fs::path snapshot() const { return work_.path() / "window.png"; }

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
                         {"PS1", "tembrix-dos$ "}},
                        work_.path());
    const unsigned long id = display.findWindow("tembrix");
    ASSERT_NE(id, 0u) << "no window appeared";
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
                const std::size_t i = (static_cast<std::size_t>(40 + (row - 1) * 16 + line) * 640 + (col - 1) * 8 + x) * 3;
                withCursor.rgb[i] = static_cast<std::uint8_t>(ink >> 16);
                withCursor.rgb[i + 1] = static_cast<std::uint8_t>(ink >> 8);
                withCursor.rgb[i + 2] = static_cast<std::uint8_t>(ink);
            }
        const auto shown = xtest::waitForSnapshot(snapshot(), [&](const xtest::RgbImage& i) { return i == withCursor; });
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
        SCOPED_TRACE("an idle window uses under 2 % of a core");
        std::this_thread::sleep_for(500ms);
        const double before = xtest::cpuSeconds(window.pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(4s);
        const double used = xtest::cpuSeconds(window.pid()) - before;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(used / elapsed, 0.02) << used << " s of CPU in " << elapsed << " s";
        std::printf("idle window: %.3f s of CPU in %.1f s (%.2f %% of a core)\n", used, elapsed, 100 * used / elapsed);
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

}  // namespace
}  // namespace tembrix
