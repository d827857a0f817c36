#include <gtest/gtest.h>

#include "platform/terminal/terminal_colours.h"

namespace tembrix {
namespace {

TEST(TerminalColours, LevelFollowsColoursPairsAndNoColor) {
    struct Case {
        int colours, pairs;
        bool monochrome;
        ColourLevel expected;
    };
    const Case cases[] = {
        {256, 65536, false, ColourLevel::Full},  // tmux-256color, xterm-256color
        {16, 65536, false, ColourLevel::Full},  {16, 256, false, ColourLevel::Sixteen},  // pair 0 leaves 255
        {16, 129, false, ColourLevel::Sixteen}, {16, 128, false, ColourLevel::Eight},
        {8, 64, false, ColourLevel::Eight},  // xterm, screen, linux
        {8, 32, false, ColourLevel::Mono},      {2, 0, false, ColourLevel::Mono},
        {0, 0, false, ColourLevel::Mono},       {256, 65536, true, ColourLevel::Mono},  // NO_COLOR
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourLevelFor(c.colours, c.pairs, c.monochrome), c.expected) << c.colours << "/" << c.pairs;
}

TEST(TerminalColours, PcColoursMapToAnsiNumbers) {
    // PC order: black blue green cyan red magenta brown white; ANSI swaps blue/red and cyan/yellow.
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansiColour(pc), ansi[pc]) << pc;
}

TEST(TerminalColours, NearestLookOnEachLevel) {
    struct Case {
        Cell cell;
        ColourLevel level;
        CellLook expected;
    };
    const Case cases[] = {
        // White on light red (the highlighted menu entry) and black on light cyan (the bar).
        {{'C', 15, 12, false}, ColourLevel::Full, {15, 9, false, false, false, false}},
        {{'C', 0, 11, false}, ColourLevel::Full, {0, 14, false, false, false, false}},
        {{'C', 0, 11, false}, ColourLevel::Sixteen, {0, 6, false, false, false, false}},
        {{'C', 15, 12, false}, ColourLevel::Eight, {7, 1, true, false, false, false}},
        {{'C', 14, 1, true}, ColourLevel::Eight, {3, 4, true, false, true, false}},
        {{'C', 6, 0, false}, ColourLevel::Eight, {3, 0, false, false, false, false}},
        {{'C', 0, 15, false}, ColourLevel::Mono, {-1, -1, false, true, false, false}},
        {{'C', 15, 0, true}, ColourLevel::Mono, {-1, -1, false, false, true, false}},
        // Text in its own background colour stays invisible, as on the PC.
        {{'X', 3, 3, false}, ColourLevel::Full, {6, 6, false, false, false, true}},
        {{'X', 0, 0, false}, ColourLevel::Mono, {-1, -1, false, false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellLook(c.cell, c.level), c.expected)
            << int(c.cell.fg) << " on " << int(c.cell.bg) << " level " << int(c.level);
}

}  // namespace
}  // namespace tembrix
