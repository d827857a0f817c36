// The graphics screen operations of the console: viewport, world window and
// the drawing of lines, boxes, points, circles and text cells into the
// framebuffer. Drawing is clipped to the viewport: a line walks only the
// steps that fall inside it, a filled box is cut to it, a pixel is tested.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

[[noreturn]] void illegalCall() { throw RunError(kIllegalFunctionCall); }

// Pixel positions farther out than this are cut off in floating point before
// they become integers; the screen lies well inside.
constexpr double kPixelLimit = 1 << 20;

int roundPixel(double p) {
    if (!std::isfinite(p)) illegalCall();
    return static_cast<int>(std::nearbyint(std::clamp(p, -kPixelLimit, kPixelLimit)));
}

// v on an axis whose world range w1..w2 lies on the pixels p1..p2.
double axisPixel(double v, double w1, double w2, int p1, int p2) { return p1 + (v - w1) * (p2 - p1) / (w2 - w1); }

// Unrounded pixel x of world x; without a world window, world is pixels from the viewport corner.
double worldToPixelX(double x, bool worldSet, int v1, int v2, double w1, double w2) {
    return worldSet ? axisPixel(x, w1, w2, v1, v2) : v1 + x;
}

// Unrounded pixel y of world y: the smaller y at the bottom, or at the top in the downward form.
double worldToPixelY(double y, bool worldSet, bool downward, int v1, int v2, double w1, double w2) {
    if (!worldSet) return v1 + y;
    return downward ? axisPixel(y, w1, w2, v1, v2) : axisPixel(y, w1, w2, v2, v1);
}

// Cuts the segment to the square of kPixelLimit (Liang-Barsky); false when
// nothing is left. t0 tells how far along the old segment the new start lies.
bool cutToLimit(double& x1, double& y1, double& x2, double& y2, double& t0) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double lo = 0;
    double hi = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        return lo <= hi;
    };
    if (!edge(-dx, x1 + kPixelLimit) || !edge(dx, kPixelLimit - x1) || !edge(-dy, y1 + kPixelLimit) ||
        !edge(dy, kPixelLimit - y1))
        return false;
    const double ox = x1;
    const double oy = y1;
    x1 = ox + lo * dx;
    y1 = oy + lo * dy;
    x2 = ox + hi * dx;
    y2 = oy + hi * dy;
    t0 = lo;
    return true;
}

// The pattern as seen from n pixels further along the line.
std::uint16_t advancePattern(std::uint16_t pattern, std::int64_t n) {
    const int k = static_cast<int>(n & 15);
    return k == 0 ? pattern : static_cast<std::uint16_t>((pattern << k) | (pattern >> (16 - k)));
}

bool patternBit(std::uint16_t pattern, std::int64_t i) { return (pattern >> (15 - (i & 15))) & 1; }

}  // namespace

void Console::checkGraphics() const {
    if (screen_.mode != 12) illegalCall();
}

int Console::resolveColour(int colour) const {
    if (colour == -1) return fg_;
    if (colour < 0 || colour > 15) illegalCall();
    return colour;
}

void Console::setViewport(int x1, int y1, int x2, int y2) {
    checkGraphics();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 < 0 || y1 < 0 || x2 >= kGraphicsWidth || y2 >= kGraphicsHeight) illegalCall();
    vx1_ = x1;
    vy1_ = y1;
    vx2_ = x2;
    vy2_ = y2;
}

void Console::resetViewport() {
    checkGraphics();
    vx1_ = 0;
    vy1_ = 0;
    vx2_ = kGraphicsWidth - 1;
    vy2_ = kGraphicsHeight - 1;
}

void Console::setWorldWindow(double x1, double y1, double x2, double y2, bool downward) {
    checkGraphics();
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) illegalCall();
    if (x1 == x2 || y1 == y2) illegalCall();  // an empty window has no scale
    wx1_ = std::min(x1, x2);
    wx2_ = std::max(x1, x2);
    wy1_ = std::min(y1, y2);
    wy2_ = std::max(y1, y2);
    worldDownward_ = downward;
    worldSet_ = true;
}

int Console::pixelX(double x) const { return roundPixel(worldToPixelX(x, worldSet_, vx1_, vx2_, wx1_, wx2_)); }

int Console::pixelY(double y) const {
    return roundPixel(worldToPixelY(y, worldSet_, worldDownward_, vy1_, vy2_, wy1_, wy2_));
}

void Console::setPixel(int x, int y, int colour) {
    if (x < vx1_ || x > vx2_ || y < vy1_ || y > vy2_) return;
    screen_.pixels[static_cast<std::size_t>(y) * kGraphicsWidth + x] = static_cast<std::uint8_t>(colour);
}

// Bresenham from (x1,y1) to (x2,y2), pixel i of the line set when bit i of the
// repeated pattern is 1. Only the steps whose major coordinate lies in the
// viewport are walked, so a long line costs no more than a short one.
void Console::drawPixelLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
    const auto c = static_cast<std::uint8_t>(colour);
    if (pattern == 0xFFFF && (x1 == x2 || y1 == y2)) {  // solid horizontal or vertical line
        const int left = std::max(std::min(x1, x2), vx1_);
        const int right = std::min(std::max(x1, x2), vx2_);
        const int top = std::max(std::min(y1, y2), vy1_);
        const int bottom = std::min(std::max(y1, y2), vy2_);
        if (left > right) return;
        for (int y = top; y <= bottom; ++y)
            std::fill_n(screen_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * kGraphicsWidth + left,
                        right - left + 1, c);
        return;
    }
    const bool xMajor = std::abs(std::int64_t{x2} - x1) >= std::abs(std::int64_t{y2} - y1);
    const std::int64_t a1 = xMajor ? x1 : y1;  // major axis start
    const std::int64_t b1 = xMajor ? y1 : x1;  // minor axis start
    const std::int64_t da = (xMajor ? x2 : y2) - a1;
    const std::int64_t db = (xMajor ? y2 : x2) - b1;
    const std::int64_t sa = da < 0 ? -1 : 1;
    const std::int64_t sb = db < 0 ? -1 : 1;
    const std::int64_t n = std::abs(da);
    const std::int64_t m = std::abs(db);
    const std::int64_t lowA = xMajor ? vx1_ : vy1_;
    const std::int64_t highA = xMajor ? vx2_ : vy2_;
    // Steps i with a1 + sa * i inside lowA..highA.
    std::int64_t first = sa > 0 ? lowA - a1 : a1 - highA;
    std::int64_t last = sa > 0 ? highA - a1 : a1 - lowA;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, n);
    if (first > last) return;
    // Minor offset at step i is round(i * m / n), kept as a Bresenham error term.
    const std::int64_t twoN = 2 * std::max<std::int64_t>(n, 1);
    std::int64_t numerator = 2 * first * m + std::max<std::int64_t>(n, 1);
    std::int64_t offset = numerator / twoN;
    std::int64_t error = numerator % twoN;
    for (std::int64_t i = first; i <= last; ++i) {
        if (patternBit(pattern, i)) {
            const std::int64_t a = a1 + sa * i;
            const std::int64_t b = b1 + sb * offset;
            if (xMajor)
                setPixel(static_cast<int>(a), static_cast<int>(b), c);
            else
                setPixel(static_cast<int>(b), static_cast<int>(a), c);
        }
        error += 2 * m;
        if (error >= twoN) {
            error -= twoN;
            ++offset;
        }
    }
}

void Console::lineWithPattern(double x1, double y1, double x2, double y2, int colour, std::uint16_t pattern) {
    double px1 = worldToPixelX(x1, worldSet_, vx1_, vx2_, wx1_, wx2_);
    double py1 = worldToPixelY(y1, worldSet_, worldDownward_, vy1_, vy2_, wy1_, wy2_);
    double px2 = worldToPixelX(x2, worldSet_, vx1_, vx2_, wx1_, wx2_);
    double py2 = worldToPixelY(y2, worldSet_, worldDownward_, vy1_, vy2_, wy1_, wy2_);
    if (!std::isfinite(px1) || !std::isfinite(py1) || !std::isfinite(px2) || !std::isfinite(py2)) illegalCall();
    if (std::max({std::abs(px1), std::abs(py1), std::abs(px2), std::abs(py2)}) > kPixelLimit) {
        const double steps = std::max(std::abs(px2 - px1), std::abs(py2 - py1));
        double t0 = 0;
        if (!cutToLimit(px1, py1, px2, py2, t0)) return;
        // Keep the dashes where they fall on the uncut line.
        pattern = advancePattern(pattern, static_cast<std::int64_t>(std::nearbyint(std::fmod(t0 * steps, 16.0))));
    }
    drawPixelLine(roundPixel(px1), roundPixel(py1), roundPixel(px2), roundPixel(py2), colour, pattern);
}

void Console::drawLine(double x1, double y1, double x2, double y2, int colour, std::uint16_t pattern) {
    checkGraphics();
    lineWithPattern(x1, y1, x2, y2, resolveColour(colour), pattern);
    lastX_ = x2;
    lastY_ = y2;
    touch();
}

void Console::drawLineTo(double x, double y, int colour) {
    checkGraphics();
    lineWithPattern(lastX_, lastY_, x, y, resolveColour(colour), 0xFFFF);
    lastX_ = x;
    lastY_ = y;
    touch();
}

void Console::drawBox(double x1, double y1, double x2, double y2, int colour, std::uint16_t pattern) {
    checkGraphics();
    const int c = resolveColour(colour);
    lineWithPattern(x1, y1, x2, y1, c, pattern);
    lineWithPattern(x2, y1, x2, y2, c, pattern);
    lineWithPattern(x2, y2, x1, y2, c, pattern);
    lineWithPattern(x1, y2, x1, y1, c, pattern);
    lastX_ = x2;
    lastY_ = y2;
    touch();
}

void Console::fillBox(double x1, double y1, double x2, double y2, int colour) {
    checkGraphics();
    const int c = resolveColour(colour);
    const int ax = pixelX(x1);
    const int bx = pixelX(x2);
    const int ay = pixelY(y1);
    const int by = pixelY(y2);
    const int left = std::max(std::min(ax, bx), vx1_);
    const int right = std::min(std::max(ax, bx), vx2_);
    const int top = std::max(std::min(ay, by), vy1_);
    const int bottom = std::min(std::max(ay, by), vy2_);
    for (int y = top; left <= right && y <= bottom; ++y)
        std::fill_n(screen_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * kGraphicsWidth + left, right - left + 1,
                    static_cast<std::uint8_t>(c));
    lastX_ = x2;
    lastY_ = y2;
    touch();
}

void Console::fillConvexPolygon(std::span<const WorldPoint> points, int colour) {
    checkGraphics();
    if (points.empty()) return;
    const int c = resolveColour(colour);
    std::vector<WorldPoint> px;
    px.reserve(points.size());
    double low = kPixelLimit, high = -kPixelLimit;
    for (const WorldPoint& p : points) {
        const WorldPoint q{worldToPixelX(p.x, worldSet_, vx1_, vx2_, wx1_, wx2_),
                           worldToPixelY(p.y, worldSet_, worldDownward_, vy1_, vy2_, wy1_, wy2_)};
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) illegalCall();
        low = std::min(low, q.y);
        high = std::max(high, q.y);
        px.push_back(q);
    }
    const int top = std::max(roundPixel(low), vy1_);
    const int bottom = std::min(roundPixel(high), vy2_);
    for (int y = top; y <= bottom; ++y) {
        // The polygon's extent across the pixel row's band.
        const double b1 = std::max(y - 0.5, low), b2 = std::min(y + 0.5, high);
        double left = kPixelLimit, right = -kPixelLimit;
        const auto take = [&](double x) {
            left = std::min(left, x);
            right = std::max(right, x);
        };
        for (std::size_t i = 0; i < px.size(); ++i) {
            const WorldPoint& a = px[i];
            const WorldPoint& b = px[(i + 1) % px.size()];
            if (a.y >= b1 && a.y <= b2) take(a.x);
            for (const double edge : {b1, b2})
                if ((a.y - edge) * (b.y - edge) < 0) take(a.x + (edge - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        if (left > right) continue;
        const int l = std::max(roundPixel(left), vx1_);
        const int r = std::min(roundPixel(right), vx2_);
        if (l <= r)
            std::fill_n(screen_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * kGraphicsWidth + l, r - l + 1,
                        static_cast<std::uint8_t>(c));
    }
    touch();
}

void Console::plotPoint(double x, double y) {
    checkGraphics();
    setPixel(pixelX(x), pixelY(y), fg_);
    lastX_ = x;
    lastY_ = y;
    touch();
}

// Midpoint circle, eight octants at a time.
void Console::drawCircle(double x, double y, double radius, int colour) {
    checkGraphics();
    const int c = resolveColour(colour);
    const double scale = worldSet_ ? (vx2_ - vx1_) / (wx2_ - wx1_) : 1.0;
    if (!std::isfinite(radius) || radius < 0) illegalCall();
    const std::int64_t cx = pixelX(x);
    const std::int64_t cy = pixelY(y);
    const std::int64_t r = roundPixel(radius * scale);
    lastX_ = x;
    lastY_ = y;
    touch();
    // Nothing to draw when the circle misses the viewport or encloses it.
    if (cx + r < vx1_ || cx - r > vx2_ || cy + r < vy1_ || cy - r > vy2_) return;
    const auto inside = [&](std::int64_t px, std::int64_t py) {
        const std::int64_t dx = px - cx;
        const std::int64_t dy = py - cy;
        return dx * dx + dy * dy < (r - 1) * (r - 1);
    };
    if (r > 1 && inside(vx1_, vy1_) && inside(vx2_, vy1_) && inside(vx1_, vy2_) && inside(vx2_, vy2_)) return;
    const auto plot = [&](std::int64_t dx, std::int64_t dy) {
        const std::int64_t px = cx + dx;
        const std::int64_t py = cy + dy;
        if (px >= vx1_ && px <= vx2_ && py >= vy1_ && py <= vy2_)
            setPixel(static_cast<int>(px), static_cast<int>(py), c);
    };
    std::int64_t dx = 0;
    std::int64_t dy = r;
    std::int64_t d = 1 - r;
    while (dx <= dy) {
        plot(dx, dy);
        plot(-dx, dy);
        plot(dx, -dy);
        plot(-dx, -dy);
        plot(dy, dx);
        plot(-dy, dx);
        plot(dy, -dx);
        plot(-dy, -dx);
        ++dx;
        if (d < 0) {
            d += 2 * dx + 1;
        } else {
            --dy;
            d += 2 * (dx - dy) + 1;
        }
    }
}

// Text cells are not clipped by the viewport: the text grid covers the whole screen.
void Console::drawGlyph(int row, int col, const Cell& c) {
    const auto& glyph = font_.glyphs[c.ch];
    const int left = (col - 1) * kCellWidth;
    const int top = (row - 1) * kCellHeight;
    for (int r = 0; r < kCellHeight; ++r) {
        std::uint8_t* out = screen_.pixels.data() + static_cast<std::size_t>(top + r) * kGraphicsWidth + left;
        for (int b = 0; b < kCellWidth; ++b) out[b] = (glyph[r] >> (7 - b)) & 1 ? c.fg : c.bg;
    }
    touch();
}

}  // namespace tembrix
