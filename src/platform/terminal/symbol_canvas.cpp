#include "platform/terminal/symbol_canvas.h"

#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "textio/cp437.h"

namespace tembrix {

namespace {

constexpr int kCells = kTextCols * kGraphicsRows;
// The cumulative charts draw their cross hair in colour 5 from near the bottom
// of the data area to near its top; nothing else draws so long a thin line in it.
constexpr std::uint8_t kCrossHairColour = 5;
constexpr int kCrossHairMinLength = 10 * kCellHeight;

std::uint8_t pixelAt(const PcScreen& screen, int x, int y) {
    if (x < 0 || y < 0 || x >= kGraphicsWidth || y >= kGraphicsHeight) return 0xFF;
    return screen.pixels[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)];
}

// A pixel of a one-pixel line: its colour stops on both sides across it, and
// either the same colour lies on both sides, as where a line is drawn through
// an area, or it is a step of a slanting line, going on at a corner. A
// one-pixel strip left of an area between two others (the map's rows
// overlap) has neither.
bool thinPixel(const PcScreen& screen, int x, int y, std::uint8_t c) {
    const std::uint8_t left = pixelAt(screen, x - 1, y), right = pixelAt(screen, x + 1, y);
    const std::uint8_t up = pixelAt(screen, x, y - 1), down = pixelAt(screen, x, y + 1);
    const bool across = left != c && right != c, along = up != c && down != c;
    if ((across && left == right) || (along && up == down)) return true;
    if (!across && !along) return false;
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            if (pixelAt(screen, x + dx, y + dy) == c && pixelAt(screen, x + dx, y) != c &&
                pixelAt(screen, x, y + dy) != c)
                return true;
    return false;
}

// Where lines meet (a corner, a tick on an axis) the pixel is not thin itself
// but joins thin pixels on two or more sides.
bool junction(const PcScreen& screen, int x, int y, std::uint8_t c) {
    int arms = 0;
    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        if (pixelAt(screen, x + dx, y + dy) == c && thinPixel(screen, x + dx, y + dy, c)) ++arms;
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

const std::vector<Symbol>& blockSymbols() {
    static const std::vector<Symbol> symbols = [] {
        const Mask ul = rectMask(0, 3, 0, 7), ur = rectMask(4, 7, 0, 7), ll = rectMask(0, 3, 8, 15),
                   lr = rectMask(4, 7, 8, 15);
        auto join = [](std::initializer_list<Mask> parts) {
            Mask m;
            for (const Mask& p : parts) m = {m.top | p.top, m.bottom | p.bottom};
            return m;
        };
        return std::vector<Symbol>{
            {U'\u2588', rectMask(0, 7, 0, 15), 0},  // full block
            {U'\u2580', rectMask(0, 7, 0, 7), U'\u2584'},
            {U'\u2584', rectMask(0, 7, 8, 15), U'\u2580'},
            {U'\u258C', rectMask(0, 3, 0, 15), U'\u2590'},
            {U'\u2590', rectMask(4, 7, 0, 15), U'\u258C'},
            {U'\u2594', rectMask(0, 7, 0, 1), 0},
            {U'\u2581', rectMask(0, 7, 14, 15), 0},
            {U'\u2582', rectMask(0, 7, 12, 15), 0},
            {U'\u2583', rectMask(0, 7, 10, 15), 0},
            {U'\u2585', rectMask(0, 7, 6, 15), 0},
            {U'\u2586', rectMask(0, 7, 4, 15), 0},
            {U'\u2587', rectMask(0, 7, 2, 15), 0},
            {U'\u258F', rectMask(0, 0, 0, 15), 0},
            {U'\u258E', rectMask(0, 1, 0, 15), 0},
            {U'\u258D', rectMask(0, 2, 0, 15), 0},
            {U'\u258B', rectMask(0, 4, 0, 15), 0},
            {U'\u258A', rectMask(0, 5, 0, 15), 0},
            {U'\u2589', rectMask(0, 6, 0, 15), 0},
            {U'\u2595', rectMask(7, 7, 0, 15), 0},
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
    }();
    return symbols;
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
SymbolCell fitBlock(const std::array<Mask, 16>& colours, bool brightBackgrounds) {
    int present[16], n = 0, total[16] = {};
    for (int c = 0; c < 16; ++c)
        if ((total[c] = colours[static_cast<std::size_t>(c)].count()) > 0) present[n++] = c;
    const auto& d = distances();
    long long best = -1;
    SymbolCell result;
    const Symbol* chosen = nullptr;
    for (const Symbol& symbol : blockSymbols()) {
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

char32_t horizontalLine(double meanY) {
    if (meanY < 2) return U'\u2594';
    if (meanY >= 14) return U'\u2581';
    return U'\u2500';
}

char32_t verticalLine(double meanX) {
    if (meanX < 1) return U'\u258F';
    if (meanX >= 7) return U'\u2595';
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

// The line character for the thin pixels `line` of one colour in a cell, or 0
// when they are too few or too tangled to read as one line.
char32_t lineCharacter(const std::array<std::array<bool, kCellWidth>, kCellHeight>& line, const Continues& beyond) {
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
    const Groups rows = groupsOf(perRow, 3), cols = groupsOf(perCol, 6);
    // Two lines across the cell (a small box of the legend): a double line.
    if (rows.count > 1 && cols.count == 0) return U'\u2550';
    if (rows.count > 1 && cols.count == 1)
        return (cols.first + cols.last) / 2.0 < kCellWidth / 2.0 ? U'\u255E' : U'\u2561';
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
    if (rows.count == 1 && cols.count == 0) return horizontalLine((rows.first + rows.last) / 2.0);
    if (cols.count == 1 && rows.count == 0) {
        // A tick that ends inside the cell: the half line on its side.
        if (minY >= kCellHeight / 2 - 1 && !anyIn(beyond.up, 0, kCellWidth - 1)) return U'\u2577';
        if (maxY <= kCellHeight / 2 && !anyIn(beyond.down, 0, kCellWidth - 1)) return U'\u2575';
        return verticalLine((cols.first + cols.last) / 2.0);
    }
    if (maxX - minX < 2 && maxY - minY < 3) return 0;
    // The line's direction in cell units, where a cell is as wide as it is high.
    double uu = 0, vv = 0, uv = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                const double u = (x - mx) / kCellWidth, v = (y - my) / kCellHeight;
                uu += u * u, vv += v * v, uv += u * v;
            }
    const double angle = 0.5 * std::atan2(2 * uv, uu - vv) * 180 / 3.14159265358979;
    if (std::abs(angle) < 22.5) return horizontalLine(my);
    if (std::abs(angle) > 67.5) return verticalLine(mx);
    return angle > 0 ? U'\u2572' : U'\u2571';
}

// The line character for a cell that a line only clips (too few of its
// pixels to tell its direction), from the line's thin pixels in the cell and
// the cells around it; 0 when they are too few there as well.
char32_t lineAcrossCorner(const PcScreen& screen, int x0, int y0, std::uint8_t colour) {
    double sx = 0, sy = 0, inX = 0, inY = 0;
    int n = 0, inside = 0;
    std::vector<std::pair<int, int>> points;
    for (int y = y0 - kCellHeight; y < y0 + 2 * kCellHeight; ++y)
        for (int x = x0 - kCellWidth; x < x0 + 2 * kCellWidth; ++x) {
            if (pixelAt(screen, x, y) != colour || !thinPixel(screen, x, y, colour)) continue;
            points.emplace_back(x, y);
            sx += x, sy += y, ++n;
            if (x >= x0 && x < x0 + kCellWidth && y >= y0 && y < y0 + kCellHeight)
                inX += x - x0, inY += y - y0, ++inside;
        }
    if (n < 4 || inside == 0) return 0;
    const double mx = sx / n, my = sy / n;
    double uu = 0, vv = 0, uv = 0;
    for (const auto& [x, y] : points) {
        const double u = (x - mx) / kCellWidth, v = (y - my) / kCellHeight;
        uu += u * u, vv += v * v, uv += u * v;
    }
    const double angle = 0.5 * std::atan2(2 * uv, uu - vv) * 180 / 3.14159265358979;
    if (std::abs(angle) < 22.5) return horizontalLine(inY / inside);
    if (std::abs(angle) > 67.5) return verticalLine(inX / inside);
    return angle > 0 ? U'\u2572' : U'\u2571';
}

// Two lines of one colour side by side (a curve along an axis) are no thin
// line, yet still a line: the pixels of one colour other than black, all but
// two of them in two neighbouring rows (or columns) across most of the cell.
// A blank when there is no such band.
SymbolCell narrowBand(const std::array<std::array<std::uint8_t, kCellWidth>, kCellHeight>& pixels) {
    int colour = -1, total = 0;
    std::array<int, kCellHeight> perRow{};
    std::array<int, kCellWidth> perCol{};
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
            const int c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c == 0) continue;
            if (colour >= 0 && c != colour) return {};
            colour = c;
            ++total, ++perRow[static_cast<std::size_t>(y)], ++perCol[static_cast<std::size_t>(x)];
        }
    if (colour < 0) return {};
    const auto c = static_cast<std::uint8_t>(colour);
    for (int y = 0; y + 1 < kCellHeight; ++y) {
        const int band = perRow[static_cast<std::size_t>(y)] + perRow[static_cast<std::size_t>(y + 1)];
        if (band >= kCellWidth && total - band <= 2 &&
            std::max(perRow[static_cast<std::size_t>(y)], perRow[static_cast<std::size_t>(y + 1)]) >= kCellWidth - 2)
            return {horizontalLine(y + 0.5), c, 0};
    }
    for (int x = 0; x + 1 < kCellWidth; ++x) {
        const int band = perCol[static_cast<std::size_t>(x)] + perCol[static_cast<std::size_t>(x + 1)];
        if (band >= kCellHeight && total - band <= 2 &&
            std::max(perCol[static_cast<std::size_t>(x)], perCol[static_cast<std::size_t>(x + 1)]) >= kCellHeight - 4)
            return {verticalLine(x + 0.5), c, 0};
    }
    return {};
}

// The colour of a line along pixel row y of the cell (x0 ... x0 + 7), -1 if none.
int lineAlongRow(const PcScreen& screen, int x0, int y, std::uint8_t background, int beyond) {
    int colour = -1, count = 0;
    for (int x = x0; x < x0 + kCellWidth; ++x) {
        const std::uint8_t c = pixelAt(screen, x, y);
        if (c == background || c == 0 || pixelAt(screen, x, beyond) == c) continue;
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

SymbolCanvas::SymbolCanvas(bool brightBackgrounds)
    : brightBackgrounds_(brightBackgrounds),
      cells_(kCells),
      converted_(kCells),
      crossHair_(kCells),
      lastCrossHair_(kCells) {}

void SymbolCanvas::findCrossHair(const PcScreen& screen) {
    std::fill(crossHair_.begin(), crossHair_.end(), false);
    auto onLine = [&](int x, int y) {
        return pixelAt(screen, x, y) == kCrossHairColour && pixelAt(screen, x - 1, y) != kCrossHairColour &&
               pixelAt(screen, x + 1, y) != kCrossHairColour;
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
        std::array<int, kGraphicsRows> perRow{};
        for (int y = 0; y < kGraphicsHeight; ++y)
            if (onLine(x, y)) ++perRow[static_cast<std::size_t>(y / kCellHeight)];
        for (int row = 0; row < kGraphicsRows; ++row)
            if (perRow[static_cast<std::size_t>(row)] >= kCellHeight / 4)
                crossHair_[static_cast<std::size_t>(row * kTextCols + x / kCellWidth)] = true;
    }
}

bool SymbolCanvas::cellChanged(const PcScreen& screen, int row, int col) const {
    const std::size_t index = static_cast<std::size_t>((row - 1) * kTextCols + col - 1);
    if (crossHair_[index] != lastCrossHair_[index] || screen.shadow[index] != lastShadow_[index]) return true;
    // The cell and the pixels around it, which decide whether its lines are thin.
    const int x0 = std::max(0, (col - 1) * kCellWidth - 1), x1 = std::min(kGraphicsWidth, col * kCellWidth + 1);
    const int y0 = std::max(0, (row - 1) * kCellHeight - 1), y1 = std::min(kGraphicsHeight, row * kCellHeight + 1);
    for (int y = y0; y < y1; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x0);
        if (!std::equal(screen.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                        screen.pixels.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(x1 - x0)),
                        lastPixels_.begin() + static_cast<std::ptrdiff_t>(at)))
            return true;
    }
    return false;
}

SymbolCanvas::Converted SymbolCanvas::convert(const PcScreen& screen, const Font& font, int row, int col) const {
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
        out.text = true;
        out.topLine = lineAlongRow(screen, x0, y0, shown.bg, y0 - 1);
        out.bottomLine = lineAlongRow(screen, x0, y0 + kCellHeight - 1, shown.bg, y0 + kCellHeight);
        return out;
    }
    std::array<Mask, 16> colours{};
    std::array<int, 16> thinCount{};
    std::array<std::array<std::uint8_t, kCellWidth>, kCellHeight> pixels{};
    std::array<std::array<bool, kCellWidth>, kCellHeight> thin{};
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t c = pixelAt(screen, x0 + x, y0 + y) & 15;
            pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
            colours[c].set(x, y);
            // Black is the screen's background: its gaps are not lines.
            if (c != 0 && thinPixel(screen, x0 + x, y0 + y, c)) {
                thin[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
                ++thinCount[c];
            }
        }
    int lineColour = 0;
    for (int c = 1; c < 16; ++c)
        if (thinCount[static_cast<std::size_t>(c)] > thinCount[static_cast<std::size_t>(lineColour)]) lineColour = c;
    if (thinCount[static_cast<std::size_t>(lineColour)] >= 3) {
        std::array<std::array<bool, kCellWidth>, kCellHeight> line{};
        std::array<int, 16> rest{};
        for (int y = 0; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                const std::uint8_t c = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                const bool onLine =
                    c == lineColour && (thin[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ||
                                        junction(screen, x0 + x, y0 + y, lineColour));
                line[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = onLine;
                if (!onLine) ++rest[c];
            }
        Continues beyond;
        auto goesOn = [&](int x, int y, int dx, int dy) {
            return pixelAt(screen, x, y) == lineColour && pixelAt(screen, x + dx, y + dy) == lineColour;
        };
        for (int y = 0; y < kCellHeight; ++y) {
            beyond.left[static_cast<std::size_t>(y)] = goesOn(x0, y0 + y, -1, 0);
            beyond.right[static_cast<std::size_t>(y)] = goesOn(x0 + kCellWidth - 1, y0 + y, 1, 0);
        }
        for (int x = 0; x < kCellWidth; ++x) {
            beyond.up[static_cast<std::size_t>(x)] = goesOn(x0 + x, y0, 0, -1);
            beyond.down[static_cast<std::size_t>(x)] = goesOn(x0 + x, y0 + kCellHeight - 1, 0, 1);
        }
        if (const char32_t ch = lineCharacter(line, beyond)) {
            int bg = -1;
            for (int c = 0; c < 16; ++c)
                if (c != lineColour && rest[static_cast<std::size_t>(c)] > 0 &&
                    (bg < 0 || rest[static_cast<std::size_t>(c)] > rest[static_cast<std::size_t>(bg)]))
                    bg = c;
            out.cell =
                SymbolCell{ch, static_cast<std::uint8_t>(lineColour), static_cast<std::uint8_t>(bg < 0 ? 0 : bg)};
            return out;
        }
    }
    // A line that only clips this cell (or a marker on it) is still a line
    // here, or it would break into pieces.
    const int thinHere = thinCount[static_cast<std::size_t>(lineColour)];
    const int ofColour = colours[static_cast<std::size_t>(lineColour)].count();
    if (thinHere > 0 && (thinHere * 2 >= ofColour || ofColour <= 12))
        if (const char32_t ch = lineAcrossCorner(screen, x0, y0, static_cast<std::uint8_t>(lineColour))) {
            int bg = 0, most = 0;
            for (int c = 0; c < 16; ++c)
                if (c != lineColour && colours[static_cast<std::size_t>(c)].count() > most)
                    most = colours[static_cast<std::size_t>(c)].count(), bg = c;
            out.cell = SymbolCell{ch, static_cast<std::uint8_t>(lineColour), static_cast<std::uint8_t>(bg)};
            return out;
        }
    if (const SymbolCell band = narrowBand(pixels); band.ch != U' ') {
        out.cell = band;
        return out;
    }
    out.cell = fitBlock(colours, brightBackgrounds_);
    return out;
}

// A line along the edge of a text cell (the frame under the axis labels) is
// shown by the cell beside it, as a one-eighth block against that edge.
void SymbolCanvas::showLinesBesideText() {
    for (int i = 0; i < kCells; ++i) cells_[static_cast<std::size_t>(i)] = converted_[static_cast<std::size_t>(i)].cell;
    for (int i = 0; i < kCells; ++i) {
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
        if (text.bottomLine >= 0 && below < kCells && free(below))
            cells_[static_cast<std::size_t>(below)] = SymbolCell{U'\u2594', static_cast<std::uint8_t>(text.bottomLine),
                                                                 converted_[static_cast<std::size_t>(below)].cell.bg};
    }
}

const std::vector<SymbolCell>& SymbolCanvas::render(const PcScreen& screen, const Font& font) {
    findCrossHair(screen);
    convertedCount_ = 0;
    for (int row = 1; row <= kGraphicsRows; ++row)
        for (int col = 1; col <= kTextCols; ++col) {
            if (haveLast_ && !cellChanged(screen, row, col)) continue;
            converted_[static_cast<std::size_t>((row - 1) * kTextCols + col - 1)] = convert(screen, font, row, col);
            ++convertedCount_;
        }
    if (convertedCount_ > 0 || !haveLast_) {
        lastPixels_ = screen.pixels;
        lastShadow_.assign(screen.shadow.begin(), screen.shadow.end());
        lastCrossHair_ = crossHair_;
        haveLast_ = true;
        showLinesBesideText();
    }
    return cells_;
}

}  // namespace tembrix
