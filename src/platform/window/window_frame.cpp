#include "platform/window/window_frame.h"

#include <algorithm>
#include <array>

namespace tembrix {

namespace {

constexpr std::uint64_t kFramesPerSecond = 60;
constexpr std::uint64_t kCursorFrames = 8;      // frames per cursor phase
constexpr std::uint64_t kCharacterFrames = 16;  // frames per character phase
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

std::uint64_t frameAt(std::uint64_t ms) { return ms * kFramesPerSecond / 1000; }

// The first millisecond after ms at which the frame count reaches a multiple of period.
std::uint64_t nextBoundary(std::uint64_t ms, std::uint64_t period) {
    const std::uint64_t frame = (frameAt(ms) / period + 1) * period;
    return (frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

}  // namespace

int fittingScale(int areaWidth, int areaHeight) {
    return std::max(1, std::min(areaWidth / kGraphicsWidth, areaHeight / kGraphicsHeight));
}

Placement placeScreen(int areaWidth, int areaHeight, int imageWidth, int imageHeight) {
    Placement p;
    p.scale = fittingScale(areaWidth, areaHeight);
    p.width = imageWidth * p.scale;
    p.height = imageHeight * p.scale;
    p.x = (areaWidth - p.width) / 2;
    p.y = (areaHeight - p.height) / 2;
    return p;
}

BlinkPhase blinkPhaseAt(std::uint64_t ms) {
    const std::uint64_t frame = frameAt(ms);
    return {(frame / kCharacterFrames) % 2 == 0, (frame / kCursorFrames) % 2 == 0};
}

std::uint64_t millisecondsToBlinkChange(std::uint64_t ms, bool cursorMatters) {
    return nextBoundary(ms, cursorMatters ? kCursorFrames : kCharacterFrames) - ms;
}

bool screenBlinks(const PcScreen& screen) {
    if (screen.mode == 12) return false;
    return std::any_of(screen.text.begin(), screen.text.end(), [](const Cell& c) { return c.blink; });
}

void expandToArgb(const IndexedImage& image, std::vector<std::uint32_t>& argb) {
    argb.resize(image.pixels.size());
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | kVgaPalette[i];
    std::transform(image.pixels.begin(), image.pixels.end(), argb.begin(),
                   [&colours](std::uint8_t p) { return colours[p & 15]; });
}

PixelRect cursorRect(const Placement& p, int row, int col) {
    return {p.x + (col - 1) * kCellWidth * p.scale, p.y + ((row - 1) * kCellHeight + kCursorFirstLine) * p.scale,
            kCellWidth * p.scale, (kCursorLastLine - kCursorFirstLine + 1) * p.scale};
}

namespace {

template <typename Pixel>
RowSpan changedRowsOf(const std::vector<Pixel>& before, const std::vector<Pixel>& after, int width) {
    const int rows = width > 0 ? static_cast<int>(after.size()) / width : 0;
    if (before.size() != after.size()) return {0, rows};
    auto rowDiffers = [&](int y) {
        const auto start = static_cast<std::ptrdiff_t>(y) * width;
        return !std::equal(after.begin() + start, after.begin() + start + width, before.begin() + start);
    };
    RowSpan span{0, rows};
    while (span.first < rows && !rowDiffers(span.first)) ++span.first;
    if (span.first == rows) return {0, 0};
    while (!rowDiffers(span.last - 1)) --span.last;
    return span;
}

std::uint32_t windowPixel(std::uint32_t rgb, const PixelLayout& layout) {
    return layout.alpha | (((rgb >> 16) & 0xFF) << layout.redShift) | (((rgb >> 8) & 0xFF) << layout.greenShift) |
           ((rgb & 0xFF) << layout.blueShift);
}

std::array<std::uint32_t, 16> windowPalette(const PixelLayout& layout) {
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = windowPixel(kVgaPalette[i], layout);
    return palette;
}

// Scales rows of a frame whose pixel colour(x, y) gives as a window pixel.
template <typename Colour>
void scaleRowsOf(int frameWidth, RowSpan rows, const Placement& place, const PixelTarget& target, Colour colour) {
    const int s = place.scale;
    // The frame columns that land inside the target.
    const int firstCol = place.x < 0 ? -place.x / s : 0;
    const int lastCol = std::min(frameWidth, (target.width - place.x + s - 1) / s);
    if (firstCol >= lastCol) return;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(lastCol - firstCol) * s);
    for (int y = rows.first; y < rows.last; ++y) {
        std::uint32_t* out = line.data();
        for (int x = firstCol; x < lastCol; ++x) out = std::fill_n(out, s, colour(x, y));
        // The scaled line, cut to the target's width, goes onto scale rows.
        const int left = place.x + firstCol * s;
        const int skip = std::max(0, -left);
        const int count = std::min(static_cast<int>(line.size()) - skip, target.width - std::max(0, left));
        for (int r = 0; r < s; ++r) {
            const int ty = place.y + y * s + r;
            if (ty < 0 || ty >= target.height || count <= 0) continue;
            std::copy_n(line.data() + skip, count,
                        target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitch + std::max(0, left));
        }
    }
}

}  // namespace

RowSpan changedRows(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width) {
    return changedRowsOf(before, after, width);
}


void scaleRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
               const PixelTarget& target, const PixelLayout& layout) {
    scaleRowsOf(frameWidth, rows, place, target, [&](int x, int y) {
        return windowPixel(frame[static_cast<std::size_t>(y) * frameWidth + x], layout);
    });
}

NibbleFrame packFrame(const std::vector<std::uint8_t>& pixels, int width) {
    NibbleFrame frame;
    frame.width = width;
    frame.height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
    frame.bytes.assign(static_cast<std::size_t>(frame.rowBytes()) * frame.height, 0);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = frame.bytes.data() + static_cast<std::size_t>(y) * frame.rowBytes();
        for (int x = 0; x < width; ++x) out[x / 2] |= static_cast<std::uint8_t>((in[x] & 15) << (x % 2 * 4));
    }
    return frame;
}

void scaleRows(const NibbleFrame& frame, RowSpan rows, const Placement& place, const PixelTarget& target,
               const PixelLayout& layout) {
    const auto palette = windowPalette(layout);
    scaleRowsOf(frame.width, rows, place, target, [&](int x, int y) { return palette[frame.pixel(x, y)]; });
}

RowSpan changedRowsOnTarget(const NibbleFrame& frame, const Placement& place, const PixelTarget& target,
                            const PixelLayout& layout, const PixelRect& cover) {
    const auto palette = windowPalette(layout);
    const int s = place.scale;
    // Each frame pixel is painted as a whole block, so its top left pixel tells its colour.
    auto rowDiffers = [&](int y) {
        const int ty = place.y + y * s;
        if (ty < 0 || ty >= target.height) return false;
        const std::uint32_t* shown = target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitch;
        const bool coverRow = ty >= cover.y && ty < cover.y + cover.height;
        for (int x = 0; x < frame.width; ++x) {
            const int tx = place.x + x * s;
            if (tx < 0 || tx >= target.width) continue;
            if (coverRow && tx >= cover.x && tx < cover.x + cover.width) continue;
            if (shown[tx] != palette[frame.pixel(x, y)]) return true;
        }
        return false;
    };
    RowSpan span{0, frame.height};
    while (span.first < frame.height && !rowDiffers(span.first)) ++span.first;
    if (span.first == frame.height) return {0, 0};
    while (!rowDiffers(span.last - 1)) --span.last;
    return span;
}

}  // namespace tembrix
