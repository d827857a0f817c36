// A 1x frame scaled by the X server onto a real window on a virtual display.
#include "platform/window/x_scaled_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/window/x_display.h"

namespace tembrix {
namespace {

using namespace std::chrono_literals;

// Every frame pixel its own colour, so a pixel shown one block off shows.
std::uint32_t patternColour(int x, int y, int generation) {
    return (static_cast<std::uint32_t>(y * 640 + x + generation) * 37u) & 0xFFFFFFu;
}

void drawPattern(const PixelTarget& target, const PixelLayout& layout, RowSpan rows, int generation) {
    for (int y = rows.first; y < rows.last; ++y)
        for (int x = 0; x < target.width; ++x) {
            const std::uint32_t c = patternColour(x, y, generation);
            target.pixels[y * target.pitch + x] = layout.alpha | ((c >> 16) << layout.redShift) |
                                                  (((c >> 8) & 0xFF) << layout.greenShift) |
                                                  ((c & 0xFF) << layout.blueShift);
        }
}

// The window as it should be: each frame pixel a scale x scale block at the
// placement (generation telling the colours of each row), black around it.
xtest::RgbImage expectedWindow(int width, int height, const Placement& p, int frameHeight, int (*generation)(int row)) {
    xtest::RgbImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fx = (x - p.x) / p.scale, fy = (y - p.y) / p.scale;
            if (x < p.x || y < p.y || fx >= 640 || fy >= frameHeight) continue;
            const std::uint32_t c = patternColour(fx, fy, generation(fy));
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
            image.rgb[i] = static_cast<std::uint8_t>(c >> 16);
            image.rgb[i + 1] = static_cast<std::uint8_t>(c >> 8);
            image.rgb[i + 2] = static_cast<std::uint8_t>(c);
        }
    return image;
}

std::string shownDifference(const xtest::VirtualDisplay& display, unsigned long window,
                            const xtest::RgbImage& expected) {
    std::optional<xtest::RgbImage> captured;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do captured = display.capture(window);
    while ((!captured || *captured != expected) && std::chrono::steady_clock::now() < deadline);
    return captured ? xtest::difference(*captured, expected) : "cannot read the window from the X server";
}

// Scales whose 1 / scale is exact in the server's fixed point (1, 2) and not
// (3, 5); larger first, so what a larger picture left must be painted over.
TEST(XScaledWindow, ShowsEachFramePixelAsAWholeBlockBlackAroundAndUpdatesRows) {
    if (const std::string missing = xtest::missingTools(); !missing.empty())
        GTEST_SKIP() << "no virtual display to test the window on: " << missing;
    xtest::VirtualDisplay display(3300, 2500);
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* sdlWindow = SDL_CreateWindow("scaled", 0, 0, 640, 480, 0);
    ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
    {
        auto scaled = XScaledWindow::open(sdlWindow);
        ASSERT_TRUE(scaled) << "no RENDER on the virtual display";
        const unsigned long window = display.findWindow("scaled");
        ASSERT_NE(window, 0u);
        constexpr int kFrameHeight = 400;  // a command's frame: black above and below
        for (const int scale : {5, 3, 2, 1}) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            const int width = 640 * scale + 7, height = 480 * scale + 9;
            SDL_SetWindowSize(sdlWindow, width, height);
            SDL_PumpEvents();
            const Placement place = placeScreen(width, height, 640, kFrameHeight);
            ASSERT_EQ(place.scale, scale);
            const PixelTarget target = scaled->buffer(640, kFrameHeight);
            drawPattern(target, scaled->layout(), {0, kFrameHeight}, 0);
            scaled->showWhole(place, width, height);
            EXPECT_EQ(shownDifference(display, window,
                                      expectedWindow(width, height, place, kFrameHeight, [](int) { return 0; })),
                      "same");
            // The last rows change; only they are sent again.
            drawPattern(target, scaled->layout(), {kFrameHeight - 3, kFrameHeight}, 1);
            scaled->show({kFrameHeight - 3, kFrameHeight}, place);
            EXPECT_EQ(shownDifference(display, window,
                                      expectedWindow(width, height, place, kFrameHeight,
                                                     [](int row) { return row >= kFrameHeight - 3 ? 1 : 0; })),
                      "same");
        }
    }
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
}

}  // namespace
}  // namespace tembrix
