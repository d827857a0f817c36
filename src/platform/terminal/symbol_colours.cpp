#include "platform/terminal/symbol_colours.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "textio/cp437.h"

namespace tembrix {

namespace {

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// The largest difference of one channel, in levels 0-255.
int apart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
    return most;
}

double distance(std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (int shift : {16, 8, 0}) {
        const double d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return std::sqrt(sum);
}

double lightness(std::uint32_t rgb) {
    return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

// The part of a cell a shade character paints in its foreground colour.
double shadeShare(char32_t ch) {
    switch (ch) {
    case U'\u2591': return 0.25;
    case U'\u2592': return 0.5;
    case U'\u2593': return 0.75;
    default: return 1.0;
    }
}

// The part of a cell a block symbol paints in its foreground colour; 0 for
// other characters (lines, text).
double blockShare(char32_t ch) {
    switch (ch) {
    case U'\u2588': return 1.0;
    case U'\u2580':
    case U'\u2584':
    case U'\u258C':
    case U'\u2590':
    case U'\u259A':
    case U'\u259E': return 0.5;
    case U'\u2594':
    case U'\u2581':
    case U'\u258F':
    case U'\u2595': return 0.125;
    case U'\u2582':
    case U'\u258E': return 0.25;
    case U'\u2583':
    case U'\u258D': return 0.375;
    case U'\u2585':
    case U'\u258B': return 0.625;
    case U'\u2586':
    case U'\u258A': return 0.75;
    case U'\u2587':
    case U'\u2589': return 0.875;
    case U'\u2598':
    case U'\u259D':
    case U'\u2596':
    case U'\u2597': return 0.25;
    case U'\u2599':
    case U'\u259B':
    case U'\u259C':
    case U'\u259F': return 0.75;
    default: return 0.0;
    }
}

constexpr int kApart = 12;  // levels between any two mixes of the 8-colour looks

// The dim and bright pairs, and the greys: the first of each stays darker.
constexpr std::pair<int, int> kDarker[] = {{1, 9}, {2, 10}, {3, 11}, {4, 12}, {5, 13}, {6, 14}, {8, 7}, {7, 15}};

struct Candidate {
    AreaLook look;
    std::uint32_t rgb;
    double cost;
};

// Every shade of one of the 8 colours over another, and the full blocks,
// but none that shows black.
std::vector<Candidate> mixesOfEight(const TerminalPalette& palette) {
    std::vector<Candidate> out;
    for (const char32_t ch : {U'\u2591', U'\u2592', U'\u2593', U'\u2588'})
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg) {
                if ((ch == U'\u2588') != (bg == 0) || (ch != U'\u2588' && fg == bg)) continue;
                const AreaLook look{ch, fg, bg};
                const std::uint32_t rgb = mixedColour(look, palette);
                if (rgb != 0) out.push_back({look, rgb, 0});
            }
    return out;
}

AreaLooks eightColourLooks(const TerminalPalette& palette) {
    const std::vector<Candidate> all = mixesOfEight(palette);
    // Per colour its candidates, nearest first; two hues dithered read as
    // neither, so a mix of two colours other than black and white costs more.
    std::array<std::vector<Candidate>, 16> options;
    for (int c = 1; c < 16; ++c) {
        for (Candidate m : all) {
            const bool plain = m.look.fg == 0 || m.look.fg == 7 || m.look.bg == 0 || m.look.bg == 7;
            m.cost = distance(m.rgb, kVgaPalette[static_cast<std::size_t>(c)]) + (plain ? 0 : 25);
            options[static_cast<std::size_t>(c)].push_back(m);
        }
        auto& o = options[static_cast<std::size_t>(c)];
        std::stable_sort(o.begin(), o.end(), [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
        o.resize(std::min<std::size_t>(o.size(), 64));
    }
    std::array<const Candidate*, 16> chosen{};
    int steps = 0;  // a palette that leaves no way is given up after this many tries
    auto fits = [&](int c, const Candidate& m) {
        for (int d = 1; d < 16; ++d) {
            const Candidate* other = chosen[static_cast<std::size_t>(d)];
            if (!other || d == c) continue;
            if (apart(m.rgb, other->rgb) < kApart) return false;
            for (const auto& [dark, light] : kDarker) {
                if (dark == c && light == d && lightness(m.rgb) + kApart > lightness(other->rgb)) return false;
                if (dark == d && light == c && lightness(other->rgb) + kApart > lightness(m.rgb)) return false;
            }
        }
        return true;
    };
    // The nearest choice for each colour in turn that keeps the rules with
    // those before, going back where none is left. The lightest first, then
    // each bright colour just before its dim one, so that a dim colour
    // without room below its bright one goes back one step only.
    static constexpr int kOrder[15] = {15, 7, 8, 9, 1, 10, 2, 11, 3, 12, 4, 13, 5, 14, 6};
    std::function<bool(int)> choose = [&](int i) {
        if (i == 15) return true;
        const int c = kOrder[i];
        for (const Candidate& m : options[static_cast<std::size_t>(c)]) {
            if (++steps > 200000) return false;
            if (!fits(c, m)) continue;
            chosen[static_cast<std::size_t>(c)] = &m;
            if (choose(i + 1)) return true;
        }
        chosen[static_cast<std::size_t>(c)] = nullptr;
        return false;
    };
    AreaLooks looks{};
    looks[0] = AreaLook{U' ', 0, 0};
    if (!choose(0)) {
        for (int c = 1; c < 16; ++c) looks[static_cast<std::size_t>(c)] = AreaLook{U'\u2588', ansiColour(c & 7), 0};
        return looks;
    }
    for (int c = 1; c < 16; ++c) looks[static_cast<std::size_t>(c)] = chosen[static_cast<std::size_t>(c)]->look;
    return looks;
}

AreaLooks sixteenColourLooks(const TerminalPalette& palette) {
    AreaLooks looks{};
    looks[0] = AreaLook{U' ', 0, 0};
    for (int c = 1; c < 16; ++c) looks[static_cast<std::size_t>(c)] = AreaLook{U'\u2588', ansiColour(c), 0};
    for (int a = 1; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) {
            const std::uint32_t ta = palette[static_cast<std::size_t>(ansiColour(a))];
            const std::uint32_t tb = palette[static_cast<std::size_t>(ansiColour(b))];
            const std::uint32_t pa = kVgaPalette[static_cast<std::size_t>(a)],
                                pb = kVgaPalette[static_cast<std::size_t>(b)];
            if (apart(ta, tb) * 2 >= apart(pa, pb)) continue;
            const int darker = lightness(pa) < lightness(pb) ? a : b;
            looks[static_cast<std::size_t>(darker)].ch = U'\u2593';
        }
    return looks;
}

}  // namespace

const TerminalPalette& xtermPalette() {
    static constexpr TerminalPalette kPalette = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                                 0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return kPalette;
}

std::uint32_t mixedColour(const AreaLook& look, const TerminalPalette& palette) {
    const double p = shadeShare(look.ch);
    const std::uint32_t fg = palette[static_cast<std::size_t>(look.fg & 15)],
                        bg = palette[static_cast<std::size_t>(look.bg & 15)];
    std::uint32_t rgb = 0;
    for (int shift : {16, 8, 0})
        rgb = rgb << 8 | static_cast<std::uint32_t>(std::lround(p * channel(fg, shift) + (1 - p) * channel(bg, shift)));
    return rgb;
}

AreaLooks areaLooks(ColourLevel level, const TerminalPalette& palette) {
    if (level == ColourLevel::Eight) return eightColourLooks(palette);
    return sixteenColourLooks(palette);
}

TerminalSymbol terminalSymbol(const SymbolCell& cell, const AreaLooks& looks, ColourLevel level) {
    const Cell plain{0, cell.fg, cell.bg, false};
    TerminalSymbol out{cell.ch, cellLook(plain, level)};
    if (level == ColourLevel::Mono) return out;
    // An area of one colour on black: a blank in it, or a block of it covering most of the cell.
    int colour = -1;
    if (cell.ch == U' ' || cell.fg == cell.bg)
        colour = cell.bg;
    else if (cell.bg == 0 && blockShare(cell.ch) >= 0.5)
        colour = cell.fg;
    else if (cell.fg == 0 && blockShare(cell.ch) > 0 && blockShare(cell.ch) <= 0.5)
        colour = cell.bg;
    if (colour > 0) {
        const AreaLook& area = looks[static_cast<std::size_t>(colour)];
        if (area.ch == U'\u2588' && level != ColourLevel::Eight) return out;
        out.ch = area.ch;
        out.look = CellLook{area.fg, area.bg};
        return out;
    }
    if (level == ColourLevel::Eight) {
        // Other symbols take each colour's main part of its mix, never bold.
        auto main = [&](int c) {
            const AreaLook& a = looks[static_cast<std::size_t>(c)];
            return c == 0 ? 0 : (shadeShare(a.ch) >= 0.5 ? a.fg : a.bg);
        };
        const bool text = blockShare(cell.ch) == 0;
        out.look.fg = text ? out.look.fg : main(cell.fg);
        out.look.bg = main(cell.bg);
        out.look.bold = text && out.look.bold;
        if (out.look.fg == out.look.bg && cell.fg != cell.bg) out.look.fg = out.look.bg == 7 ? 0 : 7;
    }
    return out;
}

TerminalPalette pcPaletteInAnsiOrder() {
    TerminalPalette palette{};
    for (int pc = 0; pc < 16; ++pc) palette[static_cast<std::size_t>(ansiColour(pc))] = kVgaPalette[pc];
    return palette;
}

namespace {

void appendRgb(std::string& out, std::uint32_t rgb) {
    out += std::to_string((rgb >> 16) & 0xFF);
    out += ';';
    out += std::to_string((rgb >> 8) & 0xFF);
    out += ';';
    out += std::to_string(rgb & 0xFF);
}

}  // namespace

std::string trueColourCells(const std::vector<SymbolCell>& cells, const std::vector<SymbolCell>& before, int cols) {
    std::string out;
    const bool all = before.size() != cells.size();
    std::size_t next = cells.size();  // the cell the terminal's cursor is at, when known
    int penFg = -1, penBg = -1;       // the colours last set
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SymbolCell& cell = cells[i];
        if (!all && before[i] == cell) continue;
        if (i != next) {
            out += "\033[";
            out += std::to_string(i / static_cast<std::size_t>(cols) + 1);
            out += ';';
            out += std::to_string(i % static_cast<std::size_t>(cols) + 1);
            out += 'H';
        }
        if (cell.fg != penFg || cell.bg != penBg) {
            out += "\033[38;2;";
            appendRgb(out, kVgaPalette[cell.fg & 15]);
            out += ";48;2;";
            appendRgb(out, kVgaPalette[cell.bg & 15]);
            out += 'm';
            penFg = cell.fg;
            penBg = cell.bg;
        }
        appendUtf8(out, cell.fg == cell.bg || cell.ch == 0 ? U' ' : cell.ch);
        // The last column leaves the cursor there, not on the next row.
        next = (i + 1) % static_cast<std::size_t>(cols) == 0 ? cells.size() : i + 1;
    }
    if (!out.empty()) out += "\033[0m";
    return out;
}

}  // namespace tembrix
