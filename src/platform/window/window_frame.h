#pragma once
#include <cstdint>
#include <vector>

#include "screen/screen_image.h"

namespace tembrix {

// Where the screen image lies in the window's drawable area: scaled by a whole
// factor that fits the 640 x 480 screen (the same factor for the text screen,
// so a mode change never jumps in size), centred, black around it.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Placement placeScreen(int areaWidth, int areaHeight, int imageWidth, int imageHeight);

// The largest whole factor at which the 640 x 480 screen fits an area; at least 1.
int fittingScale(int areaWidth, int areaHeight);

// The VGA's blink: characters at 1/32 and the cursor at 1/16 of a 60 Hz
// frame rate, about 1.9 Hz and 3.75 Hz.
struct BlinkPhase {
    bool characters = true;  // blinking characters shown
    bool cursor = true;      // cursor shown
    bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase blinkPhaseAt(std::uint64_t milliseconds);
// Milliseconds from t until the next change of the phase that matters.
std::uint64_t millisecondsToBlinkChange(std::uint64_t milliseconds, bool cursorMatters);

// True when what is drawn of the screen depends on the blink phase.
bool screenBlinks(const PcScreen& screen);

// The image as 0xAARRGGBB pixels in the VGA palette, row after row.
void expandToArgb(const IndexedImage& image, std::vector<std::uint32_t>& argb);

// The window pixels of the PC's underline cursor (the 14th and 15th scan
// lines of the cell at row, col, counted from 1) on a placed screen.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};
PixelRect cursorRect(const Placement& placement, int row, int col);

}  // namespace tembrix
