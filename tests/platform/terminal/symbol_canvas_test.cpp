#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/drawing_host.h"
#include "platform/terminal/symbol_canvas.h"
#include "screen/console.h"
#include "screen/font.h"
#include "support/test_support.h"
#include "textio/cp437.h"

namespace tembrix {
namespace {

const SymbolCell& at(const std::vector<SymbolCell>& cells, int row, int col) {
    return cells[static_cast<std::size_t>((row - 1) * kTextCols + col - 1)];
}

// A graphics screen in pixel coordinates (the whole screen, y downwards).
struct Drawing {
    DrawingHost host;
    Console con{host, defaultFont()};
    Drawing() {
        con.setScreenMode(12);
        con.setWorldWindow(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1, true);
    }
    const PcScreen& screen() { return con.screen(); }
};

TEST(SymbolCanvas, ChartTextStaysTextAndLinesBecomeLineCharacters) {
    Drawing d;
    d.con.setColor(14, 1);
    d.con.moveCursor(2, 5);
    d.con.writeText(
        "T 25\xF8"
        "C");
    d.con.setColor(15, 0);
    d.con.moveCursor(10, 30);
    d.con.writeText("RH");
    // A line through the middle of row 10, column 30 ("R"), one along the top
    // of column 31 ("H", above its glyph), and one through empty cells further on.
    d.con.drawLine(29 * 8, 9 * 16 + 8, 29 * 8 + 7, 9 * 16 + 8, 12);
    d.con.drawLine(30 * 8, 9 * 16, 30 * 8 + 7, 9 * 16, 12);
    d.con.drawLine(40 * 8, 9 * 16 + 7, 60 * 8, 9 * 16 + 7, 12);

    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kTextCols * kGraphicsRows));
    const char32_t title[] = {U'T', U' ', U'2', U'5', U'\u00B0', U'C'};
    for (int i = 0; i < 6; ++i) {
        const SymbolCell& cell = at(cells, 2, 5 + i);
        EXPECT_EQ(cell.ch, title[i]) << "column " << 5 + i;
        if (title[i] != U' ') {
            EXPECT_EQ(cell.fg, 14) << "column " << 5 + i;
        }
        EXPECT_EQ(cell.bg, 1) << "column " << 5 + i;
    }
    // "H" with a line over its background is still text; "R" crossed through its glyph is not.
    EXPECT_EQ(at(cells, 10, 31).ch, U'H');
    EXPECT_NE(at(cells, 10, 30).ch, U'R');
    // The line through empty cells is a line character in its own colour on black.
    for (int col = 42; col <= 60; ++col) EXPECT_EQ(at(cells, 10, col), (SymbolCell{U'\u2500', 12, 0})) << col;
    EXPECT_EQ(at(cells, 20, 70), (SymbolCell{U' ', 0, 0}));
}

TEST(SymbolCanvas, LinesTakeTheCharacterOfTheirShapeAndPlace) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int row, col;
        char32_t expected;
    } cases[] = {
        {"horizontal, middle", 80, 200, 200, 200, 13, 15, U'\u2500'},
        {"horizontal, top pixel row", 80, 192, 200, 192, 13, 15, U'\u2594'},
        {"horizontal, bottom pixel row", 80, 207, 200, 207, 13, 15, U'\u2581'},
        {"vertical, middle", 163, 100, 163, 300, 12, 21, U'\u2502'},
        {"vertical, left pixel column", 160, 100, 160, 300, 12, 21, U'\u258F'},
        {"vertical, right pixel column", 167, 100, 167, 300, 12, 21, U'\u2595'},
        {"falling diagonal", 160, 160, 200, 240, 12, 22, U'\u2572'},
        {"rising diagonal", 160, 240, 200, 160, 12, 24, U'\u2571'},
        {"shallow slope reads as horizontal", 80, 200, 240, 216, 13, 15, U'\u2500'},
    };
    for (const Case& c : cases) {
        Drawing d;
        d.con.drawLine(c.x1, c.y1, c.x2, c.y2, 10);
        SymbolCanvas canvas;
        EXPECT_EQ(at(canvas.render(d.screen(), defaultFont()), c.row, c.col), (SymbolCell{c.expected, 10, 0}))
            << c.what;
    }
    // A box's corners and a dashed side: the frame stays whole.
    Drawing d;
    d.con.drawBox(100, 56, 300, 250, 14);
    d.con.drawLine(100, 120, 103, 120, 14);  // a tick on the left side
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    EXPECT_EQ(at(cells, 4, 13).ch, U'\u250C');
    EXPECT_EQ(at(cells, 4, 38).ch, U'\u2510');
    EXPECT_EQ(at(cells, 16, 13).ch, U'\u2514');
    EXPECT_EQ(at(cells, 16, 38).ch, U'\u2518');
    EXPECT_EQ(at(cells, 8, 13).ch, U'\u251C');
    for (int col = 14; col <= 37; ++col) {
        EXPECT_EQ(at(cells, 4, col).ch, U'\u2500') << col;
        EXPECT_EQ(at(cells, 16, col).ch, U'\u2500') << col;
    }
    for (int row = 5; row <= 15; ++row)
        if (row != 8) {
            EXPECT_EQ(at(cells, row, 38).ch, U'\u2502') << row;
        }
}

bool isLineCharacter(char32_t ch) {
    return (ch >= U'\u2500' && ch <= U'\u257F') || ch == U'\u2581' || ch == U'\u2594' || ch == U'\u258F' ||
           ch == U'\u2595';
}

// The grids a chart is drawn on: its own, the largest on 120 x 40 and 100 x
// 40 terminals, and one of 4 x 8 pixels a cell.
const SymbolGrid kGrids[] = {{80, 30}, {104, 39}, {96, 36}, {160, 60}};

std::string gridName(SymbolGrid grid) { return std::to_string(grid.cols) + " x " + std::to_string(grid.rows); }

// The grid's cell (row * cols + col, from 0) of a pixel.
int cellOf(SymbolGrid grid, int x, int y) { return gridRowOf(grid, y) * grid.cols + gridColumnOf(grid, x); }

// The cells that hold pixels of colour c.
std::set<int> cellsOfColour(const PcScreen& screen, int c, SymbolGrid grid) {
    std::set<int> cells;
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x)
            if (screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)] == c) cells.insert(cellOf(grid, x, y));
    return cells;
}

TEST(SymbolCanvas, EveryCellALineCrossesIsALineCharacterOfIt) {
    // Sloped edges as the AWS stages have them, steep and shallow, the
    // outline of a box, and a curve of short segments as the distribution
    // charts draw theirs; each in a colour of its own on black.
    struct Line {
        std::vector<std::pair<double, double>> points;
        int colour;
    };
    std::vector<Line> lines = {
        {{{100, 60}, {130, 300}}, 15},  // steep
        {{{150, 60}, {400, 110}}, 14},  // shallow
        {{{420, 60}, {520, 200}}, 13},  // between
        {{{200, 150}, {300, 150}, {300, 230}, {200, 230}, {200, 150}}, 10},
    };
    Line curve{{}, 11};
    for (int i = 0; i <= 40; ++i) {
        const double x = 330 + i * 6.0, t = (i - 20) / 20.0;
        curve.points.emplace_back(x, 460 - 200 * (1 - t * t));
    }
    lines.push_back(curve);
    Drawing all;
    for (const Line& line : lines)
        for (std::size_t i = 1; i < line.points.size(); ++i)
            all.con.drawLine(line.points[i - 1].first, line.points[i - 1].second, line.points[i].first,
                             line.points[i].second, line.colour);
    for (const SymbolGrid grid : kGrids) {
        SymbolCanvas canvas;
        const std::vector<SymbolCell>& cells = canvas.render(all.screen(), defaultFont(), grid);
        for (const Line& line : lines) {
            int wrong = 0;
            for (int cell : cellsOfColour(all.screen(), line.colour, grid)) {
                const SymbolCell& shown = cells[static_cast<std::size_t>(cell)];
                if (!isLineCharacter(shown.ch) || shown.fg != line.colour) {
                    ++wrong;
                    ADD_FAILURE() << gridName(grid) << ", colour " << line.colour << ": row " << cell / grid.cols + 1
                                  << " col " << cell % grid.cols + 1 << " shows U+" << std::hex
                                  << static_cast<unsigned>(shown.ch) << std::dec << " in " << int(shown.fg) << " on "
                                  << int(shown.bg);
                }
            }
            EXPECT_EQ(wrong, 0) << gridName(grid) << ", colour " << line.colour;
        }
    }
}

// A pixel of a one-pixel line of colour c: the colour stops on both sides across it.
bool onThinLine(const PcScreen& screen, int x, int y, int c) {
    auto at = [&](int px, int py) {
        return px < 0 || py < 0 || px >= kGraphicsWidth || py >= kGraphicsHeight
                   ? -1
                   : screen.pixels[static_cast<std::size_t>(py * kGraphicsWidth + px)];
    };
    return at(x, y) == c && ((at(x - 1, y) != c && at(x + 1, y) != c) || (at(x, y - 1) != c && at(x, y + 1) != c));
}

// Whether most of the cell's pixels are of colour c: the joint map's PS
// line over a class area of its own colour, where the line cannot be seen.
bool mostlyOfColour(const PcScreen& screen, SymbolGrid grid, int cell, int c) {
    const PixelBox box = cellBox(grid, cell / grid.cols, cell % grid.cols);
    int count = 0;
    for (int y = box.y0; y < box.y0 + box.height; ++y)
        for (int x = box.x0; x < box.x0 + box.width; ++x) count += screen.pixel(x, y) == c;
    return 2 * count > box.width * box.height;
}

// The charts' lines in symbols: the joint map's PS, AWS stages and joins,
// the distribution curves with their markers. Every cell of the data area
// (rows 4 to 24, columns 13 to 69 of the chart's own grid) that a line's
// pixels cross, but for the chart's own text, shows a line character, so that
// each line is a path of them from cell to cell, on every grid (but where
// the line runs through an area of its own colour).
TEST(SymbolCanvas, ChartLinesAreLineCharactersAlongTheirWholeLength) {
    const std::pair<const char*, std::vector<int>> charts[] = {
        {"5{Enter}a{Enter}1{Enter}", {15, 10, 13}},  // joint map
        {"5{Enter}b{Enter}", {14}},                  // dry bulb
        {"5{Enter}d{Enter}", {14}},                  // cumulative dry bulb
        {"5{Enter}f{Enter}", {14}},                  // wet bulb
        {"5{Enter}h{Enter}", {14}},                  // wet bulb depression
    };
    test::TempDir dir;
    for (const auto& [keys, colours] : charts) {
        const ScriptOutcome chart = test::run(dir.path(), std::string("{Enter}") + keys);
        ASSERT_EQ(chart.screen.mode, 12) << keys;
        // On 96 x 36 one cell of the PS outline, where it runs along a class
        // area of its own colour that the map's next row cuts, is a block.
        for (const SymbolGrid grid : {SymbolGrid{80, 30}, SymbolGrid{104, 39}, SymbolGrid{160, 60}}) {
            SymbolCanvas canvas;
            const std::vector<SymbolCell>& cells = canvas.render(chart.screen, defaultFont(), grid);
            for (const int colour : colours) {
                std::set<int> crossed;
                for (int y = 3 * kCellHeight; y < 24 * kCellHeight; ++y)
                    for (int x = 12 * kCellWidth; x < 69 * kCellWidth; ++x) {
                        const Cell& text = chart.screen.shadowCell(y / kCellHeight + 1, x / kCellWidth + 1);
                        const char32_t shown = cells[static_cast<std::size_t>(cellOf(grid, x, y))].ch;
                        // Where the chart's text is drawn the line goes under it.
                        const bool textThere = shown < 0x2500 && shown != U' ';
                        if (text.ch == ' ' && !textThere && onThinLine(chart.screen, x, y, colour))
                            crossed.insert(cellOf(grid, x, y));
                    }
                ASSERT_GT(crossed.size(), 10u) << keys << " colour " << colour;
                std::string broken;
                for (int cell : crossed)
                    if (!isLineCharacter(cells[static_cast<std::size_t>(cell)].ch) &&
                        !mostlyOfColour(chart.screen, grid, cell, colour)) {
                        broken += ' ';
                        broken += std::to_string(cell / grid.cols + 1) + "/" + std::to_string(cell % grid.cols + 1);
                    }
                EXPECT_EQ(broken, "") << keys << " on " << gridName(grid) << ", colour " << colour
                                      << ", cells (row/col) of " << crossed.size() << " that show no line";
            }
        }
    }
}

TEST(SymbolCanvas, AStripLeftBetweenTwoAreasIsNoLineButALineOverAnAreaIs) {
    Drawing d;
    // Map rows that overlap: a one-pixel strip of 4 left between 2 above and 6 below.
    d.con.fillBox(160, 160, 200, 167, 2);
    d.con.fillBox(160, 168, 200, 168, 4);
    d.con.fillBox(160, 169, 200, 175, 6);
    // A line drawn through one area of colour 1.
    d.con.fillBox(240, 160, 280, 175, 1);
    d.con.drawLine(240, 168, 280, 168, 15);
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    EXPECT_FALSE(at(cells, 11, 23).ch >= U'\u2500' && at(cells, 11, 23).ch <= U'\u257F') << "strip";
    EXPECT_TRUE(at(cells, 11, 23).fg != 4 && at(cells, 11, 23).bg != 4) << "the strip is outweighed by its neighbours";
    EXPECT_EQ(at(cells, 11, 33), (SymbolCell{U'\u2500', 15, 1}));
}

TEST(SymbolCanvas, AFrameLineUnderATextRowIsShownAboveIt) {
    Drawing d;
    d.con.setColor(11, 0);
    d.con.moveCursor(25, 16);
    d.con.writeText("-5");
    d.con.drawLine(96, 384, 300, 384, 14);  // the top pixel row of text row 25, drawn over the labels
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    EXPECT_EQ(at(cells, 25, 16).ch, U'-');
    EXPECT_EQ(at(cells, 25, 17).ch, U'5');
    EXPECT_EQ(at(cells, 24, 16), (SymbolCell{U'\u2581', 14, 0}));
    EXPECT_EQ(at(cells, 24, 17), (SymbolCell{U'\u2581', 14, 0}));
    EXPECT_EQ(at(cells, 25, 20), (SymbolCell{U'\u2594', 14, 0}));
    // On 104 x 39 the label's row (pixels 381-392) holds the line too: it
    // shows in the row above the label and as a line beside it.
    const SymbolGrid grid{104, 39};
    SymbolCanvas larger;
    const std::vector<SymbolCell>& big = larger.render(d.screen(), defaultFont(), grid);
    auto cell = [&](int row, int col) { return big[static_cast<std::size_t>(row * grid.cols + col)]; };
    EXPECT_EQ(cell(31, 20).ch, U'-');
    EXPECT_EQ(cell(31, 21).ch, U'5');
    EXPECT_EQ(cell(30, 20), (SymbolCell{U'\u2581', 14, 0}));
    EXPECT_EQ(cell(30, 21), (SymbolCell{U'\u2581', 14, 0}));
    for (int col = 16; col <= 38; ++col)
        if (col < 20 || col > 21) {
            EXPECT_EQ(cell(31, col), (SymbolCell{U'\u2500', 14, 0})) << col;
        }
}

TEST(SymbolCanvas, FifteenLegendColoursGiveFifteenLooks) {
    // Boxes of the joint map's legend: about 17 x 10 pixels, one per text row.
    Drawing d;
    for (int k = 1; k <= 15; ++k) d.con.fillBox(615, 82 + 15.9 * k, 631, 92 + 15.9 * k, k);
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    std::set<std::tuple<char32_t, int, int, char32_t, int, int>> looks;
    for (int k = 1; k <= 15; ++k) {
        const SymbolCell& a = at(cells, k + 6, 78);
        const SymbolCell& b = at(cells, k + 6, 79);
        // Only the box's own colour and black.
        EXPECT_TRUE((a.fg == k || a.bg == k) && (a.fg == 0 || a.bg == 0)) << "class " << k;
        looks.insert({a.ch, a.fg, a.bg, b.ch, b.fg, b.bg});
    }
    EXPECT_EQ(looks.size(), 15u);
}

TEST(SymbolCanvas, BlocksTakeTheNearestSymbolAndColours) {
    Drawing d;
    d.con.fillBox(80, 160, 87, 167, 9);  // upper half light blue
    d.con.fillBox(80, 168, 87, 175, 1);  // lower half blue
    d.con.fillBox(96, 160, 99, 175, 4);  // left half red, right half black
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont());
    const SymbolCell halves = at(cells, 11, 11);
    EXPECT_TRUE(halves == (SymbolCell{U'\u2580', 9, 1}) || halves == (SymbolCell{U'\u2584', 1, 9}));
    const SymbolCell left = at(cells, 11, 13);
    EXPECT_TRUE(left == (SymbolCell{U'\u258C', 4, 0}) || left == (SymbolCell{U'\u2590', 0, 4}));
    // Without bright backgrounds the bright half is the foreground.
    SymbolCanvas dim(false);
    EXPECT_EQ(at(dim.render(d.screen(), defaultFont()), 11, 11), (SymbolCell{U'\u2580', 9, 1}));
}

TEST(SymbolCanvas, CrossHairIsOneGlyphAtEveryPositionAndCachedFramesMatchFreshOnes) {
    Drawing d;
    d.con.drawBox(96, 56, 554, 384, 14);
    d.con.setColor(14);
    for (double x = 100; x < 550; x += 3)
        d.con.drawLine(x, 380 - (x - 100) * 0.7, x + 3, 380 - (x + 3 - 100) * 0.7, 14);
    for (const SymbolGrid grid : kGrids) {
        SymbolCanvas cached;
        cached.render(d.screen(), defaultFont(), grid);
        // The rows the line (pixels 63 to 377) fills, and the frame's top row (pixel 56).
        int firstRow = 0, lastRow = 0;
        while ((firstRow + 1) * kGraphicsHeight / grid.rows <= 63) ++firstRow;
        while ((lastRow + 1) * kGraphicsHeight / grid.rows <= 377) ++lastRow;
        const int frameRow = 56 * grid.rows / kGraphicsHeight;
        for (int x = 240; x < 260; ++x) {
            d.con.drawLine(x, 63, x, 377, 5);
            const std::vector<SymbolCell> shown = cached.render(d.screen(), defaultFont(), grid);
            // Two columns of the line and the cells beside them, a few of the curve.
            EXPECT_LE(cached.convertedCells(), 2 * (lastRow - firstRow + 3) + 6) << gridName(grid) << " " << x;
            SymbolCanvas fresh;
            EXPECT_EQ(shown, fresh.render(d.screen(), defaultFont(), grid)) << gridName(grid) << " " << x;
            int col = 0;
            while ((col + 1) * kGraphicsWidth / grid.cols <= x) ++col;
            auto cell = [&](int row, int c) { return shown[static_cast<std::size_t>(row * grid.cols + c)]; };
            for (int row = firstRow + 1; row < lastRow; ++row)
                EXPECT_EQ(cell(row, col), kCrossHairCell) << gridName(grid) << " " << x << " row " << row;
            for (int c = 0; c < grid.cols; ++c)
                if (c != col) {
                    EXPECT_NE(cell((firstRow + lastRow) / 2, c), kCrossHairCell) << gridName(grid) << " " << x;
                }
            if (frameRow < firstRow) {
                EXPECT_EQ(cell(frameRow, col).ch, U'\u2500') << gridName(grid) << ": the frame keeps its top at " << x;
            }
            d.con.drawLine(x, 63, x, 377, 0);
        }
        // Drawn over the curve, erased again: the cache gives back the chart as it was.
        SymbolCanvas fresh;
        EXPECT_EQ(cached.render(d.screen(), defaultFont(), grid), fresh.render(d.screen(), defaultFont(), grid))
            << gridName(grid);
    }
}

// On a larger grid a label keeps its characters side by side at its place in
// the picture, and no piece of a glyph shows as a symbol around it.
TEST(SymbolCanvas, LabelsOnALargerGridStayWholeAtTheirPlace) {
    Drawing d;
    d.con.setColor(14, 1);
    d.con.moveCursor(2, 5);
    d.con.writeText(
        "T 25\xF8"
        "C");
    d.con.setColor(11, 0);
    d.con.moveCursor(12, 60);
    d.con.writeText("Prob,%");
    const struct {
        SymbolGrid grid;
        int row, col;  // where each label starts, from 0: its middle where it was
        int probRow, probCol;
    } cases[] = {
        {{104, 39}, 2, 6, 15, 78},    // middles 7 and 62 of 80 -> 9.1 and 80.6 of 104
        {{160, 60}, 3, 11, 23, 121},  // -> 14 and 124; pixel rows 24 and 184
    };
    for (const auto& c : cases) {
        SymbolCanvas canvas;
        const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont(), c.grid);
        auto at = [&](int row, int col) { return cells[static_cast<std::size_t>(row * c.grid.cols + col)]; };
        const char32_t title[] = {U'T', U' ', U'2', U'5', U'\u00B0', U'C'};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(at(c.row, c.col + i).ch, title[i]) << gridName(c.grid) << " column " << c.col + i;
            EXPECT_EQ(at(c.row, c.col + i).bg, 1) << gridName(c.grid) << " column " << c.col + i;
        }
        EXPECT_EQ(at(c.row, c.col + 2).fg, 14);
        const char32_t prob[] = {U'P', U'r', U'o', U'b', U',', U'%'};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(at(c.probRow, c.probCol + i), (SymbolCell{prob[i], 11, 0})) << gridName(c.grid) << " " << i;
        // Elsewhere nothing in the labels' colours: the glyphs are gone from the picture.
        for (int row = 0; row < c.grid.rows; ++row)
            for (int col = 0; col < c.grid.cols; ++col) {
                const bool label = (row == c.row && col >= c.col && col < c.col + 6) ||
                                   (row == c.probRow && col >= c.probCol && col < c.probCol + 6);
                if (label) continue;
                const SymbolCell cell = at(row, col);
                EXPECT_TRUE(cell.ch == U' ' || (cell.fg != 14 && cell.fg != 11))
                    << gridName(c.grid) << " row " << row << " col " << col << " U+" << std::hex
                    << static_cast<unsigned>(cell.ch);
            }
    }
}

// A box drawn in text (a cumulative chart's read-out) stays one box on a
// larger grid: its rows one under the other, its sides under its corners,
// the text inside as it was.
TEST(SymbolCanvas, ATextBoxStaysWholeOnALargerGrid) {
    Drawing d;
    d.con.setColor(15, 0);
    const char* box[] = {
        "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
        "\xBA 15.00 \xF8"
        "C \xBA",
        "\xBA  0.10  % \xBA",
        "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
    };
    for (int row = 0; row < 4; ++row) {
        d.con.moveCursor(6 + row, 15);
        d.con.writeText(box[row]);
    }
    // Rows 5-8, columns 14-25 from 0: middle column 20 of 80 is 24 of 96,
    // the middle pixel row 112 is in row 8 of 96 x 36.
    const SymbolGrid grid{96, 36};
    SymbolCanvas canvas;
    const std::vector<SymbolCell>& cells = canvas.render(d.screen(), defaultFont(), grid);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 12; ++col) {
            const auto ch = static_cast<unsigned char>(box[row][col]);
            const SymbolCell expected = ch == ' ' ? SymbolCell{U' ', 0, 0} : SymbolCell{cp437ToUnicode()[ch], 15, 0};
            EXPECT_EQ(cells[static_cast<std::size_t>((6 + row) * grid.cols + 18 + col)], expected)
                << "row " << row << " col " << col;
        }
}

TEST(SymbolCanvas, AGlyphCountsOnlyWhenEveryPixelMatches) {
    Font font;
    font.glyphs['A'].fill(0x18);  // a vertical bar two pixels wide
    PcScreen screen;
    screen.mode = 12;
    screen.shadowCell(1, 1) = Cell{'A', 10, 4, false};
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)] = (x == 3 || x == 4) ? 10 : 4;
    Cell shown;
    ASSERT_TRUE(cellShowsText(screen, font, 1, 1, shown));
    EXPECT_EQ(shown, (Cell{'A', 10, 4, false}));
    // The same pixels with colours swapped in the shadow grid are not that character.
    screen.shadowCell(1, 1) = Cell{'A', 4, 10, false};
    EXPECT_FALSE(cellShowsText(screen, font, 1, 1, shown));
    // A line across the background keeps the character; one through the glyph does not.
    screen.shadowCell(1, 1) = Cell{'A', 10, 4, false};
    for (int x : {0, 1, 2, 5, 6, 7}) screen.pixels[static_cast<std::size_t>(15 * kGraphicsWidth + x)] = 12;
    EXPECT_TRUE(cellShowsText(screen, font, 1, 1, shown));
    screen.pixels[static_cast<std::size_t>(15 * kGraphicsWidth + 3)] = 12;
    EXPECT_FALSE(cellShowsText(screen, font, 1, 1, shown));
    // A character mostly covered by other drawing is not taken for text.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (x != 3 && x != 4) screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)] = 2;
    screen.pixels[static_cast<std::size_t>(15 * kGraphicsWidth + 3)] = 10;
    EXPECT_FALSE(cellShowsText(screen, font, 1, 1, shown));
    // A cell of one colour is a blank in that colour, whatever the shadow grid says.
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + 8 + x)] = 13;
    screen.shadowCell(1, 2) = Cell{'A', 7, 0, false};
    ASSERT_TRUE(cellShowsText(screen, font, 1, 2, shown));
    EXPECT_EQ(shown, (Cell{' ', 13, 13, false}));
}

}  // namespace
}  // namespace tembrix
