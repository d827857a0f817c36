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

// Scales rows of a frame whose pixels colour() turns into window pixels.
template <typename Pixel, typename Colour>
void scaleRowsOf(const std::vector<Pixel>& frame, int frameWidth, RowSpan rows, const Placement& place,
                 const PixelTarget& target, Colour colour) {
    const int s = place.scale;
    // The frame columns that land inside the target.
    const int firstCol = place.x < 0 ? -place.x / s : 0;
    const int lastCol = std::min(frameWidth, (target.width - place.x + s - 1) / s);
    if (firstCol >= lastCol) return;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(lastCol - firstCol) * s);
    for (int y = rows.first; y < rows.last; ++y) {
        const Pixel* in = frame.data() + static_cast<std::size_t>(y) * frameWidth;
        std::uint32_t* out = line.data();
        for (int x = firstCol; x < lastCol; ++x) out = std::fill_n(out, s, colour(in[x]));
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

RowSpan changedRows(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after, int width) {
    return changedRowsOf(before, after, width);
}

void scaleRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
               const PixelTarget& target, const PixelLayout& layout) {
    scaleRowsOf(frame, frameWidth, rows, place, target, [&](std::uint32_t c) { return windowPixel(c, layout); });
}

void scaleRows(const std::vector<std::uint8_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
               const PixelTarget& target, const PixelLayout& layout) {
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = windowPixel(kVgaPalette[i], layout);
    scaleRowsOf(frame, frameWidth, rows, place, target, [&](std::uint8_t c) { return palette[c & 15]; });
}

}  // namespace tembrix
