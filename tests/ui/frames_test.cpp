#include "ui/frames.h"

#include <gtest/gtest.h>

#include <string>

#include "host/drawing_host.h"
#include "host/host.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

class FramesTest : public ::testing::Test {
protected:
    DrawingHost host;
    Font font;
    Console con{host, font};

    // Fills rows 1..24 with a letter per row, so scrolling and overwriting show.
    void fillRows() {
        for (int r = 1; r <= 24; ++r) {
            con.moveCursor(r, 1);
            con.writeText(std::string(80, static_cast<char>('a' + r - 1)));
        }
    }
    std::string row(int r) const { return test::rowBytes(con.screen(), r); }
    std::string filled(int r) const { return std::string(80, static_cast<char>('a' + r - 1)); }
};

const std::string kTop = "\xDA" + std::string(78, '\xC4') + "\xBF";
const std::string kBottom = "\xC0" + std::string(78, '\xC4') + "\xD9";

std::string sides(char inside) { return "\xB3" + std::string(78, inside) + "\xB3"; }

TEST_F(FramesTest, FrameEndingOnLastWindowRowDoesNotScroll) {
    fillRows();
    drawFrame(con, 22, 24, 14, 1);
    for (int r = 1; r <= 21; ++r) EXPECT_EQ(row(r), filled(r)) << "row " << r;
    EXPECT_EQ(row(22), kTop);
    EXPECT_EQ(row(23), sides(filled(23)[0])) << "the inside is not cleared";
    EXPECT_EQ(row(24), kBottom);
    for (int c : {1, 40, 80}) {
        EXPECT_EQ(test::attrAt(con.screen(), 22, c), "1e.");
        EXPECT_EQ(test::attrAt(con.screen(), 24, c), "1e.");
    }
    EXPECT_EQ(test::attrAt(con.screen(), 23, 1), "1e.");
    EXPECT_EQ(test::attrAt(con.screen(), 23, 80), "1e.");
    EXPECT_EQ(test::attrAt(con.screen(), 23, 2), "07.") << "inside cells keep their colours";
    EXPECT_EQ(con.foreground(), 14) << "colours stay set for the caller";
    EXPECT_EQ(con.background(), 1);
}

TEST_F(FramesTest, AdjacentRowsGiveTwoLinesAndNoSides) {
    fillRows();
    drawFrame(con, 3, 4, 10, 0);
    EXPECT_EQ(row(2), filled(2));
    EXPECT_EQ(row(3), kTop);
    EXPECT_EQ(row(4), kBottom);
    EXPECT_EQ(row(5), filled(5));
}

TEST_F(FramesTest, SecondFrameKeepsTheFirst) {
    drawFrame(con, 1, 5, 14, 0);
    drawFrame(con, 6, 18, 10, 0);
    EXPECT_EQ(row(1), kTop);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(row(r), sides(' ')) << "row " << r;
    EXPECT_EQ(row(5), kBottom);
    EXPECT_EQ(row(6), kTop);
    EXPECT_EQ(row(18), kBottom);
    EXPECT_EQ(test::attrAt(con.screen(), 1, 1), "0e.");
    EXPECT_EQ(test::attrAt(con.screen(), 6, 1), "0a.");
}

TEST_F(FramesTest, FrameOnGraphicsScreenSwitchesToClearedTextScreen) {
    fillRows();
    con.setScreenMode(12);
    drawFrame(con, 10, 12, 9, 0);
    EXPECT_EQ(con.screen().mode, 0);
    EXPECT_EQ(row(9), std::string(80, ' '));
    EXPECT_EQ(row(10), kTop);
    EXPECT_EQ(row(11), sides(' '));
    EXPECT_EQ(row(12), kBottom);
}

TEST_F(FramesTest, FrameColoursRoundHalvesToEven) {
    drawFrame(con, 1, 2, 12.5, 2.5);
    EXPECT_EQ(test::attrAt(con.screen(), 1, 1), "2c.");
    drawFrame(con, 1, 2, 13.5, 0.6);
    EXPECT_EQ(test::attrAt(con.screen(), 1, 1), "1e.");
}

TEST_F(FramesTest, CentredTextColumns) {
    struct Case {
        std::size_t length;
        int blanks;  // also the column before the text
    };
    // From the title rule: 40 - length / 2 blanks, then the text.
    const Case cases[] = {{19, 31}, {20, 30}, {1, 40}, {2, 39}, {64, 8}, {79, 1}, {80, 0}};
    for (const Case& c : cases) {
        fillRows();
        con.moveCursor(5, 1);
        const std::string text(c.length, 'X');
        writeCentred(con, text, 13);
        const std::string expected =
            std::string(static_cast<std::size_t>(c.blanks), ' ') + text + filled(5).substr(c.blanks + c.length);
        EXPECT_EQ(row(5), expected) << "length " << c.length;
        EXPECT_EQ(row(6), filled(6)) << "length " << c.length;
        EXPECT_EQ(con.cursorRow(), 6) << "length " << c.length << ": one line end, also after a full row";
        EXPECT_EQ(con.cursorColumn(), 1) << "length " << c.length;
    }
}

TEST_F(FramesTest, CentredTextChangesOnlyTheForeground) {
    con.setColor(7, 4);
    con.moveCursor(3, 1);
    writeCentred(con, "Taipei", 14.5);
    EXPECT_EQ(row(3).substr(0, 43), std::string(37, ' ') + "Taipei");
    EXPECT_EQ(test::attrAt(con.screen(), 3, 1), "4e.") << "blanks in the current background";
    EXPECT_EQ(test::attrAt(con.screen(), 3, 38), "4e.");
    EXPECT_EQ(con.foreground(), 14);
    EXPECT_EQ(con.background(), 4);
}

}  // namespace
}  // namespace tembrix
