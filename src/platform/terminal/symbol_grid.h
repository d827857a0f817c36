#pragma once
#include "screen/pc_screen.h"

namespace tembrix {

// The cells a chart drawn as symbols takes, from the terminal's top left: the
// chart's own 80 x 30 on a terminal of that size or smaller, else the largest
// grid of the same shape (8 : 3 cells, the 4 : 3 picture on cells twice as
// high as wide) that the terminal holds, down to cells of 1 x 2 pixels.
struct SymbolGrid {
    int cols = kTextCols;
    int rows = kGraphicsRows;
    bool operator==(const SymbolGrid&) const = default;
    bool native() const { return cols == kTextCols && rows == kGraphicsRows; }
    int cells() const { return cols * rows; }
};
SymbolGrid symbolGridFor(int terminalCols, int terminalRows);

// The pixels [x0, x0 + width) x [y0, y0 + height) of the 640 x 480 screen
// that the grid's cell (row, col), counted from 0, shows.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int width = kCellWidth;
    int height = kCellHeight;
    bool operator==(const PixelBox&) const = default;
};
PixelBox cellBox(SymbolGrid grid, int row, int col);
// The grid's column of pixel column x, and its row of pixel row y.
int gridColumnOf(SymbolGrid grid, int x);
int gridRowOf(SymbolGrid grid, int y);

// A run of text on the chart's 80 x 30 grid (from 0), or a block of such
// rows (a box drawn in text), and where it goes on a grid: kept whole and in
// its order, its middle where the run's middle is in the picture, within the grid.
struct TextRun {
    int row = 0;
    int col = 0;
    int length = 1;
    int height = 1;
};
struct GridPlace {
    int row = 0;
    int col = 0;
    bool operator==(const GridPlace&) const = default;
};
GridPlace placeTextRun(SymbolGrid grid, TextRun run);

}  // namespace tembrix
