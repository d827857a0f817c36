#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/symbol_canvas.h"
#include "platform/terminal/terminal_colours.h"

namespace tembrix {

// The terminal's colours 0-15 as 0xRRGGBB, in ANSI order.
using TerminalPalette = std::array<std::uint32_t, 16>;

// xterm's palette as shipped, for terminals that do not say theirs.
const TerminalPalette& xtermPalette();

// How an area of one PC colour is drawn on the terminal: a shade character
// (U+2591-2593, a quarter, half or three quarters of fg over bg) or a full
// block, in ANSI colour numbers.
struct AreaLook {
    char32_t ch = U'\u2588';
    int fg = 0;
    int bg = 0;
    bool operator==(const AreaLook&) const = default;
};
using AreaLooks = std::array<AreaLook, 16>;

// The colour an area look shows: its shade's mean of fg and bg.
std::uint32_t mixedColour(const AreaLook& look, const TerminalPalette& palette);

// The looks of the 16 PC colours. With 8 colours every colour but black
// becomes a shade mix nearest its PC colour, all 15 at least 12 levels
// apart, each bright colour lighter than its dim one, dark grey below light
// grey below white. With 16 colours each is its own colour, except that of
// two colours the palette shows much closer than the PC does (xterm's brown
// and yellow, light grey and white) the darker is shaded on black.
AreaLooks areaLooks(ColourLevel level, const TerminalPalette& palette);

// A symbol cell as the terminal draws it: areas of one colour (on black)
// in their area look, other symbols in the nearest colours the level has.
struct TerminalSymbol {
    char32_t ch = U' ';
    CellLook look;
    bool operator==(const TerminalSymbol&) const = default;
};
TerminalSymbol terminalSymbol(const SymbolCell& cell, const AreaLooks& looks, ColourLevel level);

// The PC's 16 colours in ANSI order, for a terminal that shows any colour.
TerminalPalette pcPaletteInAnsiOrder();

// The bytes that paint the cells of a symbol chart (cols to a row, from the
// terminal's top left) in the PC's own colours as 24-bit SGR (38;2 and 48;2),
// only the cells that differ from before (all when before is of another
// size), a cell whose symbol is in its own background as a blank; ends in
// SGR 0, the cursor anywhere.
std::string trueColourCells(const std::vector<SymbolCell>& cells, const std::vector<SymbolCell>& before, int cols);

}  // namespace tembrix
