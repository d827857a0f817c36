#include "platform/terminal/symbol_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembrix {
namespace {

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
