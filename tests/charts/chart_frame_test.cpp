#include "charts/chart_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "files/prb_file.h"
#include "host/drawing_host.h"
#include "host/host.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

// A chart screen with the world window (wx1, wy1) - (wx2, wy2) on the
// plotting viewport (50, 40) - (600, 400); px/py give the pixel of a world point.
class ChartFrameTest : public ::testing::Test {
protected:
    DrawingHost host;
    Font font;
    Console con{host, font};
    ChartFrame frame;
    double wx1 = -15, wy1 = -5, wx2 = 45, wy2 = 105;

    void open() {
        openChartScreen(con);
        con.setWorldWindow(wx1, wy1, wx2, wy2);
    }
    int px(double x) const { return static_cast<int>(std::lround(50 + (x - wx1) * 550 / (wx2 - wx1))); }
    int py(double y) const { return static_cast<int>(std::lround(400 - (y - wy1) * 360 / (wy2 - wy1))); }
    int pixel(int x, int y) const { return con.screen().pixel(x, y); }
    int yellowInColumn(int x, int fromY, int toY) const {
        int n = 0;
        for (int y = fromY; y <= toY; ++y) n += pixel(x, y) == 14;
        return n;
    }
    int yellowInRow(int y, int fromX, int toX) const {
        int n = 0;
        for (int x = fromX; x <= toX; ++x) n += pixel(x, y) == 14;
        return n;
    }
    std::string row(int r) const { return test::rowBytes(con.screen(), r); }
    void mapFrame() {
        frame.xMin = -10;
        frame.xMax = 40;
        frame.xStep = 5;
        frame.yMin = 0;
        frame.yMax = 100;
        frame.yTickCount = 20;
    }
};

TEST_F(ChartFrameTest, ChartScreenClipsToThePlottingViewport) {
    con.writeText("text screen");
    open();
    EXPECT_EQ(con.screen().mode, 12);
    EXPECT_EQ(row(1), std::string(80, ' ')) << "the switch clears the screen";
    con.fillBox(-1000, -1000, 1000, 1000, 4);
    EXPECT_EQ(pixel(50, 40), 4);
    EXPECT_EQ(pixel(600, 400), 4);
    EXPECT_EQ(pixel(49, 200), 0);
    EXPECT_EQ(pixel(601, 200), 0);
    EXPECT_EQ(pixel(300, 39), 0);
    EXPECT_EQ(pixel(300, 401), 0);
}

TEST_F(ChartFrameTest, TicksEveryFiveUnitsLongAndShort) {
    open();
    mapFrame();
    drawTicks(con, frame);
    // Frame box
    EXPECT_EQ(yellowInColumn(px(-10), py(100), py(0)), py(0) - py(100) + 1);
    EXPECT_EQ(yellowInColumn(px(40), py(100), py(0)), py(0) - py(100) + 1);
    EXPECT_EQ(yellowInRow(py(0), px(-10), px(40)), px(40) - px(-10) + 1);
    // y ticks at 5, 10, ..., 95 inside the box edges (0 and 100 lie on the box);
    // only the even ones (10, 20, ...) reach 0.6 units in.
    EXPECT_EQ(yellowInColumn(px(-10) + 1, py(100) + 1, py(0) - 1), 19);
    EXPECT_EQ(yellowInColumn(px(-10 + 0.6), py(100) + 1, py(0) - 1), 9);
    EXPECT_EQ(yellowInColumn(px(40) - 1, py(100) + 1, py(0) - 1), 19);
    EXPECT_EQ(yellowInColumn(px(40 - 0.6), py(100) + 1, py(0) - 1), 9);
    EXPECT_EQ(pixel(px(-10 + 0.6), py(10)), 14);
    EXPECT_EQ(pixel(px(-10 + 0.6), py(5)), 0);
    // x ticks at -5 .. 35 inside the side edges; long ones (i even: 0, 10, 20, 30)
    // reach 1.5 units up from 0 and down from 100.
    EXPECT_EQ(yellowInRow(py(0) - 1, px(-10) + 1, px(40) - 1), 9);
    EXPECT_EQ(yellowInRow(py(1.5), px(-10) + 1, px(40) - 1), 4);
    EXPECT_EQ(yellowInRow(py(100) + 1, px(-10) + 1, px(40) - 1), 9);
    EXPECT_EQ(yellowInRow(py(98.5), px(-10) + 1, px(40) - 1), 4);
    EXPECT_EQ(pixel(px(0), py(1.5)), 14);
    EXPECT_EQ(pixel(px(-5), py(1.5)), 0);
}

TEST_F(ChartFrameTest, XTicksAreElevenWhateverTheRange) {
    wx1 = -2;
    wx2 = 24;
    open();
    frame.xMin = 0;
    frame.xMax = 22;
    frame.xStep = 2;
    frame.yMin = 10;
    frame.yMax = 100;
    frame.yTickCount = 0;
    drawTicks(con, frame);
    // Ticks at 0, 2, ..., 20 standing on world zero, below the box bottom at 10.
    EXPECT_EQ(yellowInRow(py(0.25), px(-1), px(23)), 11);
    EXPECT_EQ(pixel(px(20), py(0.25)), 14);
    EXPECT_EQ(pixel(px(22), py(0.25)), 0) << "no tick at 22";
    EXPECT_EQ(pixel(px(22), py(50)), 14) << "the box still reaches 22";
}

TEST_F(ChartFrameTest, ScaledTicksSplitTheDataHeight) {
    wy1 = -1;
    wy2 = 9;
    open();
    frame.xMin = -10;
    frame.xMax = 40;
    frame.xStep = 5;
    frame.yMin = 0;
    frame.yMax = 8;
    frame.yTickCount = 4;
    drawScaledTicks(con, frame);
    // y ticks at 2, 4, 6 between the box edges; long (even j) at 4 only reach 0.4 in.
    EXPECT_EQ(yellowInColumn(px(-10) + 1, py(8) + 1, py(0) - 1), 3);
    EXPECT_EQ(pixel(px(-9.6), py(4)), 14);
    EXPECT_EQ(pixel(px(-9.6), py(2)), 0);
    // x ticks: long 1.2 and short 0.6 units high.
    EXPECT_EQ(pixel(px(0), py(1.0)), 14);
    EXPECT_EQ(pixel(px(-5), py(1.0)), 0);
    EXPECT_EQ(pixel(px(-5), py(0.4)), 14);
}

TEST_F(ChartFrameTest, VerticalTitleOneCharacterPerRowAroundRow15) {
    open();
    const struct {
        const char* title;
        int first, last;
    } cases[] = {{"Probability, %", 8, 21}, {"Cum. Probability, %", 6, 24}, {"Relative Humidity, %", 5, 24}};
    for (const auto& c : cases) {
        openChartScreen(con);
        frame.axisTitle = c.title;
        frame.axisTitleColumn = 6;
        con.setColor(3);
        drawVerticalTitle(con, frame);
        std::string column;
        for (int r = 1; r <= 29; ++r) column += static_cast<char>(con.screen().shadowCell(r, 6).ch);
        const std::string expected = std::string(c.first - 1, ' ') + c.title + std::string(29 - c.last, ' ');
        EXPECT_EQ(column, expected) << c.title;
        EXPECT_EQ(con.screen().shadowCell(c.first, 6).fg, 14);
        EXPECT_EQ(con.foreground(), 14);
    }
}

TEST_F(ChartFrameTest, TemperatureAndHumidityLabels) {
    open();
    mapFrame();
    drawXLabelsEvery5(con, frame);
    std::string expected(80, ' ');
    const struct {
        int col;
        const char* text;
    } every5[] = {{10, "-10"}, {16, "-5"}, {22, " 0"}, {28, " 5"}, {34, "10"}, {40, "15"},
                  {46, "20"},  {52, "25"}, {58, "30"}, {64, "35"}, {70, "40"}};
    for (const auto& l : every5) expected.replace(l.col - 1, std::string(l.text).size(), l.text);
    EXPECT_EQ(row(25), expected);

    frame.xMin = 0;
    frame.xMax = 100;
    drawXLabelsEvery10(con, frame);
    expected.assign(80, ' ');
    for (int v = 0; v <= 100; v += 10) {
        TEMBRIX_GCC12_RESTRICT_OFF
        const std::string text = v == 0 ? " 0" : v == 100 ? "100" : " " + std::to_string(v);
        TEMBRIX_GCC12_RESTRICT_ON
        expected.replace(10 + v * 6 / 10 - 1, text.size(), text);
    }
    EXPECT_EQ(row(26), expected);
}

TEST_F(ChartFrameTest, TitleLinesAreCentredOnTheirRow) {
    open();
    writeTitleLine(con, 28, kEscHint, kHintColour);
    EXPECT_EQ(row(28), std::string(31, ' ') + "Press <Esc> to exit" + std::string(30, ' '));
    EXPECT_EQ(con.screen().shadowCell(28, 32).fg, 12);
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// The data source line of the joint map from the temperature PRB file's
// header; header lines as the program's converter, the shipped samples'
// generator and other tools write them.
TEST(DataSourceTitle, FromTheHeaderOfTheTemperatureFile) {
    test::TempDir dir;
    const FileContext files{dir.path(), TEMBRIX_STATIONS};
    const std::string original = "Probability distribution based on CWB's 1981-1991 hourly data";
    const std::string longName(90, 'x');
    const struct {
        const char* dataFile;
        std::string header;  // empty: no such file in the working directory
        std::string title;
    } cases[] = {
        {"usata28.crs",
         "Station usat: HOUSTON, TX, USA\r\nSource: USA_TX_Houston.epw; 8760 hours read, 8760 valid\r\nM\r\n",
         "Probability distribution based on USA_TX_Houston.epw, 8760 hours"},
        {"summa28.crs",
         "Station summ\r\nSource: a.epw, b.epw; 17520 hours read, 17510 valid; months 6-9: 5850 hours kept\r\nM\r\n",
         "Probability distribution based on a.epw, b.epw (months 6-9), 5850 hours"},
        // Records of ten minutes count by their time; a suspect conversion keeps its title.
        {"tenma28.crs", "Station tenm\r\nSource: t.csv; 52560 records read, 52560 valid, 8760 hours\r\nM\r\n",
         "Probability distribution based on t.csv, 8760 hours, from 52560 records"},
        {"halfa28.crs",
         "Station half\r\nSource: h.csv; 4276 hours read, 4276 valid; suspect: the data cover 0.49 years\r\nM\r\n",
         "Probability distribution based on h.csv, 4276 hours"},
        // A long name gives way in its middle; the hours stay.
        {"longa28.crs", "Station long\r\nSource: " + longName + ".csv; 10 hours read, 9 valid\r\nM\r\n",
         "Probability distribution based on " + std::string(16, 'x') + "..." + std::string(12, 'x') + ".csv, 9 hours"},
        // A filter that leaves the name too little room shortens the head instead.
        {"filta28.crs",
         "Station filt\r\nSource: USA_TX_Houston.epw; 8760 hours read, 8760 valid; months 6-9, hours 8-17: 1220 hours "
         "kept\r\nMade by tembrix from the hourly values of file 0123, readings spread over their step: x\r\n",
         "Based on USA_TX_Houston.epw (months 6-9, hours 8-17), 1220 hours, spread"},
        {"sprea28.crs",
         "Station spre\r\nSource: Houston_2025.EPW; 8760 hours read, 8760 valid\r\n"
         "Made by tembrix from the hourly values of file 0123, readings spread over their step: x\r\n",
         "Probability distribution based on Houston_2025.EPW, 8760 hours, spread"},
        // The shipped samples, from the data directory.
        {"r692a28.crs", "", "Probability distribution based on a synthetic sample, not measured data"},
        // Headers of no known making, a header cut short, no file, no PRB name.
        {"handa28.crs", "Station t\r\nSource s\r\nMethod m\r\n", original},
        {"cuta28.crs", "Station cut\r\nSource: x.epw; many hours\r\nM\r\n", original},
        {"nonea28.crs", "", original},
        {"x", "", original},
    };
    for (const auto& c : cases) {
        if (!c.header.empty())
            dir.write(prbFileName(PrbVariable::Temperature, c.dataFile), c.header + "    20 100\r\n");
        EXPECT_EQ(dataSourceTitle(files, c.dataFile), c.title) << c.dataFile;
    }
}

}  // namespace
}  // namespace tembrix
