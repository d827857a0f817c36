#include "platform/terminal/symbol_canvas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "textio/cp437.h"

namespace tembrix {

namespace {

// The cumulative charts draw their cross hair in colour 5 from near the bottom
// of the data area to near its top; nothing else draws so long a thin line in it.
constexpr std::uint8_t kCrossHairColour = 5;
constexpr int kCrossHairMinLength = 10 * kCellHeight;

std::uint8_t pixelAt(const std::uint8_t* frame, int x, int y) {
    if (x < 0 || y < 0 || x >= kGraphicsWidth || y >= kGraphicsHeight) return 0xFF;
    return frame[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)];
}

// A pixel of a one-pixel line: its colour stops on both sides across it, and
// either the same colour lies on both sides, as where a line is drawn through
// an area, or it is a step of a slanting line, going on at a corner. A
// one-pixel strip left of an area between two others (the map's rows
// overlap) has neither.
bool thinPixel(const std::uint8_t* frame, int x, int y, std::uint8_t c) {
    const std::uint8_t left = pixelAt(frame, x - 1, y), right = pixelAt(frame, x + 1, y);
    const std::uint8_t up = pixelAt(frame, x, y - 1), down = pixelAt(frame, x, y + 1);
    const bool across = left != c && right != c, along = up != c && down != c;
    if ((across && left == right) || (along && up == down)) return true;
    if (!across && !along) return false;
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            if (pixelAt(frame, x + dx, y + dy) == c && pixelAt(frame, x + dx, y) != c && pixelAt(frame, x, y + dy) != c)
                return true;
    return false;
}

// Where lines meet (a corner, a tick on an axis) the pixel is not thin itself
// but joins thin pixels on two or more sides.
bool junction(const std::uint8_t* frame, int x, int y, std::uint8_t c) {
    int arms = 0;
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        if (pixelAt(frame, x + dx, y + dy) == c && thinPixel(frame, x + dx, y + dy, c)) ++arms;
    return arms >= 2;
}

// A cell's 8 x 16 pixels as a bit set, bit y * 8 + x.
struct Mask {
    std::uint64_t top = 0;     // rows 0-7
    std::uint64_t bottom = 0;  // rows 8-15
    void set(int x, int y) { (y < 8 ? top : bottom) |= std::uint64_t{1} << ((y & 7) * 8 + x); }
    int count() const { return std::popcount(top) + std::popcount(bottom); }
    Mask operator&(const Mask& o) const { return {top & o.top, bottom & o.bottom}; }
};

Mask rectMask(int x0, int x1, int y0, int y1) {  // inclusive bounds
    Mask m;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m.set(x, y);
    return m;
}

struct Symbol {
    char32_t ch;
    Mask mask;         // the pixels drawn in the foreground
    char32_t inverse;  // the symbol whose foreground is this one's background, or 0
};

// The block symbols of a cell of w x h pixels (at most 8 x 16): halves and
// quadrants split it in the middle, eighths take n/8 of it, at least one pixel.
std::vector<Symbol> blockSymbolsOf(int w, int h) {
    const int hw = w / 2, hh = h / 2;
    auto rows = [h](int n) { return std::max(1, (n * h + 4) / 8); };
    auto cols = [w](int n) { return std::max(1, (n * w + 4) / 8); };
    const Mask ul = rectMask(0, hw - 1, 0, hh - 1), ur = rectMask(hw, w - 1, 0, hh - 1),
               ll = rectMask(0, hw - 1, hh, h - 1), lr = rectMask(hw, w - 1, hh, h - 1);
    auto join = [](std::initializer_list<Mask> parts) {
        Mask m;
        for (const Mask& p : parts) m = {m.top | p.top, m.bottom | p.bottom};
        return m;
    };
    return std::vector<Symbol>{
        {U'\u2588', rectMask(0, w - 1, 0, h - 1), 0},  // full block
        {U'\u2580', rectMask(0, w - 1, 0, hh - 1), U'\u2584'},
        {U'\u2584', rectMask(0, w - 1, hh, h - 1), U'\u2580'},
        {U'\u258C', rectMask(0, hw - 1, 0, h - 1), U'\u2590'},
        {U'\u2590', rectMask(hw, w - 1, 0, h - 1), U'\u258C'},
        {U'\u2594', rectMask(0, w - 1, 0, rows(1) - 1), 0},
        {U'\u2581', rectMask(0, w - 1, h - rows(1), h - 1), 0},
        {U'\u2582', rectMask(0, w - 1, h - rows(2), h - 1), 0},
        {U'\u2583', rectMask(0, w - 1, h - rows(3), h - 1), 0},
        {U'\u2585', rectMask(0, w - 1, h - rows(5), h - 1), 0},
        {U'\u2586', rectMask(0, w - 1, h - rows(6), h - 1), 0},
        {U'\u2587', rectMask(0, w - 1, h - rows(7), h - 1), 0},
        {U'\u258F', rectMask(0, cols(1) - 1, 0, h - 1), 0},
        {U'\u258E', rectMask(0, cols(2) - 1, 0, h - 1), 0},
        {U'\u258D', rectMask(0, cols(3) - 1, 0, h - 1), 0},
        {U'\u258B', rectMask(0, cols(5) - 1, 0, h - 1), 0},
        {U'\u258A', rectMask(0, cols(6) - 1, 0, h - 1), 0},
        {U'\u2589', rectMask(0, cols(7) - 1, 0, h - 1), 0},
        {U'\u2595', rectMask(w - cols(1), w - 1, 0, h - 1), 0},
        {U'\u2598', ul, U'\u259F'},
        {U'\u259D', ur, U'\u2599'},
        {U'\u2596', ll, U'\u259C'},
        {U'\u2597', lr, U'\u259B'},
        {U'\u259A', join({ul, lr}), U'\u259E'},
        {U'\u259E', join({ur, ll}), U'\u259A'},
        {U'\u2599', join({ul, ll, lr}), U'\u259D'},
        {U'\u259B', join({ul, ur, ll}), U'\u2597'},
        {U'\u259C', join({ul, ur, lr}), U'\u2596'},
        {U'\u259F', join({ur, ll, lr}), U'\u2598'},
    };
}

const std::vector<Symbol>& blockSymbols(int w, int h) {
    static const auto tables = [] {
        std::array<std::vector<Symbol>, (kCellWidth + 1) * (kCellHeight + 1)> all;
        for (int cw = 1; cw <= kCellWidth; ++cw)
            for (int ch = 1; ch <= kCellHeight; ++ch)
                all[static_cast<std::size_t>(cw * (kCellHeight + 1) + ch)] = blockSymbolsOf(cw, ch);
        return all;
    }();
    return tables[static_cast<std::size_t>(w * (kCellHeight + 1) + h)];
}

int colourDistance(int a, int b) {
    const std::uint32_t p = kVgaPalette[static_cast<std::size_t>(a)], q = kVgaPalette[static_cast<std::size_t>(b)];
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

const std::array<std::array<int, 16>, 16>& distances() {
    static const auto table = [] {
        std::array<std::array<int, 16>, 16> t{};
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                t[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = colourDistance(a, b);
        return t;
    }();
    return table;
}

// The block symbol and the two colours that show the cell's pixels (one
// Mask per colour) with the least colour error.
SymbolCell fitBlock(const std::array<Mask, 16>& colours, bool brightBackgrounds, int w, int h) {
    int present[16], n = 0, total[16] = {};
    for (int c = 0; c < 16; ++c)
        if ((total[c] = colours[static_cast<std::size_t>(c)].count()) > 0) present[n++] = c;
    const auto& d = distances();
    long long best = -1;
    SymbolCell result;
    const Symbol* chosen = nullptr;
    for (const Symbol& symbol : blockSymbols(w, h)) {
        int inside[16] = {};
        for (int i = 0; i < n; ++i)
            inside[present[i]] = (colours[static_cast<std::size_t>(present[i])] & symbol.mask).count();
        long long fgCost = -1, bgCost = -1;
        int fg = 0, bg = 0;
        for (int i = 0; i < n; ++i) {
            const int candidate = present[i];
            long long in = 0, out = 0;
            for (int j = 0; j < n; ++j) {
                const int c = present[j];
                const int dist = d[static_cast<std::size_t>(c)][static_cast<std::size_t>(candidate)];
                in += static_cast<long long>(inside[c]) * dist;
                out += static_cast<long long>(total[c] - inside[c]) * dist;
            }
            if (fgCost < 0 || in < fgCost) fgCost = in, fg = candidate;
            if (bgCost < 0 || out < bgCost) bgCost = out, bg = candidate;
        }
        if (best < 0 || fgCost + bgCost < best) {
            best = fgCost + bgCost;
            result = SymbolCell{symbol.ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
            chosen = &symbol;
        }
    }
    if (!brightBackgrounds && result.bg >= 8 && result.fg < 8 && chosen && chosen->inverse)
        result = SymbolCell{chosen->inverse, result.bg, result.fg};
    if (result.fg == result.bg) result.ch = U' ';
    return result;
}

// A line along the top or bottom eighth of a cell h pixels high is drawn at that edge.
char32_t horizontalLine(double meanY, int h) {
    if (meanY < h / 8.0) return U'\u2594';
    if (meanY >= h - h / 8.0) return U'\u2581';
    return U'\u2500';
}

char32_t verticalLine(double meanX, int w) {
    if (meanX < w / 8.0) return U'\u258F';
    if (meanX >= w - w / 8.0) return U'\u2595';
    return U'\u2502';
}

// Box-drawing character with arms up, down, left and right.
char32_t boxCharacter(bool up, bool down, bool left, bool right) {
    static constexpr char32_t kByArms[16] = {
        0,         U'\u2576', U'\u2574', U'\u2500',  // -, R, L, LR
        U'\u2577', U'\u250C', U'\u2510', U'\u252C',  // D, DR, DL, DLR
        U'\u2575', U'\u2514', U'\u2518', U'\u2534',  // U, UR, UL, ULR
        U'\u2502', U'\u251C', U'\u2524', U'\u253C',  // UD, UDR, UDL, UDLR
    };
    return kByArms[(up ? 8 : 0) | (down ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0)];
}

// Runs of neighbouring indices whose count reaches the threshold.
struct Groups {
    int count = 0;
    int first = 0, last = 0;  // of the first group
};
template <std::size_t N>
Groups groupsOf(const std::array<int, N>& counts, int threshold) {
    Groups g;
    bool inGroup = false;
    for (int i = 0; i < static_cast<int>(N); ++i) {
        const bool hit = counts[static_cast<std::size_t>(i)] >= threshold;
        if (hit && !inGroup) {
            if (++g.count == 1) g.first = i;
        }
        if (hit && g.count == 1) g.last = i;
        inGroup = hit;
    }
    return g;
}

// The line character for the thin pixels `line` of one colour in a cell, or 0
// when they are too few or too tangled to read as one line.
// Where the line's colour goes on past the cell's edges: per pixel row at the
// left and right edge, per pixel column at the top and bottom edge.
struct Continues {
    std::array<bool, kCellHeight> left{}, right{};
    std::array<bool, kCellWidth> up{}, down{};
};

template <std::size_t N>
bool anyIn(const std::array<bool, N>& flags, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (flags[static_cast<std::size_t>(i)]) return true;
    return false;
}

// The line character for the thin pixels `line` of one colour in a cell of
// w x h pixels, or 0 when they are too few or too tangled to read as one line.
char32_t lineCharacter(const std::array<std::array<bool, kCellWidth>, kCellHeight>& line, const Continues& beyond,
                       int w, int h) {
    std::array<int, kCellHeight> perRow{};
    std::array<int, kCellWidth> perCol{};
    int n = 0;
    double sx = 0, sy = 0;
    int minX = kCellWidth, maxX = -1, minY = kCellHeight, maxY = -1;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                ++perRow[static_cast<std::size_t>(y)];
                ++perCol[static_cast<std::size_t>(x)];
                ++n;
                sx += x;
                sy += y;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (n < 3) return 0;
    // A row of 3 of 8 pixels, a column of 6 of 16, in proportion in a smaller cell.
    const Groups rows = groupsOf(perRow, std::max(1, (3 * w + 4) / 8)),
                 cols = groupsOf(perCol, std::max(1, (6 * h + 8) / 16));
    // Two lines across the cell (a small box of the legend): a double line.
    if (rows.count > 1 && cols.count == 0) return U'\u2550';
    if (rows.count > 1 && cols.count == 1) return (cols.first + cols.last) / 2.0 < w / 2.0 ? U'\u255E' : U'\u2561';
    if (rows.count > 1 || cols.count > 1) return 0;
    if (rows.count == 1 && cols.count == 1) {
        auto armPixels = [&](bool horizontal, bool before) {
            int count = 0;
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < kCellWidth; ++x) {
                    if (!line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) continue;
                    if (horizontal && (y < rows.first || y > rows.last)) continue;
                    if (!horizontal && (x < cols.first || x > cols.last)) continue;
                    if (horizontal ? (before ? x < cols.first : x > cols.last)
                                   : (before ? y < rows.first : y > rows.last))
                        ++count;
                }
            return count >= 2;
        };
        // An arm that reaches the cell's edge goes on in the next cell.
        const bool up = armPixels(false, true) || anyIn(beyond.up, cols.first, cols.last);
        const bool down = armPixels(false, false) || anyIn(beyond.down, cols.first, cols.last);
        const bool left = armPixels(true, true) || anyIn(beyond.left, rows.first, rows.last);
        const bool right = armPixels(true, false) || anyIn(beyond.right, rows.first, rows.last);
        if ((up || down) && (left || right)) return boxCharacter(up, down, left, right);
    }
    const double mx = sx / n, my = sy / n;
    if (rows.count == 1 && cols.count == 0) return horizontalLine((rows.first + rows.last) / 2.0, h);
    if (cols.count == 1 && rows.count == 0) {
        // A tick that ends inside the cell: the half line on its side.
        if (minY >= h / 2 - 1 && !anyIn(beyond.up, 0, w - 1)) return U'\u2577';
        if (maxY <= h / 2 && !anyIn(beyond.down, 0, w - 1)) return U'\u2575';
        return verticalLine((cols.first + cols.last) / 2.0, w);
    }
    if (maxX - minX < 2 && maxY - minY < 3) return 0;
    // The line's direction in cell units, where a cell is as wide as it is high.
    double uu = 0, vv = 0, uv = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                const double u = (x - mx) / w, v = (y - my) / h;
                uu += u * u, vv += v * v, uv += u * v;
            }
    const double angle = 0.5 * std::atan2(2 * uv, uu - vv) * 180 / 3.14159265358979;
    if (std::abs(angle) < 22.5) return horizontalLine(my, h);
    if (std::abs(angle) > 67.5) return verticalLine(mx, w);
    return angle > 0 ? U'\u2572' : U'\u2571';
}

// The line character for a cell that a line only clips (too few of its
// pixels to tell its direction), from the line's thin pixels in the cell and
// the cells around it; 0 when they are too few there as well.
char32_t lineAcrossCorner(const std::uint8_t* frame, PixelBox box, std::uint8_t colour) {
    const int x0 = box.x0, y0 = box.y0, w = box.width, h = box.height;
    double sx = 0, sy = 0, inX = 0, inY = 0;
    int n = 0, inside = 0;
    std::vector<std::pair<int, int>> points;
    for (int y = y0 - h; y < y0 + 2 * h; ++y)
        for (int x = x0 - w; x < x0 + 2 * w; ++x) {
            if (pixelAt(frame, x, y) != colour || !thinPixel(frame, x, y, colour)) continue;
            points.emplace_back(x, y);
            sx += x, sy += y, ++n;
            if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) inX += x - x0, inY += y - y0, ++inside;
        }
    if (n < 4 || inside == 0) return 0;
    const double mx = sx / n, my = sy / n;
    double uu = 0, vv = 0, uv = 0;
    for (const auto& [x, y] : points) {
        const double u = (x - mx) / w, v = (y - my) / h;
        uu += u * u, vv += v * v, uv += u * v;
    }
    const double angle = 0.5 * std::atan2(2 * uv, uu - vv) * 180 / 3.14159265358979;
    if (std::abs(angle) < 22.5) return horizontalLine(inY / inside, h);
    if (std::abs(angle) > 67.5) return verticalLine(inX / inside, w);
    return angle > 0 ? U'\u2572' : U'\u2571';
}

// Two lines of one colour side by side (a curve along an axis) are no thin
// line, yet still a line: the pixels of one colour other than black, all but
// two of them in two neighbouring rows (or columns) across most of the cell.
// A blank when there is no such band.
SymbolCell narrowBand(const std::array<std::array<std::uint8_t, kCellWidth>, kCellHeight>& pixels, int w, int h) {
    int colour = -1, total = 0;
    std::array<int, kCellHeight> perRow{};
    std::array<int, kCellWidth> perCol{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c == 0) continue;
            if (colour >= 0 && c != colour) return {};
            colour = c;
            ++total, ++perRow[static_cast<std::size_t>(y)], ++perCol[static_cast<std::size_t>(x)];
        }
    if (colour < 0) return {};
    const auto c = static_cast<std::uint8_t>(colour);
    for (int y = 0; y + 1 < h; ++y) {
        const int band = perRow[static_cast<std::size_t>(y)] + perRow[static_cast<std::size_t>(y + 1)];
        if (band >= w && total - band <= 2 &&
            std::max(perRow[static_cast<std::size_t>(y)], perRow[static_cast<std::size_t>(y + 1)]) >= w - w / 4)
            return {horizontalLine(y + 0.5, h), c, 0};
    }
    for (int x = 0; x + 1 < w; ++x) {
        const int band = perCol[static_cast<std::size_t>(x)] + perCol[static_cast<std::size_t>(x + 1)];
        if (band >= h && total - band <= 2 &&
            std::max(perCol[static_cast<std::size_t>(x)], perCol[static_cast<std::size_t>(x + 1)]) >= h - h / 4)
            return {verticalLine(x + 0.5, w), c, 0};
    }
    return {};
}

// The colour of a line along pixel row y of the cell (x0 ... x0 + 7), -1 if none.
int lineAlongRow(const std::uint8_t* frame, int x0, int y, std::uint8_t background, int beyond) {
    int colour = -1, count = 0;
    for (int x = x0; x < x0 + kCellWidth; ++x) {
        const std::uint8_t c = pixelAt(frame, x, y);
        if (c == background || c == 0 || pixelAt(frame, x, beyond) == c) continue;
        if (colour < 0) colour = c;
        if (c == colour) ++count;
    }
    return count >= 6 ? colour : -1;
}

}  // namespace

bool cellShowsText(const PcScreen& screen, const Font& font, int row, int col, Cell& shown) {
    const std::uint8_t* origin = screen.pixels.data() +
                                 static_cast<std::size_t>((row - 1) * kCellHeight) * kGraphicsWidth +
                                 (col - 1) * kCellWidth;
    const std::uint8_t first = origin[0];
    bool uniform = true;
    for (int y = 0; y < kCellHeight && uniform; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (origin[y * kGraphicsWidth + x] != first) {
                uniform = false;
                break;
            }
    if (uniform) {
        shown = Cell{' ', first, first, false};
        return true;
    }
    const Cell& cell = screen.shadowCell(row, col);
    if (cell.fg == cell.bg) return false;
    // The glyph must be whole; a line drawn across its background (an axis
    // under a tick label) is given up for the text, a bigger picture is not.
    const auto& glyph = font.glyphs[cell.ch];
    int glyphPixels = 0, background = 0, other = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t pixel = origin[y * kGraphicsWidth + x];
            if (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) {
                if (pixel != cell.fg) return false;
                ++glyphPixels;
            } else if (pixel == cell.bg) {
                ++background;
            } else {
                ++other;
            }
        }
    if (glyphPixels == 0 || other > background) return false;
    shown = Cell{cell.ch, cell.fg, cell.bg, false};
    return true;
}

SymbolCanvas::SymbolCanvas(bool brightBackgrounds) : brightBackgrounds_(brightBackgrounds) { useGrid({}); }

void SymbolCanvas::useGrid(SymbolGrid grid) {
    if (grid == grid_ && !cells_.empty()) return;
    grid_ = grid;
    const auto cells = static_cast<std::size_t>(grid.cells());
    cells_.assign(cells, SymbolCell{});
    converted_.assign(cells, Converted{});
    changed_.assign(cells, true);
    crossHair_.assign(cells, false);
    lastCrossHair_.assign(cells, false);
    textHere_.assign(cells, false);
    columnOfX_.resize(kGraphicsWidth);
    rowOfY_.resize(kGraphicsHeight);
    for (int x = 0; x < kGraphicsWidth; ++x) columnOfX_[static_cast<std::size_t>(x)] = gridColumnOf(grid, x);
    for (int y = 0; y < kGraphicsHeight; ++y) rowOfY_[static_cast<std::size_t>(y)] = gridRowOf(grid, y);
    haveLast_ = false;
}

// Marks the cells whose pixels, or the pixels around them, differ.
void SymbolCanvas::markChanged(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& before) {
    std::fill(changed_.begin(), changed_.end(), !haveLast_);
    if (!haveLast_) return;
    for (int y = 0; y < kGraphicsHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kGraphicsWidth;
        if (std::equal(now.begin() + static_cast<std::ptrdiff_t>(row),
                       now.begin() + static_cast<std::ptrdiff_t>(row + kGraphicsWidth),
                       before.begin() + static_cast<std::ptrdiff_t>(row)))
            continue;
        const int top = rowOfY_[static_cast<std::size_t>(std::max(0, y - 1))];
        const int bottom = rowOfY_[static_cast<std::size_t>(std::min(kGraphicsHeight - 1, y + 1))];
        for (int x = 0; x < kGraphicsWidth; ++x) {
            if (now[row + static_cast<std::size_t>(x)] == before[row + static_cast<std::size_t>(x)]) continue;
            const int left = columnOfX_[static_cast<std::size_t>(std::max(0, x - 1))];
            const int right = columnOfX_[static_cast<std::size_t>(std::min(kGraphicsWidth - 1, x + 1))];
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c) changed_[static_cast<std::size_t>(r * grid_.cols + c)] = true;
        }
    }
}

void SymbolCanvas::findCrossHair(const PcScreen& screen) {
    std::fill(crossHair_.begin(), crossHair_.end(), false);
    const std::uint8_t* frame = screen.pixels.data();
    auto onLine = [&](int x, int y) {
        return pixelAt(frame, x, y) == kCrossHairColour && pixelAt(frame, x - 1, y) != kCrossHairColour &&
               pixelAt(frame, x + 1, y) != kCrossHairColour;
    };
    // A line as long as that crosses a row of probes every half its length.
    constexpr int kProbe = kCrossHairMinLength / 2;
    for (int x = 0; x < kGraphicsWidth; ++x) {
        bool found = false;
        for (int probe = 0; probe < kGraphicsHeight && !found; probe += kProbe) {
            if (!onLine(x, probe)) continue;
            int top = probe, bottom = probe;
            while (onLine(x, top - 1)) --top;
            while (onLine(x, bottom + 1)) ++bottom;
            found = bottom - top + 1 >= kCrossHairMinLength;
        }
        if (!found) continue;
        // All of its column, also the pieces between text written over it; a
        // cell it only grazes (the frame's row at its ends) keeps its own look.
        std::vector<int> perRow(static_cast<std::size_t>(grid_.rows));
        for (int y = 0; y < kGraphicsHeight; ++y)
            if (onLine(x, y)) ++perRow[static_cast<std::size_t>(rowOfY_[static_cast<std::size_t>(y)])];
        const int col = columnOfX_[static_cast<std::size_t>(x)];
        for (int row = 0; row < grid_.rows; ++row)
            if (perRow[static_cast<std::size_t>(row)] >= cellBox(grid_, row, col).height / 4)
                crossHair_[static_cast<std::size_t>(row * grid_.cols + col)] = true;
    }
}

SymbolCanvas::Converted SymbolCanvas::convertNative(const PcScreen& screen, const Font& font, int row, int col) const {
    Converted out;
    if (crossHair_[static_cast<std::size_t>((row - 1) * kTextCols + col - 1)]) {
        out.cell = kCrossHairCell;
        return out;
    }
    const int x0 = (col - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
    Cell shown;
    if (cellShowsText(screen, font, row, col, shown)) {
        out.cell = SymbolCell{cp437ToUnicode()[shown.ch], shown.fg, shown.bg};
        if (shown.fg == shown.bg) {
            out.cell.ch = U' ';
            return out;
        }
        const std::uint8_t* frame = screen.pixels.data();
        out.text = true;
        out.topLine = lineAlongRow(frame, x0, y0, shown.bg, y0 - 1);
        out.bottomLine = lineAlongRow(frame, x0, y0 + kCellHeight - 1, shown.bg, y0 + kCellHeight);
        return out;
    }
    out.cell = convertPicture(screen.pixels.data(), PixelBox{x0, y0, kCellWidth, kCellHeight});
    return out;
}

SymbolCell SymbolCanvas::convertPicture(const std::uint8_t* frame, PixelBox box) const {
    const int x0 = box.x0, y0 = box.y0, w = box.width, h = box.height;
    std::array<Mask, 16> colours{};
    std::array<int, 16> thinCount{};
    std::array<std::array<std::uint8_t, kCellWidth>, kCellHeight> pixels{};
    std::array<std::array<bool, kCellWidth>, kCellHeight> thin{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t c = pixelAt(frame, x0 + x, y0 + y) & 15;
            pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
            colours[c].set(x, y);
            // Black is the screen's background: its gaps are not lines.
            if (c != 0 && thinPixel(frame, x0 + x, y0 + y, c)) {
                thin[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
                ++thinCount[c];
            }
        }
    // Of colours as thin, the one with fewer pixels here: an area a line cuts
    // has a thin step or two at its edge too.
    int lineColour = 0;
    for (int c = 1; c < 16; ++c) {
        const int thin = thinCount[static_cast<std::size_t>(c)], best = thinCount[static_cast<std::size_t>(lineColour)];
        if (thin > best ||
            (thin == best && thin > 0 &&
             colours[static_cast<std::size_t>(c)].count() < colours[static_cast<std::size_t>(lineColour)].count()))
            lineColour = c;
    }
    if (thinCount[static_cast<std::size_t>(lineColour)] >= 3) {
        std::array<std::array<bool, kCellWidth>, kCellHeight> line{};
        std::array<int, 16> rest{};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const bool onLine =
                    c == lineColour && (thin[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ||
                                        junction(frame, x0 + x, y0 + y, lineColour));
                line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = onLine;
                if (!onLine) ++rest[c];
            }
        Continues beyond;
        auto goesOn = [&](int x, int y, int dx, int dy) {
            return pixelAt(frame, x, y) == lineColour && pixelAt(frame, x + dx, y + dy) == lineColour;
        };
        for (int y = 0; y < h; ++y) {
            beyond.left[static_cast<std::size_t>(y)] = goesOn(x0, y0 + y, -1, 0);
            beyond.right[static_cast<std::size_t>(y)] = goesOn(x0 + w - 1, y0 + y, 1, 0);
        }
        for (int x = 0; x < w; ++x) {
            beyond.up[static_cast<std::size_t>(x)] = goesOn(x0 + x, y0, 0, -1);
            beyond.down[static_cast<std::size_t>(x)] = goesOn(x0 + x, y0 + h - 1, 0, 1);
        }
        if (const char32_t ch = lineCharacter(line, beyond, w, h)) {
            int bg = -1;
            for (int c = 0; c < 16; ++c)
                if (c != lineColour && rest[static_cast<std::size_t>(c)] > 0 &&
                    (bg < 0 || rest[static_cast<std::size_t>(c)] > rest[static_cast<std::size_t>(bg)]))
                    bg = c;
            return SymbolCell{ch, static_cast<std::uint8_t>(lineColour), static_cast<std::uint8_t>(bg < 0 ? 0 : bg)};
        }
    }
    // A line that only clips this cell (or a marker on it) is still a line
    // here, or it would break into pieces.
    const int thinHere = thinCount[static_cast<std::size_t>(lineColour)];
    const int ofColour = colours[static_cast<std::size_t>(lineColour)].count();
    // A marker is a few pixels in any size of cell.
    if (thinHere > 0 && (thinHere * 2 >= ofColour || ofColour <= 12))
        if (const char32_t ch = lineAcrossCorner(frame, box, static_cast<std::uint8_t>(lineColour))) {
            int bg = 0, most = 0;
            for (int c = 0; c < 16; ++c)
                if (c != lineColour && colours[static_cast<std::size_t>(c)].count() > most)
                    most = colours[static_cast<std::size_t>(c)].count(), bg = c;
            return SymbolCell{ch, static_cast<std::uint8_t>(lineColour), static_cast<std::uint8_t>(bg)};
        }
    if (const SymbolCell band = narrowBand(pixels, w, h); band.ch != U' ') return band;
    return fitBlock(colours, brightBackgrounds_, w, h);
}

// A line along the edge of a text cell (the frame under the axis labels) is
// shown by the cell beside it, as a one-eighth block against that edge.
void SymbolCanvas::showLinesBesideText() {
    const int cells = grid_.cells();
    for (int i = 0; i < cells; ++i) cells_[static_cast<std::size_t>(i)] = converted_[static_cast<std::size_t>(i)].cell;
    for (int i = 0; i < cells; ++i) {
        const Converted& text = converted_[static_cast<std::size_t>(i)];
        if (!text.text) continue;
        const int above = i - kTextCols, below = i + kTextCols;
        auto free = [&](int j) {
            return !converted_[static_cast<std::size_t>(j)].text &&
                   cells_[static_cast<std::size_t>(j)] != kCrossHairCell;
        };
        if (text.topLine >= 0 && above >= 0 && free(above))
            cells_[static_cast<std::size_t>(above)] = SymbolCell{U'\u2581', static_cast<std::uint8_t>(text.topLine),
                                                                 converted_[static_cast<std::size_t>(above)].cell.bg};
        if (text.bottomLine >= 0 && below < cells && free(below))
            cells_[static_cast<std::size_t>(below)] = SymbolCell{U'\u2594', static_cast<std::uint8_t>(text.bottomLine),
                                                                 converted_[static_cast<std::size_t>(below)].cell.bg};
    }
}

void SymbolCanvas::renderNative(const PcScreen& screen, const Font& font) {
    markChanged(screen.pixels, lastPixels_);
    for (std::size_t i = 0; haveLast_ && i < changed_.size(); ++i)
        if (crossHair_[i] != lastCrossHair_[i] || screen.shadow[i] != lastShadow_[i]) changed_[i] = true;
    for (int row = 1; row <= kGraphicsRows; ++row)
        for (int col = 1; col <= kTextCols; ++col) {
            const std::size_t i = static_cast<std::size_t>((row - 1) * kTextCols + col - 1);
            if (!changed_[i]) continue;
            converted_[i] = convertNative(screen, font, row, col);
            ++convertedCount_;
        }
    showLinesBesideText();
}

// Which cells of the 80 x 30 text grid read as text, again for those whose
// pixels or shadow-grid character changed.
void SymbolCanvas::findText(const PcScreen& screen, const Font& font) {
    std::vector<bool> changed(static_cast<std::size_t>(kTextCols * kGraphicsRows), !haveLast_);
    for (std::size_t i = 0; haveLast_ && i < changed.size(); ++i) changed[i] = screen.shadow[i] != lastShadow_[i];
    for (int y = 0; haveLast_ && y < kGraphicsHeight; ++y) {
        const std::uint8_t* now = screen.pixels.data() + y * kGraphicsWidth;
        const std::uint8_t* before = lastPixels_.data() + y * kGraphicsWidth;
        if (std::equal(now, now + kGraphicsWidth, before)) continue;
        for (int x = 0; x < kGraphicsWidth; ++x)
            if (now[x] != before[x])
                changed[static_cast<std::size_t>(y / kCellHeight * kTextCols + x / kCellWidth)] = true;
    }
    for (int row = 0; row < kGraphicsRows; ++row)
        for (int col = 0; col < kTextCols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * kTextCols + col);
            if (!changed[i]) continue;
            FontCell& cell = fontCells_[i];
            if (!cellShowsText(screen, font, row + 1, col + 1, cell.shown))
                cell.kind = FontCell::Picture;
            else
                cell.kind = cell.shown.fg == cell.shown.bg ? FontCell::Blank : FontCell::Glyph;
        }
}

// The picture without the glyphs of its text, each glyph pixel in its
// cell's background, so that no piece of a letter is drawn as a symbol.
void SymbolCanvas::eraseGlyphs(const PcScreen& screen, const Font& font) {
    erased_ = screen.pixels;
    for (int row = 0; row < kGraphicsRows; ++row)
        for (int col = 0; col < kTextCols; ++col) {
            const FontCell& cell = fontCells_[static_cast<std::size_t>(row * kTextCols + col)];
            if (cell.kind != FontCell::Glyph) continue;
            const auto& glyph = font.glyphs[cell.shown.ch];
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < kCellWidth; ++x)
                    if (glyph[static_cast<std::size_t>(y)] & (0x80 >> x))
                        erased_[static_cast<std::size_t>((row * kCellHeight + y) * kGraphicsWidth + col * kCellWidth +
                                                         x)] = cell.shown.bg;
        }
}

// Runs of glyphs on each text row, a single blank in their background
// between two of them kept inside the run (the space between two words).
std::vector<TextRun> SymbolCanvas::findRuns() const {
    auto kind = [&](int row, int col) { return fontCells_[static_cast<std::size_t>(row * kTextCols + col)].kind; };
    auto background = [&](int row, int col) {
        return fontCells_[static_cast<std::size_t>(row * kTextCols + col)].shown.bg;
    };
    std::vector<TextRun> runs;
    for (int row = 0; row < kGraphicsRows; ++row)
        for (int col = 0; col < kTextCols; ++col) {
            if (kind(row, col) != FontCell::Glyph) continue;
            int last = col;
            for (;;) {
                if (last + 1 < kTextCols && kind(row, last + 1) == FontCell::Glyph) {
                    ++last;
                } else if (last + 2 < kTextCols && kind(row, last + 1) == FontCell::Blank &&
                           background(row, last + 1) == background(row, last) &&
                           kind(row, last + 2) == FontCell::Glyph) {
                    last += 2;
                } else {
                    break;
                }
            }
            runs.push_back(TextRun{row, col, last - col + 1});
            col = last;
        }
    return runs;
}

// A box drawn in text (the cumulative charts' read-out) holds together: its
// side's box-drawing characters continue from row to row.
bool SymbolCanvas::boxGlyph(int row, int col) const {
    const FontCell& cell = fontCells_[static_cast<std::size_t>(row * kTextCols + col)];
    return cell.kind == FontCell::Glyph && cell.shown.ch >= 0xB3 && cell.shown.ch <= 0xDA;
}

// Runs on rows one under the other that a box-drawing character continues
// become one block of rows, with every run inside it.
std::vector<TextRun> SymbolCanvas::joinBoxes(const std::vector<TextRun>& runs) const {
    std::vector<std::size_t> group(runs.size());
    for (std::size_t i = 0; i < group.size(); ++i) group[i] = i;
    auto root = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (std::size_t j = i + 1; j < runs.size() && runs[j].row <= runs[i].row + 1; ++j) {
            if (runs[j].row != runs[i].row + 1) continue;
            const int first = std::max(runs[i].col, runs[j].col);
            const int last = std::min(runs[i].col + runs[i].length, runs[j].col + runs[j].length) - 1;
            for (int col = first; col <= last; ++col)
                if (boxGlyph(runs[i].row, col) && boxGlyph(runs[j].row, col)) {
                    group[root(j)] = root(i);
                    break;
                }
        }
    std::vector<TextRun> blocks(runs.size());
    std::vector<bool> used(runs.size(), false);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        TextRun& block = blocks[root(i)];
        const TextRun& run = runs[i];
        if (!used[root(i)]) {
            block = run;
            used[root(i)] = true;
            continue;
        }
        const int right = std::max(block.col + block.length, run.col + run.length);
        const int bottom = std::max(block.row + block.height, run.row + run.height);
        block.row = std::min(block.row, run.row);
        block.col = std::min(block.col, run.col);
        block.length = right - block.col;
        block.height = bottom - block.row;
    }
    std::vector<TextRun> out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!used[i]) continue;
        // A run inside a box is placed with it.
        const TextRun& run = blocks[i];
        const bool inside = std::any_of(blocks.begin(), blocks.end(), [&](const TextRun& box) {
            return &box != &run && box.height > 1 && run.row >= box.row &&
                   run.row + run.height <= box.row + box.height && run.col >= box.col &&
                   run.col + run.length <= box.col + box.length;
        });
        if (!inside) out.push_back(blocks[i]);
    }
    return out;
}

void SymbolCanvas::placeText() {
    std::fill(textHere_.begin(), textHere_.end(), false);
    for (const TextRun& block : joinBoxes(findRuns())) placeBlock(block);
}

// The block's text cells side by side, and its rows one under the other.
void SymbolCanvas::placeBlock(const TextRun& block) {
    const GridPlace at = placeTextRun(grid_, block);
    for (int row = 0; row < block.height; ++row)
        for (int col = 0; col < block.length; ++col) {
            const FontCell& cell =
                fontCells_[static_cast<std::size_t>((block.row + row) * kTextCols + block.col + col)];
            if (cell.kind == FontCell::Picture) continue;
            const Cell& shown = cell.shown;
            const std::size_t i = static_cast<std::size_t>((at.row + row) * grid_.cols + at.col + col);
            cells_[i] = cell.kind == FontCell::Glyph ? SymbolCell{cp437ToUnicode()[shown.ch], shown.fg, shown.bg}
                                                     : SymbolCell{U' ', shown.bg, shown.bg};
            textHere_[i] = true;
        }
}

// A horizontal line that text now covers (the frame under the axis labels)
// is shown by the cell above or below, on the side of the cell it runs along.
void SymbolCanvas::showLinesBesideScaledText() {
    const int cells = grid_.cells();
    for (int i = 0; i < cells; ++i) {
        const SymbolCell& under = converted_[static_cast<std::size_t>(i)].cell;
        if (!textHere_[static_cast<std::size_t>(i)] || under.fg == cells_[static_cast<std::size_t>(i)].bg) continue;
        if (under.ch != U'\u2500' && under.ch != U'\u2594' && under.ch != U'\u2581') continue;
        const PixelBox box = cellBox(grid_, i / grid_.cols, i % grid_.cols);
        int along = -1;  // the first pixel row the line fills for the most part
        for (int y = box.y0; y < box.y0 + box.height && along < 0; ++y) {
            const auto* row = erased_.data() + static_cast<std::size_t>(y) * kGraphicsWidth;
            if (4 * std::count(row + box.x0, row + box.x0 + box.width, under.fg) >= 3 * box.width) along = y;
        }
        if (along < 0) continue;
        const bool up = 2 * (along - box.y0) < box.height;
        const int j = up ? i - grid_.cols : i + grid_.cols;
        if (j < 0 || j >= cells || textHere_[static_cast<std::size_t>(j)] || crossHair_[static_cast<std::size_t>(j)])
            continue;
        cells_[static_cast<std::size_t>(j)] =
            SymbolCell{up ? U'\u2581' : U'\u2594', under.fg, converted_[static_cast<std::size_t>(j)].cell.bg};
    }
}

void SymbolCanvas::renderScaled(const PcScreen& screen, const Font& font) {
    findText(screen, font);
    eraseGlyphs(screen, font);
    markChanged(erased_, lastErased_);
    for (int row = 0; row < grid_.rows; ++row)
        for (int col = 0; col < grid_.cols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * grid_.cols + col);
            if (!changed_[i]) continue;
            converted_[i].cell = convertPicture(erased_.data(), cellBox(grid_, row, col));
            ++convertedCount_;
        }
    for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i] = converted_[i].cell;
    placeText();
    showLinesBesideScaledText();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (crossHair_[i]) cells_[i] = kCrossHairCell;
    lastErased_ = erased_;
}

const std::vector<SymbolCell>& SymbolCanvas::render(const PcScreen& screen, const Font& font, SymbolGrid grid) {
    useGrid(grid);
    findCrossHair(screen);
    convertedCount_ = 0;
    if (grid_.native())
        renderNative(screen, font);
    else
        renderScaled(screen, font);
    lastPixels_ = screen.pixels;
    lastShadow_.assign(screen.shadow.begin(), screen.shadow.end());
    lastCrossHair_ = crossHair_;
    haveLast_ = true;
    return cells_;
}

}  // namespace tembrix
