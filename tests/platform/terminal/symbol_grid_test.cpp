#include "platform/terminal/symbol_grid.h"

#include <gtest/gtest.h>

namespace tembrix {
namespace {

// 80 x 24 is too small (the host says so); a cell is never narrower than a pixel.
TEST(SymbolGrid, TheLargestGridOfTheChartsShapeThatFits) {
    const struct {
        int cols, rows;
        SymbolGrid expected;
    } cases[] = {
        {80, 24, {80, 30}},  {80, 30, {80, 30}},   {87, 40, {80, 30}},   {120, 32, {80, 30}},  {88, 33, {88, 33}},
        {100, 40, {96, 36}}, {120, 40, {104, 39}}, {160, 60, {160, 60}}, {200, 50, {128, 48}}, {1000, 1000, {640, 240}},
    };
    for (const auto& c : cases) {
        const SymbolGrid grid = symbolGridFor(c.cols, c.rows);
        EXPECT_EQ(grid, c.expected) << c.cols << " x " << c.rows << " gave " << grid.cols << " x " << grid.rows;
    }
}

TEST(SymbolGrid, CellsTileTheScreenAndEachPixelFindsItsCell) {
    for (const SymbolGrid grid : {SymbolGrid{}, SymbolGrid{104, 39}, SymbolGrid{96, 36}, SymbolGrid{640, 240}}) {
        int x = 0;
        for (int col = 0; col < grid.cols; ++col) {
            const PixelBox box = cellBox(grid, 0, col);
            ASSERT_EQ(box.x0, x) << grid.cols << " col " << col;
            ASSERT_GE(box.width, kGraphicsWidth / grid.cols) << grid.cols << " col " << col;
            ASSERT_LE(box.width, (kGraphicsWidth + grid.cols - 1) / grid.cols) << grid.cols << " col " << col;
            for (; x < box.x0 + box.width; ++x) ASSERT_EQ(gridColumnOf(grid, x), col) << grid.cols << " x " << x;
        }
        EXPECT_EQ(x, kGraphicsWidth);
        int y = 0;
        for (int row = 0; row < grid.rows; ++row) {
            const PixelBox box = cellBox(grid, row, 0);
            ASSERT_EQ(box.y0, y) << grid.rows << " row " << row;
            ASSERT_GE(box.height, kGraphicsHeight / grid.rows) << grid.rows << " row " << row;
            ASSERT_LE(box.height, (kGraphicsHeight + grid.rows - 1) / grid.rows) << grid.rows << " row " << row;
            for (; y < box.y0 + box.height; ++y) ASSERT_EQ(gridRowOf(grid, y), row) << grid.rows << " y " << y;
        }
        EXPECT_EQ(y, kGraphicsHeight);
    }
    EXPECT_EQ(cellBox({}, 2, 3), (PixelBox{24, 32, 8, 16}));
}

TEST(SymbolGrid, TextRunsKeepTheirMiddleAndStayWhole) {
    const struct {
        SymbolGrid grid;
        TextRun run;
        GridPlace expected;
    } cases[] = {
        {{}, {0, 0, 5}, {0, 0}},
        {{}, {29, 75, 5}, {29, 75}},
        {{104, 39}, {0, 31, 19}, {0, 43}},    // middle 40.5 of 80 -> 52.65 of 104
        {{104, 39}, {1, 4, 6}, {2, 6}},       // middle 7 -> 9.1; pixel row 24 starts row 2
        {{104, 39}, {29, 75, 5}, {38, 98}},   // the last text row's middle, pixel 472, in row 38
        {{104, 39}, {24, 15, 2}, {31, 20}},   // "-5" under the frame: pixel row 392 of 381-392
        {{160, 60}, {0, 0, 3}, {1, 2}},       // middle 1.5 -> 3; pixel row 8 is in row 1
        {{160, 60}, {10, 78, 2}, {21, 157}},  // at the right edge
        {{640, 240}, {5, 79, 1}, {44, 636}},
        // Blocks of rows: their middle row (pixel 112, in row 8 of 96 x 36) too.
        {{}, {5, 14, 12, 4}, {5, 14}},
        {{96, 36}, {5, 14, 12, 4}, {6, 18}},
        {{96, 36}, {27, 0, 12, 3}, {33, 1}},  // the bottom rows: middle pixel 456 in row 34
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeTextRun(c.grid, c.run), c.expected)
            << c.grid.cols << " x " << c.grid.rows << ": row " << c.run.row << " col " << c.run.col;
}

}  // namespace
}  // namespace tembrix
