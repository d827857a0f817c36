#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "charts/chart_scenario.h"
#include "models/curve_fit.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

using chart_test::circleAt;
using chart_test::Station;
using chart_test::World;

// Both charts: y from -5 to 105; temperature x from -15 to 45, humidity from -5 to 105.
const World kTemperature{-15, -5, 45, 105};
const World kHumidity{-5, -5, 105, 105};

std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

std::string temperatureReadout(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof buf,
                  "\xBA %6.2f \xF8"
                  "C  %6.2f  %% \xBA ",
                  static_cast<double>(x), static_cast<double>(y));
    return buf;
}

std::string humidityReadout(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "\xBA RH=%6.2f %%, %6.2f %% \xBA ", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

std::string stepReadout(bool temperature, const char* step) {
    return temperature ? std::string("\xBA      step =  ") + step +
                             " \xF8"
                             "C \xBA "
                       : std::string("\xBA        step =  ") + step + " % \xBA ";
}

// Hengchun has no tabulated curve, and the fixtures' three classes are too
// few for a fit: its curve is the straight lines between the running sums,
// 0 below the first class and the last sum past the last one used.
Station hengchun(const std::string& fixture) {
    Station st("r759a28.crs", "[Hengchun]");
    st.copy(fixture, "r759a28.PRB");
    st.copy(fixture, "r759a43.PRB");
    return st;
}

int countColour(const PcScreen& s, int y, int colour) {
    int n = 0;
    for (int x = 0; x < kGraphicsWidth; ++x) n += s.pixel(x, y) == colour;
    return n;
}

TEST(CumulativeChart, CirclesStandAtTheRunningSums) {
    const struct {
        const char* fixture;
        std::vector<std::pair<double, double>> circles;  // (class, rounded running sum)
        std::vector<std::pair<double, double>> absent;
    } cases[] = {
        {"cumulative_end_pair.PRB", {{5, 1}, {6, 3}, {7, 6}}, {}},
        // Without the end pair the last class is not used.
        {"cumulative_open.PRB", {{5, 1}, {6, 3}}, {{7, 6}}},
        // Running sums 1, 2.5 and 3.5: halves to the even neighbour.
        {"cumulative_halves.PRB", {{5, 1}, {6, 2}, {7, 4}}, {{6, 3}, {7, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const ScriptOutcome out = hengchun(c.fixture).run("{Enter}5{Enter}d{Enter}");
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        for (const auto& [x, y] : c.circles) EXPECT_TRUE(circleAt(s, kTemperature, x, y, 0.2)) << x << "," << y;
        for (const auto& [x, y] : c.absent) {
            EXPECT_EQ(s.pixel(kTemperature.px(x) + kTemperature.radius(0.2), kTemperature.py(y)), 0) << x << "," << y;
            EXPECT_EQ(s.pixel(kTemperature.px(x), kTemperature.py(y) - kTemperature.radius(0.2)), 0) << x << "," << y;
        }
        // The first point is plotted too, and the straight lines run through
        // the circles' centres.
        EXPECT_EQ(s.pixel(kTemperature.px(5), kTemperature.py(1)), 14);
        EXPECT_EQ(s.pixel(kTemperature.px(c.circles[1].first), kTemperature.py(c.circles[1].second)), 14);
    }
}

// Taipei's temperature curve from its coefficients.
double taipeiTemperature(double x) {
    const double num = -1.2098e-06 - 7.6815e-06 * x + 1.90251e-05 * x * x + 0.002423282 * x * x * x;
    const double den = 1 - 0.00030856 * x - 0.00341975 * x * x + 0.000132531 * x * x * x - 9.5812e-07 * x * x * x * x;
    return num / den;
}

// Colour 14 within one pixel of (x, y).
bool near(const PcScreen& s, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (s.pixel(x + dx, y + dy) == 14) return true;
    return false;
}

// The curve joins whole steps from the first class to the last one used; a
// file whose only class is followed by the end of the file gets the first
// point alone.
TEST(CumulativeChart, CurveRunsToTheLastClassUsed) {
    const struct {
        const char* what;
        const char* data;
        int lastUsed;
    } cases[] = {
        {"end pair", "    20 1\r\n    21 2\r\n    22 3\r\n------ -----\r\n", 22},
        {"no end pair", "    20 1\r\n    21 2\r\n    22 3\r\n", 21},
        {"one class, no end pair", "    20 1\r\n", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station st("r692a28.crs", "[Taipei]");
        st.write("r692a28.PRB", std::string(chart_test::kPrbHeader) + c.data);
        const ScriptOutcome out = st.run("{Enter}5{Enter}d{Enter}");
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        const auto vertex = [](int x) {
            return std::pair{kTemperature.px(x), kTemperature.py(std::nearbyint(taipeiTemperature(x)))};
        };
        for (int x = 20; x <= 23; ++x) {
            const auto [px, py] = vertex(x);
            EXPECT_EQ(s.pixel(px, py), x <= c.lastUsed ? 14 : 0) << x;
            if (x > 20) {
                const auto [qx, qy] = vertex(x - 1);
                EXPECT_EQ(near(s, (px + qx) / 2, (py + qy) / 2), x <= c.lastUsed) << "piece to " << x;
            }
        }
    }
}

TEST(CumulativeChart, TaipeiCurveReadOutAndFitQuality) {
    const Station taipei("r692a28.crs", "[Taipei]");
    const ScriptOutcome out = taipei.run("{Enter}5{Enter}d{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(test::cellsAt(out.screen, 23, 56, 67), "R\xFD = 0.9983 ");
    // Taipei's temperature curve at 15 from its coefficients (about 13.098).
    const double x = 15;
    const double num = -1.2098e-06 - 7.6815e-06 * x + 1.90251e-05 * x * x + 0.002423282 * x * x * x;
    const double den = 1 - 0.00030856 * x - 0.00341975 * x * x + 0.000132531 * x * x * x - 9.5812e-07 * x * x * x * x;
    EXPECT_EQ(test::cellsAt(out.screen, 7, 15, 39), temperatureReadout(15, static_cast<float>(num / den)));

    const ScriptOutcome rh = taipei.run("{Enter}5{Enter}e{Enter}");
    ASSERT_EQ(rh.exitCode, 0) << rh.error;
    EXPECT_EQ(test::cellsAt(rh.screen, 23, 56, 67), "R\xFD = 0.9993 ");
}

TEST(CumulativeChart, StraightLinesShowNoFitQuality) {
    const ScriptOutcome out = hengchun("cumulative_end_pair.PRB").run("{Enter}5{Enter}d{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(test::cellsAt(out.screen, 23, 50, 80), std::string(31, ' '));
    EXPECT_EQ(test::cellsAt(out.screen, 7, 15, 39), temperatureReadout(15, 6));
}

TEST(CumulativeChart, FrameTitlesAndLabels) {
    const struct {
        const char* entry;
        const char* title;
        const char* xTitle;
        int axisColumn, yLabelColumn, xLabelRow;
        std::vector<std::pair<int, const char*>> xLabels;  // column, text
    } cases[] = {
        {"d",
         "Cum. Probability distribution of Temperature",
         "Temperature, \xF8"
         "C",
         6,
         9,
         25,
         {{10, "-10"}, {16, "-5"}, {22, " 0"}, {40, "15"}, {70, "40"}}},
        {"e",
         "Cum. Probability distribution of R.H.",
         "Relative Humidity, %",
         5,
         7,
         26,
         {{10, " 0"}, {16, " 10"}, {40, " 50"}, {64, " 90"}, {70, "100"}}},
    };
    const std::string hint = "\x1A\x1B: move cross hair, \x18\x19: change step or <Enter> to exit ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const ScriptOutcome out =
            hengchun("cumulative_end_pair.PRB").run(std::string("{Enter}5{Enter}") + c.entry + "{Enter}");
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        ASSERT_EQ(s.mode, 12);
        for (const auto& [row, text] :
             std::vector<std::pair<int, std::string>>{{1, "[Hengchun]"}, {2, c.title}, {27, c.xTitle}, {28, hint}}) {
            const int col = 40 - static_cast<int>(text.size()) / 2 + 1;
            EXPECT_EQ(test::cellsAt(s, row, 1, col + static_cast<int>(text.size()) - 1),
                      std::string(col - 1, ' ') + text)
                << "row " << row;
            EXPECT_EQ(s.cellAt(row, col).fg, 14) << "row " << row;
        }
        const std::string axis = "Cum. Probability, %";
        for (int i = 0; i < 19; ++i) EXPECT_EQ(s.cellAt(6 + i, c.axisColumn).ch, axis[i]) << "row " << 6 + i;
        for (int k = 1; k <= 10; ++k) {
            TEMBRIX_GCC12_RESTRICT_OFF
            const std::string label = k == 10 ? "100" : " " + std::to_string(10 * k);
            TEMBRIX_GCC12_RESTRICT_ON
            EXPECT_EQ(test::cellsAt(s, 24 - 2 * k, c.yLabelColumn, c.yLabelColumn + 2), label);
        }
        for (const auto& [col, text] : c.xLabels)
            EXPECT_EQ(test::cellsAt(s, c.xLabelRow, col, col + static_cast<int>(std::string(text).size()) - 1), text);
        // The read-out box borders.
        const int width = c.entry[0] == 'd' ? 22 : 23;
        TEMBRIX_GCC12_RESTRICT_OFF
        EXPECT_EQ(test::cellsAt(s, 6, 15, 16 + width), "\xC9" + std::string(width, '\xCD') + "\xBB");
        EXPECT_EQ(test::cellsAt(s, 9, 15, 16 + width), "\xC8" + std::string(width, '\xCD') + "\xBC");
        TEMBRIX_GCC12_RESTRICT_ON
    }
}

TEST(CumulativeChart, CrossHairKeys) {
    const std::string ups = repeat("{Up}", 20);
    const struct {
        const char* entry;
        std::string keys;
        float x;
        const char* step;
    } cases[] = {
        {"d", "", 15, "0.10"},
        {"d", "{Left}", 15 - 0.1f, "0.10"},
        {"d", "{Left}{Left}", 15 - 0.1f - 0.1f, "0.10"},
        {"d", "{Right}", 15 + 0.1f, "0.10"},
        // A repeat of the key just handled is passed over.
        {"d", "{Left}{repeat}", 15 - 0.1f, "0.10"},
        {"d", "x{Left}", 15 - 0.1f, "0.10"},
        // Only the last character counts: capital letters act as arrows.
        {"d", "K", 15 - 0.1f, "0.10"},
        {"d", "k", 15, "0.10"},
        {"d", "H", 15, "0.15"},
        {"d", "P", 15, "0.05"},
        {"d", "{Down}{Down}", 15, "0.00"},
        {"d", "{Down}{Down}{Down}", 15, "0.00"},
        {"d", "{Down}{Down}{Down}{Left}{Right}{Left}", 15, "0.00"},
        {"d", "{Down}{Down}{Down}{Up}", 15, "0.05"},
        {"d", ups, 15, "1.00"},
        {"d", ups + repeat("{Left}", 23), -8, "1.00"},
        {"d", ups + repeat("{Left}", 24), 38, "1.00"},
        {"d", ups + repeat("{Right}", 23), 38, "1.00"},
        {"d", ups + repeat("{Right}", 24), -8, "1.00"},
        {"e", "", 50, "0.10"},
        {"e", "{Right}", 50 + 0.1f, "0.10"},
        {"e", ups + repeat("{Right}", 48), 98, "1.00"},
        {"e", ups + repeat("{Right}", 49), 2, "1.00"},
        {"e", ups + repeat("{Left}", 49), 98, "1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.keys);
        const bool temperature = c.entry[0] == 'd';
        const ScriptOutcome out =
            hengchun("cumulative_end_pair.PRB").run(std::string("{Enter}5{Enter}") + c.entry + "{Enter}" + c.keys);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        // The fixture's straight lines: 0 below its first class 5, its last sum 6 past 7.
        const float y = c.x < 5 ? 0.0f : 6.0f;
        EXPECT_EQ(test::cellsAt(s, 7, 15, temperature ? 39 : 40),
                  temperature ? temperatureReadout(c.x, y) : humidityReadout(c.x, y));
        EXPECT_EQ(test::cellsAt(s, 8, 15, temperature ? 39 : 40), stepReadout(temperature, c.step));
        // One cross hair, in colour 5, from 2 to 98 per cent.
        const World& w = temperature ? kTemperature : kHumidity;
        const int x = w.px(c.x);
        EXPECT_EQ(s.pixel(x, w.py(50)), 5);
        EXPECT_EQ(countColour(s, w.py(50), 5), 1);
        EXPECT_EQ(s.pixel(x, w.py(2)), 5);
        EXPECT_EQ(s.pixel(x, w.py(98)), 5);
        EXPECT_NE(s.pixel(x, w.py(99)), 5);
    }
}

TEST(CumulativeChart, EnterLeavesAtOnceAndTheStepIsKept) {
    const Station st = hengchun("cumulative_end_pair.PRB");
    const ScriptOutcome left = st.run("{Enter}5{Enter}d{Enter}{Up}{Enter}");
    ASSERT_EQ(left.exitCode, 0) << left.error;
    EXPECT_EQ(left.screen.mode, 0);
    EXPECT_NE(test::rowText(left.screen, 1).find("Prod.Space"), std::string::npos);

    const ScriptOutcome again = st.run("{Enter}5{Enter}d{Enter}{Up}{Enter}5{Enter}e{Enter}");
    ASSERT_EQ(again.exitCode, 0) << again.error;
    EXPECT_EQ(test::cellsAt(again.screen, 8, 15, 40), stepReadout(false, "0.15"));
}

// The class table has no fixed size: all 150 classes get their circles.
TEST(CumulativeChart, AnyNumberOfClasses) {
    Station many("r759a28.crs", "[Hengchun]");
    std::string body = chart_test::kPrbHeader;
    char line[32];
    for (int k = 0; k < 150; ++k) {
        std::snprintf(line, sizeof line, "%6.1f 0.6\r\n", -10 + 0.3 * k);
        body += line;
    }
    many.write("r759a28.PRB", body + "------ -----\r\n");
    const ScriptOutcome out = many.run("{Enter}5{Enter}d{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    float sum = 0;
    for (const auto& [x, p] : chart_test::dataLines(many.path() / "r759a28.PRB")) {
        sum += p;
        if (x > -9) {
            EXPECT_EQ(out.screen.pixel(kTemperature.px(x), kTemperature.py(std::nearbyint(sum)) - 2), 14) << x;
        }
    }
    EXPECT_TRUE(circleAt(out.screen, kTemperature, 34.7, std::nearbyint(sum), 0.2));
}

// A wild first class does not stall the curve: only the pieces that can
// show are drawn.
TEST(CumulativeChart, FarClassesFinish) {
    Station st("r759a28.crs", "[Hengchun]");
    st.write("r759a28.PRB",
             std::string(chart_test::kPrbHeader) + "-3E+30 1\r\n     5 1\r\n 3E+30 1\r\n------ -----\r\n");
    const ScriptOutcome out = st.run("{Enter}5{Enter}d{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_TRUE(circleAt(out.screen, kTemperature, 5, 2, 0.2));
}

TEST(CumulativeChart, MissingOrShortFileReturnsToTheMainMenu) {
    const struct {
        const char* entry;
        const char* bytes;  // of mine.PRB / mi43.PRB; null: none
        const char* message;
    } cases[] = {
        {"d", nullptr, "File not found"},
        {"e", nullptr, "File not found"},
        {"d", "one\r\ntwo\r\nthree\r\n", "Input past end of file"},
        {"e", "one\r\ntwo\r\n", "Input past end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.message);
        Station st("mine.crs", "[Mine]");
        if (c.bytes) st.write(c.entry[0] == 'd' ? "mine.PRB" : "mi43.PRB", c.bytes);
        const std::string keys = std::string("{Enter}5{Enter}") + c.entry + "{Enter}";
        const ScriptOutcome shown = st.run(keys);
        ASSERT_EQ(shown.exitCode, 0) << shown.error;
        EXPECT_NE(test::rowText(shown.screen, 12).find(c.message), std::string::npos);
        const ScriptOutcome back = st.run(keys + "x");
        ASSERT_EQ(back.exitCode, 0) << back.error;
        EXPECT_NE(test::rowText(back.screen, 2).find("[Mine]"), std::string::npos);
    }
}

// The shipped stations: every cumulative point lies on its fitted curve.
TEST(CumulativeChart, ShippedStationsFollowTheirCurves) {
    const char* codes[] = {"r692", "r699", "r708", "r741", "r744", "r748", "r749", "r753", "r766", "r777"};
    double largest = 0;
    std::string where;
    for (const char* code : codes) {
        for (const char* ending : {"a28.PRB", "a43.PRB"}) {
            const std::string name = std::string(code) + ending;
            const auto rows = chart_test::dataLines(std::filesystem::path(TEMBRIX_STATIONS) / name);
            ASSERT_FALSE(rows.empty()) << name;
            double sum = 0;
            for (const auto& [x, p] : rows) {
                sum += p;
                float y = -1;
                fittedCumulative(x, y, name);
                ASSERT_NE(y, -1) << name << " has a curve";
                const double gap = std::fabs(sum - y);
                if (gap > largest) {
                    largest = gap;
                    where = name + " class " + std::to_string(static_cast<int>(x));
                }
            }
        }
    }
    std::printf("largest gap between the running sums and the curves: %.4f %% (%s)\n", largest, where.c_str());
    // Each class's share follows the curve up to rounding, except where the
    // hours must add up to 100 % while a curve without a high cut ends lower.
    EXPECT_LE(largest, 1.0) << where;
}

}  // namespace
}  // namespace tembrix
