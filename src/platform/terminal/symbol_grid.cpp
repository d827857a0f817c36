#include "platform/terminal/symbol_grid.h"

#include <algorithm>
#include <cmath>

namespace tembrix {

namespace {

// Grids of 8k x 3k cells; beyond k = 80 a cell would be narrower than a pixel.
constexpr int kNativeScale = kTextCols / 8;
constexpr int kLargestScale = kGraphicsWidth / 8;

}  // namespace

SymbolGrid symbolGridFor(int terminalCols, int terminalRows) {
    const int scale = std::min({terminalCols / 8, terminalRows / 3, kLargestScale});
    if (scale <= kNativeScale) return {};
    return {8 * scale, 3 * scale};
}

PixelBox cellBox(SymbolGrid grid, int row, int col) {
    const int x0 = col * kGraphicsWidth / grid.cols, x1 = (col + 1) * kGraphicsWidth / grid.cols;
    const int y0 = row * kGraphicsHeight / grid.rows, y1 = (row + 1) * kGraphicsHeight / grid.rows;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The last cell whose first pixel is at or before the pixel.
int gridColumnOf(SymbolGrid grid, int x) { return ((x + 1) * grid.cols - 1) / kGraphicsWidth; }
int gridRowOf(SymbolGrid grid, int y) { return ((y + 1) * grid.rows - 1) / kGraphicsHeight; }

GridPlace placeTextRun(SymbolGrid grid, TextRun run) {
    const double middle = (run.col + run.length / 2.0) * grid.cols / kTextCols;
    const long first = std::lround(middle - run.length / 2.0);
    const int col = static_cast<int>(std::clamp<long>(first, 0, std::max(0, grid.cols - run.length)));
    const int middleRow = gridRowOf(grid, (2 * run.row + run.height) * kCellHeight / 2);
    const int row = std::clamp(middleRow - run.height / 2, 0, std::max(0, grid.rows - run.height));
    return {row, col};
}

}  // namespace tembrix
