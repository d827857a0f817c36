#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/symbol_colours.h"

namespace tembrix {
namespace {

int levelsApart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return most;
}

double lightnessOf(std::uint32_t rgb) {
    return 0.2126 * ((rgb >> 16) & 255) + 0.7152 * ((rgb >> 8) & 255) + 0.0722 * (rgb & 255);
}

// The 8 colours of a Linux console, the PC's own: its brown is no yellow.
constexpr TerminalPalette kConsolePalette = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                             0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                             0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

TEST(SymbolColours, EightColoursGiveFifteenMixesApartInTheLegendsLightness) {
    for (const TerminalPalette* palette : {&xtermPalette(), &kConsolePalette}) {
        const AreaLooks looks = areaLooks(ColourLevel::Eight, *palette);
        std::uint32_t mix[16] = {};
        for (int c = 1; c < 16; ++c) {
            const AreaLook& look = looks[static_cast<std::size_t>(c)];
            EXPECT_LT(look.fg, 8) << "colour " << c;
            EXPECT_LT(look.bg, 8) << "colour " << c;
            if (look.ch != U'\u2588') {
                EXPECT_NE(look.fg, look.bg) << "colour " << c << " drawn in its own background";
            }
            mix[c] = mixedColour(look, *palette);
            EXPECT_GE(levelsApart(mix[c], 0), 12) << "colour " << c << " shows black";
            for (int d = 1; d < c; ++d) EXPECT_GE(levelsApart(mix[c], mix[d]), 12) << "colours " << d << " and " << c;
        }
        // Each bright colour lighter than its dim one; dark grey, light grey, white in that order.
        for (const auto& [dark, light] :
             {std::pair{1, 9}, {2, 10}, {3, 11}, {4, 12}, {5, 13}, {6, 14}, {8, 7}, {7, 15}})
            EXPECT_GT(lightnessOf(mix[light]), lightnessOf(mix[dark])) << dark << " and " << light;
        // Still their colours: nearer the PC's than most other mixes.
        for (int c = 1; c < 16; ++c) {
            int nearer = 0;
            for (int d = 1; d < 16; ++d)
                nearer += levelsApart(mix[d], kVgaPalette[static_cast<std::size_t>(c)]) <
                          levelsApart(mix[c], kVgaPalette[static_cast<std::size_t>(c)]);
            EXPECT_LE(nearer, 2) << "colour " << c;
        }
    }
}

TEST(SymbolColours, SixteenColoursShadeOnlyWhatThePaletteMakesAlike) {
    // xterm's brown is a dark yellow, and its light grey almost white.
    const AreaLooks xterm = areaLooks(ColourLevel::Full, xtermPalette());
    for (int c = 1; c < 16; ++c) {
        const bool shaded = c == 6 || c == 7;
        EXPECT_EQ(xterm[static_cast<std::size_t>(c)], (AreaLook{shaded ? U'\u2593' : U'\u2588', ansiColour(c), 0}))
            << c;
    }
    const AreaLooks console = areaLooks(ColourLevel::Sixteen, kConsolePalette);
    for (int c = 1; c < 16; ++c) EXPECT_EQ(console[static_cast<std::size_t>(c)].ch, U'\u2588') << c;
}

TEST(SymbolColours, AreasOfOneColourTakeTheirLookOtherSymbolsTheirColours) {
    AreaLooks looks{};
    for (int c = 0; c < 16; ++c) looks[static_cast<std::size_t>(c)] = AreaLook{U'\u2588', ansiColour(c), 0};
    looks[9] = AreaLook{U'\u2592', 7, 4};  // light blue: half white on blue
    looks[6] = AreaLook{U'\u2593', 3, 0};  // brown: dark yellow shaded on black
    struct Case {
        SymbolCell cell;
        ColourLevel level;
        TerminalSymbol shown;
    } cases[] = {
        {{U' ', 9, 9}, ColourLevel::Eight, {U'\u2592', CellLook{7, 4}}},
        {{U'\u2588', 9, 0}, ColourLevel::Eight, {U'\u2592', CellLook{7, 4}}},
        {{U'\u2586', 9, 0}, ColourLevel::Eight, {U'\u2592', CellLook{7, 4}}},  // three quarters of the cell
        {{U'\u2584', 0, 9}, ColourLevel::Eight, {U'\u2592', CellLook{7, 4}}},  // black on the lesser half
        {{U'\u2582', 9, 0},
         ColourLevel::Eight,
         {U'\u2582', CellLook{7, 0}}},  // a quarter: the block, in the mix's main colour
        {{U'\u2500', 9, 0},
         ColourLevel::Eight,
         {U'\u2500', CellLook{4, 0, true}}},  // a line keeps its bold bright look
        {{U'\u2580', 9, 6}, ColourLevel::Eight, {U'\u2580', CellLook{7, 3}}},
        {{U'A', 14, 0}, ColourLevel::Eight, {U'A', CellLook{3, 0, true}}},
        {{U' ', 6, 6}, ColourLevel::Full, {U'\u2593', CellLook{3, 0}}},
        {{U'\u2588', 14, 0}, ColourLevel::Full, {U'\u2588', CellLook{11, 0}}},
        {{U'\u258C', 6, 14}, ColourLevel::Full, {U'\u258C', CellLook{3, 11}}},
        {{U' ', 9, 9}, ColourLevel::Mono, {U' ', CellLook{-1, -1, false, true, false, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalSymbol(c.cell, looks, c.level), c.shown)
            << "U+" << std::hex << static_cast<unsigned>(c.cell.ch) << " " << int(c.cell.fg) << "/" << int(c.cell.bg);
}

// Two rows of two cells: brown on blue, a blank in light grey, a symbol in
// its own background (shown blank), and white on black.
const std::vector<SymbolCell> kCells = {{U'\u2584', 6, 1}, {U' ', 7, 7}, {U'x', 12, 12}, {U'\u2588', 15, 0}};

TEST(TrueColourCells, PaintsEachCellInThePcColoursAndThenOnlyWhatChanged) {
    EXPECT_EQ(trueColourCells(kCells, {}, 2),
              "\033[1;1H\033[38;2;170;85;0;48;2;0;0;170m\xE2\x96\x84"
              "\033[38;2;170;170;170;48;2;170;170;170m "
              "\033[2;1H\033[38;2;255;85;85;48;2;255;85;85m "
              "\033[38;2;255;255;255;48;2;0;0;0m\xE2\x96\x88"
              "\033[0m");
    EXPECT_EQ(trueColourCells(kCells, kCells, 2), "") << "nothing changed";
    std::vector<SymbolCell> after = kCells;
    after[3].fg = 14;
    after[1] = {U'y', 0, 7};
    EXPECT_EQ(trueColourCells(after, kCells, 2),
              "\033[1;2H\033[38;2;0;0;0;48;2;170;170;170my"
              "\033[2;2H\033[38;2;255;255;85;48;2;0;0;0m\xE2\x96\x88\033[0m");
    // Two neighbours of the same colours share one colour setting and no move.
    const std::vector<SymbolCell> pair = {{U'a', 2, 0}, {U'b', 2, 0}};
    EXPECT_EQ(trueColourCells(pair, {}, 2), "\033[1;1H\033[38;2;0;170;0;48;2;0;0;0mab\033[0m");
}

TEST(TrueColourCells, ThePaletteInAnsiOrderIsThePcsOwn) {
    const TerminalPalette palette = pcPaletteInAnsiOrder();
    EXPECT_EQ(palette[1], 0xAA0000u);  // ANSI red is the PC's colour 4
    EXPECT_EQ(palette[4], 0x0000AAu);
    EXPECT_EQ(palette[3], 0xAA5500u);  // yellow: the PC's brown
    EXPECT_EQ(palette[14], 0x55FFFFu);
    // Every colour is its own area look: nothing the palette shows alike is shaded.
    const AreaLooks looks = areaLooks(ColourLevel::Full, palette);
    for (int c = 1; c < 16; ++c) EXPECT_EQ(looks[static_cast<std::size_t>(c)].ch, U'\u2588') << c;
}

}  // namespace
}  // namespace tembrix
