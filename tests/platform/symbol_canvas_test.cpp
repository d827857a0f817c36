#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/symbol_canvas.h"
#include "host/drawing_host.h"
#include "screen/console.h"
#include "screen/font.h"

namespace tembrix {
namespace {

const SymbolCell& at(const std::vector<SymbolCell>& cells, int row, int col) {
    return cells[static_cast<std::size_t>((row - 1) * kTextCols + col - 1)];
}

TEST(SymbolCanvas, ChartTextStaysTextAndDrawingBecomesSymbols) {
    DrawingHost host;
    Console con(host, defaultFont());
    con.setScreenMode(12);
    con.setColor(14, 1);
    con.moveCursor(2, 5);
    con.writeText("T 25\xF8" "C");
    con.setColor(15, 0);
    con.moveCursor(10, 30);
    con.writeText("RH");
    // A line through the middle of row 10, column 30 ("R"), one along the top
    // of column 31 ("H", above its glyph), and one through empty cells further on.
    con.drawLine(29 * 8, 9 * 16 + 8, 29 * 8 + 7, 9 * 16 + 8, 12);
    con.drawLine(30 * 8, 9 * 16, 30 * 8 + 7, 9 * 16, 12);
    con.drawLine(40 * 8, 9 * 16 + 3, 60 * 8, 9 * 16 + 3, 12);

    SymbolCanvas canvas(SymbolColours::Indexed240);
    const std::vector<SymbolCell> cells = canvas.render(con.screen(), defaultFont());
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kTextCols * kGraphicsRows));

    const char32_t title[] = {U'T', U' ', U'2', U'5', U'\u00B0', U'C'};
    for (int i = 0; i < 6; ++i) {
        const SymbolCell& cell = at(cells, 2, 5 + i);
        EXPECT_TRUE(cell.pc) << "column " << 5 + i;
        EXPECT_EQ(cell.ch, title[i]) << "column " << 5 + i;
        EXPECT_EQ(cell.fg, title[i] == U' ' ? 1 : 14) << "column " << 5 + i;
        EXPECT_EQ(cell.bg, 1) << "column " << 5 + i;
    }
    // "H" with a line over its background is still text; "R" crossed through its glyph is not.
    EXPECT_TRUE(at(cells, 10, 31).pc);
    EXPECT_EQ(at(cells, 10, 31).ch, U'H');
    EXPECT_FALSE(at(cells, 10, 30).pc);
    // The line through empty cells is drawn with chafa's symbols in 240-colour numbers.
    const SymbolCell& line = at(cells, 10, 45);
    EXPECT_FALSE(line.pc);
    EXPECT_NE(line.ch, U' ');
    EXPECT_GE(line.fg, 16);
    EXPECT_LE(line.fg, 255);
    // An empty cell is a blank in the screen's own black.
    const SymbolCell& empty = at(cells, 20, 70);
    EXPECT_TRUE(empty.pc);
    EXPECT_EQ(empty.ch, U' ');
    EXPECT_EQ(empty.bg, 0);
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
        for (int x = 0; x < kCellWidth; ++x)
            screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + 8 + x)] = 13;
    screen.shadowCell(1, 2) = Cell{'A', 7, 0, false};
    ASSERT_TRUE(cellShowsText(screen, font, 1, 2, shown));
    EXPECT_EQ(shown, (Cell{' ', 13, 13, false}));
}

}  // namespace
}  // namespace tembrix
