#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/graphics_detect.h"
#include "platform/terminal/sixel_encoder.h"

namespace tembrix {

// The size at which the 640 x 480 graphics screen is shown in an area of
// the terminal: a whole multiple when one fits (exact pixels), otherwise the
// largest reduction that keeps its shape.
struct ImageSize {
    int width = 640;
    int height = 480;
    int factor = 1;  // the whole multiple, or 0 for a reduction
    // Below half size the chart's text no longer reads well.
    bool cramped() const { return factor == 0 && width * 2 < 640; }
};
ImageSize fitImage(int areaWidth, int areaHeight);

// A picture of 0xRRGGBB pixels.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The part (x0, y0) - (x1, y1), exclusive, of the 640 x 480 framebuffer
// `frame` (VGA colours 0-15) shown at `size`: each pixel a copy of its source
// pixel at a whole multiple, else the mean of the source pixels it covers
// (area averaging, each weighted by the part of it covered).
RgbImage scaleFrame(const std::vector<std::uint8_t>& frame, const ImageSize& size, int x0, int y0, int x1, int y1);

// Exact when the picture has at most 256 colours, otherwise by median cut.
PalettedImage quantize(const RgbImage& image);

// True-colour PNG bytes of the picture.
std::vector<std::uint8_t> encodeRgbPng(const RgbImage& image);

// The terminal's geometry: its size in cells and a cell's size in pixels.
struct TerminalGeometry {
    int cols = 80;
    int rows = 25;
    int cellWidth = 8;
    int cellHeight = 16;
    int maxWidth = 0;  // the largest image the terminal shows, 0: no limit
    int maxHeight = 0;
    bool operator==(const TerminalGeometry&) const = default;
};

// The graphics screen as an image at the top left of the terminal, for
// sixel, kitty or iTerm2. After the first frame only the rectangles of cells
// that changed are sent again (sixel: only their changed pixels; kitty: as
// an edit of the image shown); iTerm2 has no such edit and gets whole frames.
class ChartImage {
public:
    explicit ChartImage(GraphicsMode mode) : mode_(mode) {}

    // The bytes that bring the terminal from what it shows to `frame`; the
    // cursor is left anywhere.
    std::string update(const std::vector<std::uint8_t>& frame, const TerminalGeometry& geometry);
    // The terminal no longer shows the image (a text screen, a resize).
    void forget() { shown_ = false; }
    const ImageSize& size() const { return size_; }
    // The rows of cells the image covers.
    int rowsCovered() const;

private:
    std::string whole(const std::vector<std::uint8_t>& frame);
    std::string changes(const std::vector<std::uint8_t>& frame);
    std::string patch(const std::vector<std::uint8_t>& frame, int x0, int y0, int x1, int y1);

    GraphicsMode mode_;
    bool shown_ = false;
    TerminalGeometry geometry_;
    ImageSize size_;
    std::vector<std::uint8_t> last_;
};

}  // namespace tembrix
