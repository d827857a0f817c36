#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/drawing_host.h"
#include "host/host.h"
#include "screen/console.h"
#include "screen/font.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

// 0xF999 written out, highest bit first.
const std::string kDashBits = "1111100110011001";

class GraphicsTest : public ::testing::Test {
protected:
    DrawingHost host;
    Console con{host, defaultFont()};

    void SetUp() override { con.setScreenMode(12); }

    int pixel(int x, int y) const { return con.screen().pixel(x, y); }
    // Pixels (x1..x2, y) as hex digits.
    std::string rowPixels(int y, int x1, int x2) const {
        std::string s;
        for (int x = x1; x <= x2; ++x) s += "0123456789abcdef"[pixel(x, y)];
        return s;
    }
    std::string columnPixels(int x, int y1, int y2) const {
        std::string s;
        for (int y = y1; y <= y2; ++y) s += "0123456789abcdef"[pixel(x, y)];
        return s;
    }
    std::set<std::pair<int, int>> pixelsOf(int colour) const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < kGraphicsHeight; ++y)
            for (int x = 0; x < kGraphicsWidth; ++x)
                if (pixel(x, y) == colour) out.insert({x, y});
        return out;
    }
    // The dash pattern as hex digits: set bits in `on`, the others `off`, from phase onwards.
    static std::string dashes(int length, char on, char off, int phase = 0) {
        std::string s;
        for (int i = 0; i < length; ++i) s += kDashBits[(i + phase) % 16] == '1' ? on : off;
        return s;
    }
};

void expectIllegal(const std::function<void()>& op, const char* what) {
    try {
        op();
        ADD_FAILURE() << what << ": no error";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), "Illegal function call") << what;
    }
}

TEST_F(GraphicsTest, ChartWindowMapsWorldOntoViewportRoundingHalvesToEven) {
    con.setViewport(50, 40, 600, 400);
    con.setWorldWindow(-15, -5, 45, 105);
    // 550 / 60 pixels per degree across, 360 / 110 per per cent up.
    const std::vector<std::pair<double, int>> xs = {{-15, 50},
                                                    {45, 600},
                                                    {15, 325},
                                                    {0, 188} /* 187.5 */,
                                                    {30, 462} /* 462.5 */,
                                                    {-10, 96} /* 95.83 */,
                                                    {40, 554} /* 554.17 */,
                                                    {60, 738} /* 737.5, outside */};
    for (auto [x, px] : xs) EXPECT_EQ(con.pixelX(x), px) << "x " << x;
    const std::vector<std::pair<double, int>> ys = {
        {-5, 400}, {105, 40}, {50, 220}, {0, 384} /* 383.64 */, {100, 56} /* 56.36 */, {20, 318} /* 318.18 */,
        {120, -9} /* -9.09, above the viewport */};
    for (auto [y, py] : ys) EXPECT_EQ(con.pixelY(y), py) << "y " << y;

    con.setWorldWindow(45, 105, -15, -5);  // corners in either order
    EXPECT_EQ(con.pixelX(-15), 50);
    EXPECT_EQ(con.pixelY(-5), 400);
}

TEST_F(GraphicsTest, DownwardWindowPutsTheSmallerYAtTheTop) {
    con.setViewport(50, 40, 600, 400);
    con.setWorldWindow(0, 0, 79, 29, true);
    EXPECT_EQ(con.pixelY(0), 40);
    EXPECT_EQ(con.pixelY(29), 400);
    con.resetViewport();  // the legend's form over the whole screen
    EXPECT_EQ(con.pixelX(0), 0);
    EXPECT_EQ(con.pixelX(79), 639);
    EXPECT_EQ(con.pixelX(1), 8);  // 8.09
    EXPECT_EQ(con.pixelY(0), 0);
    EXPECT_EQ(con.pixelY(29), 479);
    EXPECT_EQ(con.pixelY(1), 17);  // 16.52
}

TEST_F(GraphicsTest, ResetViewportMapsTheSameWindowOntoTheWholeScreen) {
    con.setViewport(50, 40, 600, 400);
    con.setWorldWindow(0, 0, 100, 100);
    EXPECT_EQ(con.pixelX(100), 600);
    con.resetViewport();
    EXPECT_EQ(con.pixelX(0), 0);
    EXPECT_EQ(con.pixelX(100), 639);
    EXPECT_EQ(con.pixelY(0), 479);
    EXPECT_EQ(con.pixelY(100), 0);
}

TEST_F(GraphicsTest, WithoutWorldWindowCoordinatesArePixelsFromTheViewportCorner) {
    con.setViewport(50, 40, 600, 400);
    EXPECT_EQ(con.pixelX(10), 60);
    EXPECT_EQ(con.pixelY(10), 50);
    con.setColor(9);
    con.plotPoint(0, 0);
    EXPECT_EQ(pixel(50, 40), 9);
    EXPECT_EQ(pixelsOf(9).size(), 1u);
}

TEST_F(GraphicsTest, DashedLinesRepeatThePatternHighestBitFirst) {
    con.fillBox(0, 0, 639, 479, 2);  // zero bits must leave this colour
    con.drawLine(10, 20, 50, 20, 4, 0xF999);
    EXPECT_EQ(rowPixels(20, 10, 50), dashes(41, '4', '2')) << "left to right";
    EXPECT_EQ(rowPixels(21, 10, 50), std::string(41, '2'));

    con.drawLine(50, 60, 10, 60, 4, 0xF999);
    std::string backwards = rowPixels(60, 10, 50);
    EXPECT_EQ(std::string(backwards.rbegin(), backwards.rend()), dashes(41, '4', '2')) << "from its own start";

    con.drawLine(30, 100, 30, 140, 5, 0xF999);
    EXPECT_EQ(columnPixels(30, 100, 140), dashes(41, '5', '2')) << "vertical";

    con.drawLine(200, 200, 240, 240, 6, 0xF999);
    std::string diagonal;
    for (int i = 0; i <= 40; ++i) diagonal += "0123456789abcdef"[pixel(200 + i, 200 + i)];
    EXPECT_EQ(diagonal, dashes(41, '6', '2')) << "one bit per pixel along a diagonal";
}

TEST_F(GraphicsTest, SolidLineIsAConnectedBresenhamLineBetweenItsEnds) {
    con.drawLine(10, 10, 60, 30, 7);  // shallow: one pixel per column
    const auto drawn = pixelsOf(7);
    EXPECT_EQ(drawn.size(), 51u);
    for (int x = 10; x <= 60; ++x) {
        int count = 0;
        for (int y = 0; y < 50; ++y) count += pixel(x, y) == 7;
        EXPECT_EQ(count, 1) << "column " << x;
        const double ideal = 10 + (x - 10) * 20.0 / 50.0;
        bool near = false;
        for (int y = 0; y < 50; ++y)
            if (pixel(x, y) == 7) near = std::abs(y - ideal) <= 0.5;
        EXPECT_TRUE(near) << "column " << x;
    }
    EXPECT_EQ(pixel(10, 10), 7);
    EXPECT_EQ(pixel(60, 30), 7);
}

TEST_F(GraphicsTest, ClippedDashedLineKeepsItsDashesWhereTheyFall) {
    con.setViewport(50, 40, 600, 400);
    // Starts 13 pixels left of the viewport: pixel 50 is bit 13 of the pattern.
    con.drawLine(-13, 10, 30, 10, 4, 0xF999);
    EXPECT_EQ(rowPixels(50, 50, 80), dashes(31, '4', '0', 13));
    EXPECT_EQ(rowPixels(50, 30, 49), std::string(20, '0'));
}

TEST_F(GraphicsTest, LineFromFarOutsideKeepsItsDirectionAndDashes) {
    con.setViewport(50, 40, 600, 400);
    con.drawLine(-1e9, -1e9, 100, 100, 3);
    for (int k = 0; k <= 100; ++k) EXPECT_EQ(pixel(50 + k, 40 + k), 3) << "diagonal pixel " << k;
    EXPECT_EQ(pixelsOf(3).size(), 101u);

    // 1e9 is a multiple of 16, so the dashes line up with the viewport corner.
    con.drawLine(-1e9, 200, 60, 200, 4, 0xF999);
    EXPECT_EQ(rowPixels(240, 50, 110), dashes(61, '4', '0'));
}

TEST_F(GraphicsTest, DrawingIsClippedToTheViewportCornersIncluded) {
    con.setViewport(50, 40, 600, 400);
    con.fillBox(-100, -100, 1000, 1000, 3);
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const bool inside = x >= 50 && x <= 600 && y >= 40 && y <= 400;
            ASSERT_EQ(pixel(x, y), inside ? 3 : 0) << x << "," << y;
        }
    con.drawLine(-1000, 100, 2000, 100, 5);
    EXPECT_EQ(rowPixels(140, 48, 52), "00555");
    EXPECT_EQ(rowPixels(140, 598, 602), "55500");
    con.drawLine(540, 300, 560, 320, 7);  // a slope across the right edge
    EXPECT_EQ(pixel(600, 350), 7);
    EXPECT_EQ(pixel(601, 351), 0);
    con.drawLine(-10, 350, 10, 370, 7);  // and across the bottom left corner
    EXPECT_EQ(pixel(50, 400), 7);
    EXPECT_EQ(pixel(51, 401), 0);
    con.setColor(8);
    con.plotPoint(550, 360);
    EXPECT_EQ(pixel(600, 400), 8) << "the far corner belongs to the viewport";
    con.drawLine(-60, -60, -10, -10, 6);  // wholly outside
    con.setColor(6);
    con.plotPoint(600, 600);
    EXPECT_TRUE(pixelsOf(6).empty());
}

TEST_F(GraphicsTest, BoxOutlineIncludesAllFourCorners) {
    con.drawBox(20, 15, 10, 10, 5);  // corners in either order
    for (int y = 0; y <= 25; ++y)
        for (int x = 0; x <= 30; ++x) {
            const bool inRect = x >= 10 && x <= 20 && y >= 10 && y <= 15;
            const bool edge = inRect && (x == 10 || x == 20 || y == 10 || y == 15);
            EXPECT_EQ(pixel(x, y), edge ? 5 : 0) << x << "," << y;
        }
    EXPECT_EQ(pixelsOf(5).size(), 30u);
}

TEST_F(GraphicsTest, ChartFrameBoxLandsOnTheMappedCorners) {
    con.setViewport(50, 40, 600, 400);
    con.setWorldWindow(-15, -5, 45, 105);
    con.drawBox(-10, 0, 40, 100, 14);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{96, 384}, {554, 384}, {96, 56}, {554, 56}})
        EXPECT_EQ(pixel(x, y), 14) << x << "," << y;
    EXPECT_EQ(pixel(95, 384), 0);
    EXPECT_EQ(pixel(555, 56), 0);
    EXPECT_EQ(pixel(96, 385), 0);
    EXPECT_EQ(pixel(300, 200), 0) << "only the outline";
}

TEST_F(GraphicsTest, FillBoxSetsEveryPixelInsideAndNothingElse) {
    con.fillBox(12, 9, 3, 4, 9);
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const bool inside = x >= 3 && x <= 12 && y >= 4 && y <= 9;
            ASSERT_EQ(pixel(x, y), inside ? 9 : 0) << x << "," << y;
        }
}

TEST_F(GraphicsTest, CircleIsSymmetricAndItsRadiusUsesTheXScale) {
    con.setWorldWindow(0, 0, 319.5, 119.75);  // two pixels per unit across, four up
    con.drawCircle(100, 100, 10, 12);         // centre (200, 79), radius 20 pixels
    const auto drawn = pixelsOf(12);
    ASSERT_FALSE(drawn.empty());
    const int cx = 200;
    const int cy = 79;
    for (auto [x, y] : drawn) {
        const int dx = x - cx;
        const int dy = y - cy;
        EXPECT_TRUE(drawn.count({cx - dx, cy + dy}) && drawn.count({cx + dx, cy - dy}) &&
                    drawn.count({cx + dy, cy + dx}))
            << "mirror of " << dx << "," << dy;
        EXPECT_NEAR(std::hypot(dx, dy), 20.0, 0.6) << dx << "," << dy;
    }
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{20, 0}, {-20, 0}, {0, 20}, {0, -20}})
        EXPECT_TRUE(drawn.count({cx + dx, cy + dy})) << dx << "," << dy;
    // Closed: every pixel has a drawn neighbour on both sides around the circle.
    for (auto [x, y] : drawn) {
        int neighbours = 0;
        for (int ox = -1; ox <= 1; ++ox)
            for (int oy = -1; oy <= 1; ++oy) neighbours += (ox || oy) && drawn.count({x + ox, y + oy});
        EXPECT_GE(neighbours, 2) << x << "," << y;
    }
}

TEST_F(GraphicsTest, CircleIsClippedByTheViewport) {
    con.setViewport(50, 40, 600, 400);
    con.drawCircle(0, 100, 30, 11);  // centre on the viewport's left edge
    const auto drawn = pixelsOf(11);
    ASSERT_FALSE(drawn.empty());
    for (auto [x, y] : drawn) EXPECT_GE(x, 50) << x << "," << y;
    EXPECT_TRUE(drawn.count({80, 140}));
    EXPECT_TRUE(drawn.count({50, 110}));
    EXPECT_TRUE(drawn.count({50, 170}));
}

TEST_F(GraphicsTest, EachDrawingOperationLeavesItsLastPoint) {
    con.drawLine(10, 10, 20, 10, 1);
    con.drawLineTo(20, 30, 2);  // from the line's end
    EXPECT_EQ(columnPixels(20, 11, 30), std::string(20, '2'));

    con.drawBox(40, 40, 60, 50, 3);
    con.drawLineTo(70, 50, 4);  // from the opposite corner
    EXPECT_EQ(rowPixels(50, 61, 70), std::string(10, '4'));

    con.fillBox(100, 100, 110, 105, 5);
    con.drawLineTo(110, 120, 6);
    EXPECT_EQ(columnPixels(110, 106, 120), std::string(15, '6'));

    con.setColor(7);
    con.plotPoint(200, 200);
    con.drawLineTo(210, 200, 8);
    EXPECT_EQ(rowPixels(200, 200, 210), std::string(11, '8'));

    con.drawCircle(300, 300, 5, 9);
    con.drawLineTo(300, 300, 10);  // from the centre: a single pixel
    EXPECT_EQ(pixel(300, 300), 10);
}

TEST_F(GraphicsTest, ColourMinusOneIsTheCurrentForeground) {
    con.setColor(13);
    con.drawLine(0, 0, 9, 0);
    con.drawLineTo(9, 9);
    con.drawBox(20, 0, 29, 9);
    con.fillBox(40, 0, 49, 9);
    con.drawCircle(70, 10, 5);
    con.plotPoint(100, 5);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{5, 0}, {9, 5}, {20, 5}, {45, 5}, {75, 10}, {100, 5}})
        EXPECT_EQ(pixel(x, y), 13) << x << "," << y;
    con.setColor(28);  // blinking 12: pixels have no blink
    con.drawLine(0, 20, 9, 20);
    EXPECT_EQ(pixel(5, 20), 12);
}

TEST_F(GraphicsTest, ColourOutsideTheSixteenIsAnIllegalFunctionCall) {
    const std::vector<std::pair<const char*, std::function<void(int)>>> ops = {
        {"drawLine", [&](int c) { con.drawLine(0, 0, 10, 10, c); }},
        {"drawLineTo", [&](int c) { con.drawLineTo(10, 10, c); }},
        {"drawBox", [&](int c) { con.drawBox(0, 0, 10, 10, c); }},
        {"fillBox", [&](int c) { con.fillBox(0, 0, 10, 10, c); }},
        {"drawCircle", [&](int c) { con.drawCircle(50, 50, 10, c); }},
    };
    // The lambda captures op by an init-capture: clang 14 cannot capture a structured binding.
    for (const auto& [name, op] : ops)
        for (int colour : {16, -2, 255}) expectIllegal([&draw = op, colour] { draw(colour); }, name);
    EXPECT_TRUE(pixelsOf(0).size() == static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight)) << "nothing drawn";
}

TEST_F(GraphicsTest, GraphicsOperationsNeedTheGraphicsScreen) {
    con.setScreenMode(0);
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"setViewport", [&] { con.setViewport(0, 0, 10, 10); }},
        {"resetViewport", [&] { con.resetViewport(); }},
        {"setWorldWindow", [&] { con.setWorldWindow(0, 0, 1, 1); }},
        {"drawLine", [&] { con.drawLine(0, 0, 10, 10); }},
        {"drawLineTo", [&] { con.drawLineTo(10, 10); }},
        {"drawBox", [&] { con.drawBox(0, 0, 10, 10); }},
        {"fillBox", [&] { con.fillBox(0, 0, 10, 10); }},
        {"plotPoint", [&] { con.plotPoint(1, 1); }},
        {"drawCircle", [&] { con.drawCircle(5, 5, 2); }},
    };
    for (const auto& [name, op] : ops) expectIllegal(op, name);
}

TEST_F(GraphicsTest, ArgumentsWithoutMeaningAreIllegalFunctionCalls) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"viewport off the screen", [&] { con.setViewport(0, 0, 640, 100); }},
        {"viewport negative", [&] { con.setViewport(-1, 0, 100, 100); }},
        {"window without width", [&] { con.setWorldWindow(3, 0, 3, 10); }},
        {"window without height", [&] { con.setWorldWindow(0, 5, 10, 5); }},
        {"negative radius", [&] { con.drawCircle(50, 50, -1); }},
        {"line to nowhere", [&] { con.drawLine(0, 0, nan, 10); }},
        {"box at nowhere", [&] { con.fillBox(nan, 0, 10, 10); }},
    };
    for (const auto& [name, op] : ops) expectIllegal(op, name);
}

TEST_F(GraphicsTest, EveryDrawingOperationMarksTheScreenChanged) {
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"drawLine", [&] { con.drawLine(0, 0, 10, 10); }}, {"drawLineTo", [&] { con.drawLineTo(20, 10); }},
        {"drawBox", [&] { con.drawBox(0, 0, 10, 10); }},   {"fillBox", [&] { con.fillBox(0, 0, 10, 10); }},
        {"plotPoint", [&] { con.plotPoint(1, 1); }},       {"drawCircle", [&] { con.drawCircle(5, 5, 2); }},
    };
    for (const auto& [name, op] : ops) {
        const auto before = con.screen().version;
        op();
        EXPECT_GT(con.screen().version, before) << name;
    }
}

TEST_F(GraphicsTest, TextOnTheGraphicsScreenIsDrawnFromTheFontUnclipped) {
    con.setViewport(50, 40, 600, 400);  // text ignores the viewport
    con.setColor(14, 1);
    con.moveCursor(2, 1);
    con.writeText("\xC4\xB3");  // cells at x 0..7 and 8..15, y 16..31
    // Unifont's U+2500 is a full row at glyph row 7; U+2502 is bit 4 of every row.
    for (int y = 16; y < 32; ++y) {
        EXPECT_EQ(rowPixels(y, 0, 7), y == 23 ? "eeeeeeee" : "11111111") << "row " << y;
        EXPECT_EQ(rowPixels(y, 8, 15), "1111e111") << "row " << y;
    }
    EXPECT_EQ(con.screen().shadowCell(2, 1).ch, 0xC4);
}

TEST_F(GraphicsTest, ConvexPolygonFillsEveryPixelItTouchesAndIsClipped) {
    // Pixel coordinates: no world window. A triangle with its right angle at (10, 10).
    const std::vector<WorldPoint> triangle{{10, 10}, {20, 10}, {10, 20}};
    con.fillConvexPolygon(triangle, 4);
    EXPECT_EQ(rowPixels(10, 8, 22), "004444444444400");
    EXPECT_EQ(rowPixels(15, 8, 22), "004444444000000");  // the hypotenuse crosses the row at 15.5 .. 14.5
    EXPECT_EQ(rowPixels(20, 8, 22), "004000000000000");
    EXPECT_EQ(columnPixels(10, 8, 22), "004444444444400");
    // A sliver a tenth of a pixel high still fills its row.
    const std::vector<WorldPoint> sliver{{30, 50.02}, {40, 50.02}, {40, 50.12}, {30, 50.12}};
    con.fillConvexPolygon(sliver, 5);
    EXPECT_EQ(rowPixels(50, 29, 41), "0555555555550");
    EXPECT_EQ(rowPixels(49, 29, 41), "0000000000000");
    EXPECT_EQ(rowPixels(51, 29, 41), "0000000000000");
    // Clipped to the viewport.
    con.setViewport(100, 100, 110, 110);
    const std::vector<WorldPoint> big{{-50, -50}, {500, -50}, {500, 500}, {-50, 500}};
    con.fillConvexPolygon(big, 6);
    EXPECT_EQ(pixelsOf(6).size(), 11u * 11u);
    EXPECT_EQ(pixel(100, 100), 6);
    EXPECT_EQ(pixel(110, 110), 6);
    EXPECT_EQ(pixel(111, 105), 0);
}

}  // namespace
}  // namespace tembrix
