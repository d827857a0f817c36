#pragma once
#include <cstdint>
#include <vector>

#include "screen/screen_image.h"

namespace tembrix {

// How the window scales the screen. Rule: F is the largest real scale at
// which the 640 x 480 screen fits and N = floor(F); sharp at N when N >= 1
// and N / F >= kSharpShare, else smoothed at F. Sharp: always the largest
// whole factor (at least 1). Fit: smoothed at F (sharp where F is whole).
// Fixed: sharp at the factor given, cut at the edges when it does not fit.
struct ScaleChoice {
    enum class Mode { Rule, Sharp, Fit, Fixed };
    Mode mode = Mode::Rule;
    int factor = 1;  // of Fixed
    bool operator==(const ScaleChoice&) const = default;
};
// A window is resized freely: sharp only where it fills 90 % of the fit, so
// that no size leaves more than a tenth of the limiting side black.
inline constexpr double kSharpShare = 0.9;

// Where the screen image lies in the window's drawable area, centred, black
// around it: each frame pixel a scale x scale block, or (scale 0) the image
// smoothed to width x height, each pixel the mean of the frame pixels it
// covers. The factor is that of the 640 x 480 screen, the same for the text
// screen, so a mode change never jumps in size.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool smoothed() const { return scale == 0; }
    bool operator==(const Placement&) const = default;
};
Placement placeScreen(int areaWidth, int areaHeight, int imageWidth, int imageHeight, ScaleChoice choice = {});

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

// The rows [first, last) in which two frames of the same width differ.
struct RowSpan {
    int first = 0;
    int last = 0;
    bool empty() const { return first >= last; }
};
RowSpan changedRows(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width);
RowSpan changedRows(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after, int width);

// The rows of the placed image, counted from its top, that show the rows of
// a frame frameHeight rows high: when smoothed, all that mix them in.
RowSpan placedRows(const Placement& place, RowSpan rows, int frameHeight);

// Where the red, green and blue bytes go in a 32-bit pixel of the window.
struct PixelLayout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    std::uint32_t alpha = 0xFF000000u;
};

// A window's 32-bit pixel buffer.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // pixels from one row to the next
    int width = 0;
    int height = 0;
};

// Copies the frame's rows [first, last) (0xRRGGBB pixels) into the target at
// the placement, each pixel a scale x scale block, cut at the target's edges.
void scaleRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
               const PixelTarget& target, const PixelLayout& layout);
// A frame of VGA colour numbers, two pixels a byte (the left one in the low
// half), half the size of an image of one byte a pixel.
struct NibbleFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    int rowBytes() const { return (width + 1) / 2; }
    std::uint8_t pixel(int x, int y) const {
        const std::uint8_t b = bytes[static_cast<std::size_t>(y) * rowBytes() + x / 2];
        return x % 2 ? b >> 4 : b & 15;
    }
};
NibbleFrame packFrame(const std::vector<std::uint8_t>& pixels, int width);

// The same as scaleRows for such a frame, in the VGA palette.
void scaleRows(const NibbleFrame& frame, RowSpan rows, const Placement& place, const PixelTarget& target,
               const PixelLayout& layout);

// The same for a smoothed placement: the target pixels that show the frame's
// rows, each the mean of the frame pixels it covers, weighted by the part
// covered; the frame pixels inside cover (the cursor, in frame pixels) count
// as coverColour.
void smoothRows(const NibbleFrame& frame, RowSpan rows, const Placement& place, const PixelTarget& target,
                const PixelLayout& layout, const PixelRect& cover, std::uint32_t coverColour);
void smoothRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
                const PixelTarget& target, const PixelLayout& layout, const PixelRect& cover,
                std::uint32_t coverColour);

// The rows [first, last) of the frame whose colours differ from what the
// target shows at the placement, so the target is the only copy of what is
// shown. Blocks inside cover (the cursor drawn over the frame) and blocks
// outside the target are not compared.
RowSpan changedRowsOnTarget(const NibbleFrame& frame, const Placement& place, const PixelTarget& target,
                            const PixelLayout& layout, const PixelRect& cover);

}  // namespace tembrix
