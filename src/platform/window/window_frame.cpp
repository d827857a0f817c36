#include "platform/window/window_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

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

Placement placeScreen(int areaWidth, int areaHeight, int imageWidth, int imageHeight, ScaleChoice choice) {
    const double fit = std::min(double(areaWidth) / kGraphicsWidth, double(areaHeight) / kGraphicsHeight);
    const int whole = static_cast<int>(std::floor(fit));
    bool sharp = true;
    int scale = std::max(1, whole);
    switch (choice.mode) {
    case ScaleChoice::Mode::Rule: sharp = whole >= 1 && whole / fit >= kSharpShare; break;
    case ScaleChoice::Mode::Sharp: break;
    case ScaleChoice::Mode::Fit: sharp = whole == fit; break;
    case ScaleChoice::Mode::Fixed: scale = std::max(1, choice.factor); break;
    }
    Placement p;
    p.scale = sharp ? scale : 0;
    p.width = sharp ? imageWidth * scale : std::max(1, static_cast<int>(std::lround(imageWidth * fit)));
    p.height = sharp ? imageHeight * scale : std::max(1, static_cast<int>(std::lround(imageHeight * fit)));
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

// The frame pixels that target pixel i covers along one axis, when n frame
// pixels are shown as m: the first, and the part of each covered in 1/256ths
// (together 256). Up to kMostCovered; a target pixel covers more only below
// a quarter of the size, where the first ones stand for the rest.
constexpr int kMostCovered = 4;
constexpr int kWhole = 256;

struct Cover {
    int first = 0;
    int count = 0;
    std::array<int, kMostCovered> parts{};
};

std::vector<Cover> coversOf(int n, int m) {
    std::vector<Cover> covers(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        // Target pixel i spans [i, i + 1) * n / m in frame pixels.
        const double from = double(i) * n / m, to = double(i + 1) * n / m;
        Cover& c = covers[static_cast<std::size_t>(i)];
        c.first = static_cast<int>(from);
        int given = 0;
        for (int f = c.first; f < to && f < n && c.count < kMostCovered; ++f) {
            const double part = (std::min<double>(f + 1, to) - std::max<double>(f, from)) / (to - from);
            const int p = static_cast<int>(std::lround(part * kWhole));
            c.parts[static_cast<std::size_t>(c.count++)] = p;
            given += p;
        }
        // Rounding leaves the sum a little off; the largest part takes the rest.
        auto largest = std::max_element(c.parts.begin(), c.parts.begin() + c.count);
        *largest += kWhole - given;
    }
    return covers;
}

// A frame row smoothed across: three channels a target pixel, in 1/256ths.
using SmoothedRow = std::vector<int>;

template <typename Colour>
void smoothAcross(const std::vector<Cover>& across, int frameWidth, int y, int firstX, int lastX, Colour& colour,
                  std::vector<std::uint32_t>& frameRow, SmoothedRow& row) {
    frameRow.resize(static_cast<std::size_t>(frameWidth));
    for (int x = 0; x < frameWidth; ++x) frameRow[static_cast<std::size_t>(x)] = colour(x, y);
    row.resize(across.size() * 3);
    for (int tx = firstX; tx < lastX; ++tx) {
        const Cover& c = across[static_cast<std::size_t>(tx)];
        int r = 0, g = 0, b = 0;
        for (int i = 0; i < c.count; ++i) {
            const std::uint32_t rgb = frameRow[static_cast<std::size_t>(c.first + i)];
            const int part = c.parts[static_cast<std::size_t>(i)];
            r += part * static_cast<int>((rgb >> 16) & 0xFF);
            g += part * static_cast<int>((rgb >> 8) & 0xFF);
            b += part * static_cast<int>(rgb & 0xFF);
        }
        int* out = row.data() + static_cast<std::ptrdiff_t>(tx) * 3;
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
}

// The target rows showing the frame's rows [first, last), each pixel the
// weighted mean of the frame colours colour(x, y) (0xRRGGBB) it covers:
// each frame row smoothed across once, then neighbouring rows mixed down.
template <typename Colour>
void smoothRowsOf(int frameWidth, int frameHeight, RowSpan rows, const Placement& place, const PixelTarget& target,
                  const PixelLayout& layout, Colour colour) {
    const RowSpan shown = placedRows(place, rows, frameHeight);
    const std::vector<Cover> across = coversOf(frameWidth, place.width);
    const std::vector<Cover> down = coversOf(frameHeight, place.height);
    const int firstX = std::max(0, -place.x), lastX = std::min(place.width, target.width - place.x);
    if (firstX >= lastX) return;
    // The last frame rows smoothed across, by frame row; the rows a target row mixes are never more.
    std::array<SmoothedRow, kMostCovered + 1> cache;
    std::array<int, kMostCovered + 1> cachedY;
    cachedY.fill(-1);
    std::vector<std::uint32_t> frameRow;
    auto across_ = [&](int y) -> const SmoothedRow& {
        const std::size_t slot = static_cast<std::size_t>(y) % cache.size();
        if (cachedY[slot] != y) {
            smoothAcross(across, frameWidth, y, firstX, lastX, colour, frameRow, cache[slot]);
            cachedY[slot] = y;
        }
        return cache[slot];
    };
    constexpr int kScale = kWhole * kWhole;
    for (int ty = shown.first; ty < shown.last; ++ty) {
        const int wy = place.y + ty;
        if (wy < 0 || wy >= target.height) continue;
        const Cover& c = down[static_cast<std::size_t>(ty)];
        std::array<const int*, kMostCovered> sources{};
        for (int j = 0; j < c.count; ++j) sources[static_cast<std::size_t>(j)] = across_(c.first + j).data();
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(wy) * target.pitch + place.x;
        for (int tx = firstX; tx < lastX; ++tx) {
            int sum[3] = {kScale / 2, kScale / 2, kScale / 2};
            for (int j = 0; j < c.count; ++j) {
                const int* in = sources[static_cast<std::size_t>(j)] + static_cast<std::ptrdiff_t>(tx) * 3;
                const int part = c.parts[static_cast<std::size_t>(j)];
                sum[0] += part * in[0];
                sum[1] += part * in[1];
                sum[2] += part * in[2];
            }
            const auto rgb = static_cast<std::uint32_t>(sum[0] / kScale << 16 | sum[1] / kScale << 8 | sum[2] / kScale);
            out[tx] = windowPixel(rgb, layout);
        }
    }
}

bool covers(const PixelRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

RowSpan changedRows(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width) {
    return changedRowsOf(before, after, width);
}

RowSpan changedRows(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after, int width) {
    return changedRowsOf(before, after, width);
}

RowSpan placedRows(const Placement& place, RowSpan rows, int frameHeight) {
    if (!place.smoothed()) return {rows.first * place.scale, rows.last * place.scale};
    const auto h = static_cast<long long>(place.height);
    return {static_cast<int>(rows.first * h / frameHeight),
            static_cast<int>(std::min(h, (rows.last * h + frameHeight - 1) / frameHeight))};
}

void scaleRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
               const PixelTarget& target, const PixelLayout& layout) {
    scaleRowsOf(frameWidth, rows, place, target,
                [&](int x, int y) { return windowPixel(frame[static_cast<std::size_t>(y) * frameWidth + x], layout); });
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

void smoothRows(const NibbleFrame& frame, RowSpan rows, const Placement& place, const PixelTarget& target,
                const PixelLayout& layout, const PixelRect& cover, std::uint32_t coverColour) {
    smoothRowsOf(frame.width, frame.height, rows, place, target, layout,
                 [&](int x, int y) { return covers(cover, x, y) ? coverColour : kVgaPalette[frame.pixel(x, y)]; });
}

void smoothRows(const std::vector<std::uint32_t>& frame, int frameWidth, RowSpan rows, const Placement& place,
                const PixelTarget& target, const PixelLayout& layout, const PixelRect& cover,
                std::uint32_t coverColour) {
    const int frameHeight = frameWidth > 0 ? static_cast<int>(frame.size()) / frameWidth : 0;
    smoothRowsOf(frameWidth, frameHeight, rows, place, target, layout, [&](int x, int y) {
        return covers(cover, x, y) ? coverColour : frame[static_cast<std::size_t>(y) * frameWidth + x];
    });
}

}  // namespace tembrix
