#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_scenario.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using chart_test::circleAt;
using chart_test::Station;
using chart_test::World;

struct Label {
    int row, col;
    const char* text;
};

struct ChartCase {
    const char* entry;
    const char* title;
    const char* subtitle;
    const char* xTitle;
    int axisTitleColumn;
    std::vector<Label> labels;
    World world;
    double xMin, yMin, xMax, yMax;  // the frame box
};

const std::vector<Label> kEvery5 = {{25, 10, "-10"}, {25, 16, "-5"}, {25, 22, " 0"}, {25, 28, " 5"},
                                    {25, 34, "10"},  {25, 40, "15"}, {25, 46, "20"}, {25, 52, "25"},
                                    {25, 58, "30"},  {25, 64, "35"}, {25, 70, "40"}};

std::vector<Label> join(std::vector<Label> a, const std::vector<Label>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ChartCase kCharts[] = {
    {"b",
     "Probability distribution of Temperature",
     "",
     "Temperature, \xF8"
     "C",
     6,
     join(kEvery5, {{22, 10, " 1"},
                    {20, 10, " 2"},
                    {18, 10, " 3"},
                    {16, 10, " 4"},
                    {14, 10, " 5"},
                    {12, 10, " 6"},
                    {10, 10, " 7"},
                    {8, 10, " 8"},
                    {6, 10, " 9"},
                    {4, 10, "10"}}),
     {-15, -5, 45, 105},
     -10,
     0,
     40,
     100},
    {"c",
     "Probability distribution of R.H.",
     "",
     "Relative  Humidity, %",
     5,
     {{26, 10, " 0"},  {26, 16, " 10"}, {26, 22, " 20"}, {26, 28, " 30"}, {26, 34, " 40"}, {26, 40, " 50"},
      {26, 46, " 60"}, {26, 52, " 70"}, {26, 58, " 80"}, {26, 64, " 90"}, {26, 70, "100"}, {22, 7, "0.5"},
      {20, 7, "1.0"},  {18, 7, "1.5"},  {16, 7, "2.0"},  {14, 7, "2.5"},  {12, 7, "3.0"},  {10, 7, "3.5"},
      {8, 7, "4.0"},   {6, 7, "4.5"},   {4, 7, "5.0"}},
     {-5, -2, 105, 52},
     0,
     0,
     100,
     50},
    {"f",
     "Probability distribution of Wet Bulb Temperature",
     "",
     "Wet Bulb Temperature, \xF8"
     "C",
     6,
     join(kEvery5, {{5, 10, "13"},
                    {6, 10, "12"},
                    {8, 10, "11"},
                    {9, 10, "10"},
                    {11, 10, "9"},
                    {12, 10, "8"},
                    {14, 10, "7"},
                    {15, 10, "6"},
                    {17, 10, "5"},
                    {18, 10, "4"},
                    {20, 10, "3"},
                    {21, 10, "2"},
                    {23, 10, "1"}}),
     {-15, -10, 45, 140},
     -10,
     0,
     40,
     130},
    {"h",
     "Probability distribution of Wet Bulb Depression (WBD)",
     "WBD = Tdb - Twb",
     "Wet Bulb Depression, \xF8"
     "C",
     6,
     {{25, 12, "0"},    {25, 17, "2"},   {25, 22, " 4"},  {25, 27, " 6"},  {25, 32, " 8"},
      {25, 37, "10"},   {25, 42, " 12"}, {25, 47, " 14"}, {25, 52, " 16"}, {25, 57, " 18"},
      {25, 62, "  20"}, {4, 10, "36"},   {7, 10, "32"},   {9, 10, "28"},   {11, 10, "24"},
      {13, 10, "20"},   {15, 10, "16"},  {18, 10, "12"},  {20, 10, " 8"},  {22, 10, " 4"}},
     {-2, -2, 24, 38},
     0,
     0,
     22,
     36},
};

std::string keysFor(const char* entry) { return std::string("{Enter}5{Enter}") + entry + "{Enter}"; }

// A title line: the text after 40 - (length \ 2) blanks.
void expectCentred(const PcScreen& s, int row, const std::string& text, int colour) {
    const int col = 40 - static_cast<int>(text.size()) / 2 + 1;
    EXPECT_EQ(test::rowBytes(s, row), std::string(col - 1, ' ') + text + std::string(80 - (col - 1) - text.size(), ' '))
        << "row " << row;
    EXPECT_EQ(s.cellAt(row, col).fg, colour) << "row " << row;
}

TEST(DistributionChart, TitlesLabelsAndAxisTitle) {
    const Station taipei("r692a28.crs", "[Taipei]");
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.title);
        const ScriptOutcome out = taipei.run(keysFor(c.entry));
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        ASSERT_EQ(s.mode, 12);
        expectCentred(s, 1, "[Taipei]", 14);
        expectCentred(s, 2, c.title, 14);
        if (*c.subtitle)
            expectCentred(s, 3, c.subtitle, 14);
        else
            EXPECT_EQ(test::rowBytes(s, 3), std::string(80, ' '));
        expectCentred(s, 27, c.xTitle, 14);
        expectCentred(s, 28, "Press <Esc> to exit", 12);
        const std::string axis = "Probability, %";
        for (int i = 0; i < 14; ++i) EXPECT_EQ(s.cellAt(8 + i, c.axisTitleColumn).ch, axis[i]) << "row " << 8 + i;
        for (const Label& l : c.labels) {
            const std::string text = l.text;
            EXPECT_EQ(test::cellsAt(s, l.row, l.col, l.col + static_cast<int>(text.size()) - 1), text)
                << "label at " << l.row << "," << l.col;
            EXPECT_EQ(s.cellAt(l.row, l.col + static_cast<int>(text.size()) - 1).fg, 14);
        }
        // The frame box of the data area in its window: corners and the margin outside.
        const World& w = c.world;
        for (double x : {c.xMin, c.xMax})
            for (double y : {c.yMin, c.yMax}) EXPECT_EQ(s.pixel(w.px(x), w.py(y)), 14) << x << "," << y;
        EXPECT_EQ(s.pixel(w.px(c.xMax) + 2, w.py((c.yMin + c.yMax) / 2)), 0);
        EXPECT_EQ(s.pixel(w.px(c.xMax), w.py((c.yMin + c.yMax) / 2)), 14);
    }
}

// Temperature window (-15, -5) - (45, 105), marker radius 0.2.
const World kTemperature{-15, -5, 45, 105};

TEST(DistributionChart, TemperatureHeightsAreRoundedTenthsOfAPerCent) {
    const struct {
        const char* probability;
        int height;  // round(10 x p), halves to the even neighbour
    } cases[] = {{"0.25", 2}, {"0.75", 8}, {"1.04", 10}, {"2.5", 25}, {"0.449", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probability);
        Station st("r692a28.crs", "[T]");
        st.write("r692a28.PRB",
                 std::string(chart_test::kPrbHeader) + "    -5 " + c.probability + "\r\n------ -----\r\n");
        const ScriptOutcome out = st.run(keysFor("b"));
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        const int x = kTemperature.px(-5);
        // One point with its marker and no line.
        EXPECT_EQ(s.pixel(x, kTemperature.py(c.height)), 14);
        EXPECT_TRUE(circleAt(s, kTemperature, -5, c.height, 0.2));
        EXPECT_EQ(s.pixel(x, kTemperature.py(c.height + 1)), 0);
        EXPECT_EQ(s.pixel(x, kTemperature.py(c.height - 1)), 0);
        EXPECT_EQ(s.pixel(x + 5, kTemperature.py(c.height)), 0) << "no line leaves the only point";
    }
}

// Colour 14 within one pixel of p (a Bresenham line passes there).
bool lineNear(const PcScreen& s, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (s.pixel(x + dx, y + dy) == 14) return true;
    return false;
}

TEST(DistributionChart, PolygonInFileOrderEndsAtTheEndPair) {
    Station st("r692a28.crs", "[T]");
    st.copy("temperature_polygon.PRB", "r692a28.PRB");
    const ScriptOutcome out = st.run(keysFor("b"));
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    // The classes before the end pair, at round(10 x p).
    const struct { double x, y; } points[] = {{-5, 2}, {0, 8}, {5, 25}, {10, 10}};
    for (const auto& p : points) {
        EXPECT_EQ(s.pixel(kTemperature.px(p.x), kTemperature.py(p.y)), 14) << p.x;
        EXPECT_TRUE(circleAt(s, kTemperature, p.x, p.y, 0.2)) << p.x;
    }
    for (int i = 0; i + 1 < 4; ++i) {
        const double mx = (points[i].x + points[i + 1].x) / 2, my = (points[i].y + points[i + 1].y) / 2;
        EXPECT_TRUE(lineNear(s, kTemperature.px(mx), kTemperature.py(my))) << "segment " << i;
    }
    // Nothing towards the origin or the class after the end pair (20, 50).
    EXPECT_FALSE(lineNear(s, kTemperature.px(5), kTemperature.py(5)));
    EXPECT_FALSE(lineNear(s, kTemperature.px(15), kTemperature.py(30)));
    EXPECT_FALSE(lineNear(s, kTemperature.px(20), kTemperature.py(50)));
}

// Humidity window (-5, -2) - (105, 52), marker radius 0.3.
const World kHumidity{-5, -2, 105, 52};

TEST(DistributionChart, HumidityGapsShowAtZero) {
    Station st("r692a28.crs", "[RH]");
    st.copy("humidity_gap.PRB", "r692a43.PRB");
    const ScriptOutcome out = st.run(keysFor("c"));
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    const int r = kHumidity.radius(0.3);
    // 30 at 10 without a marker: neither its left nor its lower pixel.
    EXPECT_EQ(s.pixel(kHumidity.px(30), kHumidity.py(10)), 14);
    EXPECT_EQ(s.pixel(kHumidity.px(30) - r, kHumidity.py(10)), 0);
    EXPECT_EQ(s.pixel(kHumidity.px(30), kHumidity.py(10) + r), 0);
    // 31 at 20, the filled 32-34 at 0 and 35 at 15, each with its marker
    // (its pixel away from the lines).
    EXPECT_EQ(s.pixel(kHumidity.px(31) - r, kHumidity.py(20)), 14);
    for (int g = 32; g <= 34; ++g) {
        EXPECT_EQ(s.pixel(kHumidity.px(g), kHumidity.py(0)), 14) << g;
        EXPECT_EQ(s.pixel(kHumidity.px(g), kHumidity.py(0) + r), 14) << g;
    }
    EXPECT_EQ(s.pixel(kHumidity.px(35) + r, kHumidity.py(15)), 14);
    // The line runs along 0 between the filled points, and no marker stands at 36.
    EXPECT_EQ(s.pixel((kHumidity.px(32) + kHumidity.px(33)) / 2, kHumidity.py(0)), 14);
    EXPECT_EQ(s.pixel(kHumidity.px(36), kHumidity.py(0) + r), 0);
}

// A wild class value after a gap fills the gap at 0 across the window and
// the chart still finishes.
TEST(DistributionChart, HumidityFarClassFillsTheWindowAndFinishes) {
    Station st("r692a28.crs", "[RH]");
    st.write("r692a43.PRB", std::string(chart_test::kPrbHeader) + "    30 1\r\n3000000000 1\r\n------ -----\r\n");
    const ScriptOutcome out = st.run(keysFor("c"));
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const int r = kHumidity.radius(0.3);
    for (int g : {31, 60, 104}) EXPECT_EQ(out.screen.pixel(kHumidity.px(g), kHumidity.py(0) + r), 14) << g;
    EXPECT_EQ(out.screen.pixel(kHumidity.px(29), kHumidity.py(0) + r), 0);
}

TEST(DistributionChart, DepressionUsesScaledTicksAndPlainPerCents) {
    Station st("r692a28.crs", "[WBD]");
    st.copy("depression_far.PRB", "r692WBD.PRB");
    const ScriptOutcome out = st.run(keysFor("h"));
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    // Window (-2, -2) - (24, 38); y ticks every 36 / 18 = 2 units, short
    // ones 0.25 long, long ones 0.5.
    const World w{-2, -2, 24, 38};
    const int inShort = w.px(0.2), inLong = w.px(0.4);
    for (int j = 1; j <= 17; ++j) {
        EXPECT_EQ(s.pixel(inShort, w.py(2 * j)), 14) << "tick " << j;
        EXPECT_EQ(s.pixel(inLong, w.py(2 * j)), j % 2 == 0 ? 14 : 0) << "tick " << j;
    }
    EXPECT_EQ(s.pixel(inShort, w.py(5)), 0) << "no tick of the 5-unit kind";
    // Probabilities of 20 plotted at 20 per cent, not in tenths.
    EXPECT_EQ(s.pixel(w.px(11), w.py(20)), 14);
    EXPECT_TRUE(circleAt(s, w, 12, 20, 0.2));
}

TEST(DistributionChart, WetBulbUsesTicksEveryFiveUnits) {
    Station st("r692a28.crs", "[Twb]");
    st.write("r692TWB.PRB", std::string(chart_test::kPrbHeader) + "    20 1\r\n------ -----\r\n");
    const ScriptOutcome out = st.run(keysFor("f"));
    ASSERT_EQ(out.exitCode, 0) << out.error;
    // Window (-15, -10) - (45, 140): ticks at 0, 5, ... 130 from xMin = -10.
    const World w{-15, -10, 45, 140};
    for (int j = 1; j <= 26; ++j) EXPECT_EQ(out.screen.pixel(w.px(-9.8), w.py(5 * j)), 14) << "tick " << j;
    EXPECT_TRUE(circleAt(out.screen, w, 20, 10, 0.2));
}

TEST(DistributionChart, MissingOrShortFileReturnsToTheMainMenu) {
    const struct {
        const char* entry;
        const char* file;
        const char* bytes;  // null: no such file
        const char* message;
    } cases[] = {
        {"b", "mine.PRB", nullptr, "File not found"},
        {"b", "mine.PRB", "one\r\ntwo\r\n", "Input past end of file"},
        {"c", "mi43.PRB", "one\r\ntwo\r\nthree\r\n", "Input past end of file"},
        {"h", "mWBD.PRB", "one\r\ntwo\r\nthree\r\n     1\r\n", "Input past end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.message);
        Station st("mine.crs", "[Mine]");
        if (c.bytes) st.write(c.file, c.bytes);
        const ScriptOutcome shown = st.run(keysFor(c.entry));
        ASSERT_EQ(shown.exitCode, 0) << shown.error;
        EXPECT_EQ(shown.screen.mode, 0);
        EXPECT_NE(test::rowText(shown.screen, 12).find(c.message), std::string::npos);
        const ScriptOutcome back = st.run(keysFor(c.entry) + "x");
        ASSERT_EQ(back.exitCode, 0) << back.error;
        EXPECT_NE(test::rowText(back.screen, 1).find("Prod.Space"), std::string::npos);
        EXPECT_NE(test::rowText(back.screen, 2).find("[Mine]"), std::string::npos);
    }
}

}  // namespace
}  // namespace tembrix
