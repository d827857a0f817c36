// The charts of a station converted from a user's weather file show all of
// it; files of no such making are drawn as they always were.
#include <gtest/gtest.h>

#include <string>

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
    s.write("tembrix.dft", "usr1a28.crs\r\n[Mine]\r\n10@30@55@85@>>>@\r\n>>>@1@0@0@0@0@>>>@\r\n10 30 55 85\r\n0\r\n" +
                               corners);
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
            const std::string line = "1 hour below -10 \xF8" "C and 2 above 40 \xF8" "C are not drawn";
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

}  // namespace
}  // namespace tembrix
