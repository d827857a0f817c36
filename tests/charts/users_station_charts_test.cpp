// The charts of a station converted from a user's weather file show all of
// it; files of no such making are drawn as they always were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "charts/chart_scenario.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using chart_test::circleAt;
using chart_test::Station;
using chart_test::World;

// The header of a station converted from an 8-hour weather file, and one of no known making.
const std::string kConverted = "Station usr1\r\nSource: f.epw; 8 hours read, 8 valid\r\nMade by tembrix: x\r\n";
const std::string kOther = "Station t\r\nSource s\r\nMethod m\r\n";

// A data set usr1a28.crs whose PRB files all carry `header`.
Station stationWith(const std::string& header, const std::string& crs, const std::string& temperature,
                    const std::string& humidity) {
    Station s("usr1a28.crs", "[Mine]");
    // The joint map's options: the colour index alone.
    std::string corners;
    for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
    s.write("tembrix.dft",
            "usr1a28.crs\r\n[Mine]\r\n10@30@55@85@>>>@\r\n>>>@1@0@0@0@0@>>>@\r\n10 30 55 85\r\n0\r\n" + corners);
    s.write("usr1a28.crs", crs);
    s.write("usr1a28.PRB", header + temperature + "------ --------\r\n");
    s.write("usr1a43.PRB", header + humidity + "------ --------\r\n");
    return s;
}

TEST(UsersStationMap, CellsBeyondTheFrameAreCountedNotDrawn) {
    // 5 of 8 hours at 20 degC, 2 at 41 degC, 1 at -12 degC; one cell on the top edge.
    const std::string crs = "-12 55 12.5\r\n20 50 50\r\n30 100 12.5\r\n41 50 25\r\n";
    const std::string t = "    20 100.0000\r\n";
    const World w{-15, -5, 45, 105};
    for (const bool converted : {true, false}) {
        SCOPED_TRACE(converted ? "converted" : "of no known making");
        const Station s = stationWith(converted ? kConverted : kOther, crs, t, "    50 100.0000\r\n");
        const ScriptOutcome map = s.run("{Enter}5{Enter}a{Enter}1{Enter}");
        ASSERT_EQ(map.screen.mode, 12) << map.error;
        EXPECT_NE(map.screen.pixel(w.px(20), w.py(50)), 0);
        const int beyond = map.screen.pixel(w.px(41), w.py(50));
        const int aboveTop = map.screen.pixel(w.px(30), w.py(100.33));
        const int leftOfFrame = map.screen.pixel(w.px(-12), w.py(55));
        const std::string row30 = test::rowBytes(map.screen, 30);
        if (converted) {
            EXPECT_EQ(beyond, 0);
            EXPECT_EQ(aboveTop, 0);
            EXPECT_EQ(leftOfFrame, 0);
            EXPECT_NE(map.screen.pixel(w.px(30), w.py(99.8)), 0) << "the cell stays below the edge";
            const std::string line =
                "1 hour below -10 \xF8"
                "C and 2 above 40 \xF8"
                "C are not drawn";
            EXPECT_EQ(row30, line + std::string(80 - line.size(), ' '));
        } else {
            EXPECT_NE(beyond, 0);
            EXPECT_NE(aboveTop, 0);
            EXPECT_EQ(row30, std::string(80, ' '));
        }
    }
}

TEST(UsersStationChart, LargestClassFitsByDoublingTheRange) {
    // Humidity: a class of 10 % on a 5 % chart, twice its range; temperature:
    // one class of 100 % on a 10 % chart, 16 times.
    std::string humidity;
    for (int k = 40; k < 50; ++k) humidity += "    " + std::to_string(k) + " 9.0000\r\n";
    humidity += "    50 10.0000\r\n";
    const std::string temperature = "    20 100.0000\r\n";
    const Station mine = stationWith(kConverted, "20 50 100\r\n", temperature, humidity);
    const ScriptOutcome rh = mine.run("{Enter}5{Enter}c{Enter}");
    ASSERT_EQ(rh.screen.mode, 12) << rh.error;
    const struct {
        int row;
        const char* text;
    } rhLabels[] = {{22, " 1.0"}, {20, " 2.0"}, {14, " 5.0"}, {6, " 9.0"}, {4, "10.0"}};
    for (const auto& l : rhLabels) EXPECT_EQ(test::cellsAt(rh.screen, l.row, 6, 9), l.text) << "row " << l.row;
    EXPECT_TRUE(circleAt(rh.screen, World{-5, -2, 105, 52}, 50, 50, 0.3)) << "10 % at the top of the frame";

    const ScriptOutcome t = mine.run("{Enter}5{Enter}b{Enter}");
    ASSERT_EQ(t.screen.mode, 12) << t.error;
    EXPECT_EQ(test::cellsAt(t.screen, 22, 10, 11), "16");
    EXPECT_EQ(test::cellsAt(t.screen, 4, 9, 11), "160");
    EXPECT_TRUE(circleAt(t.screen, World{-15, -5, 45, 105}, 20, 1000.0 / 16, 0.2));

    // The same files of no known making keep the classic scale.
    const Station other = stationWith(kOther, "20 50 100\r\n", temperature, humidity);
    const ScriptOutcome classic = other.run("{Enter}5{Enter}c{Enter}");
    EXPECT_EQ(test::cellsAt(classic.screen, 4, 6, 9), " 5.0");
    EXPECT_EQ(test::cellsAt(classic.screen, 22, 6, 9), " 0.5");
}

// One run through every chart of a Houston station converted under City /
// User with the months and hours given (empty: all), in menu order B, C, F,
// H, then D and E after moving their cross hairs, then the look-ups G and I.
std::vector<PcScreen> houstonCharts(const test::TempDir& dir, const std::string& months, const std::string& hours) {
    std::string keys = "{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}" + months + "{Enter}" + hours + "{Enter} ";
    for (const char* chart : {"b", "c", "f", "h"}) keys.append("5{Enter}").append(chart).append("{Enter}{snap} ");
    keys += "5{Enter}d{Enter}{Right}{snap}{Enter}5{Enter}e{Enter}{Left}{Left}{snap}{Enter}";
    keys += "5{Enter}g{Enter}20{Enter}{snap} 5{Enter}i{Enter}5{Enter}{snap} ";
    const ScriptOutcome out = test::run(dir.path(), keys);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(out.snaps.size(), 8u);
    return out.snaps;
}

// text centred on an 80-column row as the chart titles are.
std::string centredRow(const std::string& text) {
    const std::size_t lead = 40 - text.size() / 2;
    return std::string(lead, ' ') + text + std::string(80 - lead - text.size(), ' ');
}

// Pixels of a text row outside the columns `text` takes when centred, or
// of the cross hair's colour anywhere on it: anything drawn over the row.
int strayPixelsOnRow(const PcScreen& screen, int row, const std::string& text) {
    const int first = (40 - static_cast<int>(text.size()) / 2) * 8, last = first + static_cast<int>(text.size()) * 8;
    int stray = 0;
    for (int y = (row - 1) * 16; y < row * 16; ++y)
        for (int x = 0; x < 640; ++x) {
            const int p = screen.pixel(x, y);
            stray += (p != 0 && (x < first || x >= last)) || p == 5;
        }
    return stray;
}

// A station of summer daytime hours names its filter on the free row under
// every chart's title (beside the formula of the WBD chart) and after the
// station label of the look-ups, so none of them passes for the whole year;
// the whole year's station keeps that row as every other station has it.
TEST(UsersStationChart, AFilteredStationNamesItsFilterUnderEveryTitle) {
    test::TempDir dir;
    dir.write("USA_TX_Houston.epw", test::readFile(std::filesystem::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw"));
    const std::string filter = "months 6-9, hours 8-17";
    const std::vector<PcScreen> summer = houstonCharts(dir, "6-9", "8-17");
    const std::vector<PcScreen> year = houstonCharts(dir, "", "");
    ASSERT_EQ(summer.size(), 8u);
    ASSERT_EQ(year.size(), 8u);
    const struct {
        const char* chart;
        std::string filtered;  // row 3 of the summer station's chart
        std::string whole;     // and of the whole year's
    } charts[] = {
        {"dry bulb", filter, ""},
        {"humidity", filter, ""},
        {"wet bulb", filter, ""},
        {"wet bulb depression", "WBD = Tdb - Twb; " + filter, "WBD = Tdb - Twb"},
        {"cumulative dry bulb", filter, ""},
        {"cumulative humidity", filter, ""},
    };
    for (std::size_t i = 0; i < std::size(charts); ++i) {
        SCOPED_TRACE(charts[i].chart);
        ASSERT_EQ(summer[i].mode, 12);
        EXPECT_EQ(test::rowBytes(summer[i], 3), centredRow(charts[i].filtered));
        EXPECT_EQ(strayPixelsOnRow(summer[i], 3, charts[i].filtered), 0);
        EXPECT_EQ(test::rowBytes(year[i], 3), centredRow(charts[i].whole));
        EXPECT_EQ(strayPixelsOnRow(year[i], 3, charts[i].whole), 0);
    }
    // The look-up boxes' top border.
    const std::string label = "[HOUSTON, TX, USA]";
    for (std::size_t i = 6; i < 8; ++i) {
        const std::string border = test::rowBytes(summer[i], 19);
        EXPECT_EQ(border.substr(0, 3), "\xDA\xC4\xC4") << border;
        EXPECT_EQ(border.substr(3, label.size() + filter.size() + 4), label + " (" + filter + ")\xC4") << border;
        EXPECT_EQ(border.back(), '\xBF') << border;
        EXPECT_EQ(test::rowBytes(year[i], 19).substr(3, label.size() + 1), label + "\xC4");
    }
}

}  // namespace
}  // namespace tembrix
