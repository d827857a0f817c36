#include "charts/fit_quality.h"

#include <gtest/gtest.h>

#include <string>

#include "host/drawing_host.h"
#include "screen/console.h"

namespace tembrix {
namespace {

std::string shadowText(const PcScreen& screen, int row, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) out += static_cast<char>(screen.shadowCell(row, c).ch);
    return out;
}

TEST(ShowFitQuality, WritesRSquaredLineAtRow23Column56) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"r741a43.PRB", "R\xFD = 0.9996 "},  // Tainan humidity
        {"r692a28.PRB", "R\xFD = 0.9983 "},
        {"r744a28.PRB", "R\xFD = 0.9990 "},
        {"r777a28.PRB", "R\xFD = 0.9973 "},
    };
    DrawingHost host;
    Font font;
    for (const Case& c : cases) {
        Console console(host, font);
        console.setScreenMode(12);
        console.setColor(11);
        showFitQuality(console, c.name);
        EXPECT_EQ(shadowText(console.screen(), 23, 56, 67), c.text) << c.name;
        EXPECT_EQ(console.screen().shadowCell(23, 56).fg, 11);
        EXPECT_EQ(shadowText(console.screen(), 23, 50, 55), "      ");
        EXPECT_EQ(console.cursorRow(), 24);
        EXPECT_EQ(console.cursorColumn(), 1);
    }
}

TEST(ShowFitQuality, WithoutCurveOnlyMovesTheCursor) {
    DrawingHost host;
    Font font;
    for (const char* name : {"r759a28.PRB", "mydata.PRB"}) {
        Console console(host, font);
        console.setScreenMode(12);
        PcScreen before = console.screen();
        showFitQuality(console, name);
        EXPECT_EQ(console.screen().shadow, before.shadow) << name;
        EXPECT_EQ(console.cursorRow(), 23);
        EXPECT_EQ(console.cursorColumn(), 56);
    }
}

}  // namespace
}  // namespace tembrix
