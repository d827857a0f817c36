// The four distribution charts: a station's PRB file of one variable as a
// frequency polygon, class value across and probability up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "charts/charts.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

struct Window {
    double x1, y1, x2, y2;
};

struct YLabel {
    int row;
    const char* text;
};

// What one chart puts into the shared frame and how it plots its data.
struct DistributionLayout {
    const char* title;
    const char* subtitle;  // null: none
    const char* xTitle;
    float xMin, xMax;
    int xDivisor;
    float yMin, yMax;
    int yDivisor;  // 0: the window does not depend on yStep
    float yTickCount;
    float axisTitleColumn;
    bool probabilityInTenths;  // plotted height round(10 x p) instead of p
    double markerRadius;
    bool markFirst;
    bool fillGaps;
};

const DistributionLayout& layoutOf(PrbVariable variable) {
    static const DistributionLayout temperature{"Probability distribution of Temperature",
                                                nullptr,
                                                "Temperature, \xF8"
                                                "C",
                                                -10,
                                                40,
                                                10,
                                                0,
                                                100,
                                                0,
                                                20,
                                                6,
                                                true,
                                                0.2,
                                                true,
                                                false};
    static const DistributionLayout humidity{"Probability distribution of R.H.",
                                             nullptr,
                                             "Relative  Humidity, %",
                                             0,
                                             100,
                                             10,
                                             0,
                                             50,
                                             0,
                                             10,
                                             5,
                                             true,
                                             0.3,
                                             false,
                                             true};
    static const DistributionLayout wetBulb{"Probability distribution of Wet Bulb Temperature",
                                            nullptr,
                                            "Wet Bulb Temperature, \xF8"
                                            "C",
                                            -10,
                                            40,
                                            10,
                                            0,
                                            130,
                                            13,
                                            26,
                                            6,
                                            true,
                                            0.2,
                                            true,
                                            false};
    static const DistributionLayout depression{"Probability distribution of Wet Bulb Depression (WBD)",
                                               "WBD = Tdb - Twb",
                                               "Wet Bulb Depression, \xF8"
                                               "C",
                                               0,
                                               22,
                                               11,
                                               0,
                                               36,
                                               36,
                                               18,
                                               6,
                                               false,
                                               0.2,
                                               true,
                                               false};
    switch (variable) {
    case PrbVariable::Temperature: return temperature;
    case PrbVariable::RelativeHumidity: return humidity;
    case PrbVariable::WetBulbTemperature: return wetBulb;
    case PrbVariable::WetBulbDepression: return depression;
    }
    return temperature;
}

std::int16_t stepOf(float from, float to, int divisor) {
    return static_cast<std::int16_t>(roundToInt(to - from) / divisor);
}

// The temperature and humidity charts use fixed margins; the wet bulb
// charts size theirs from the steps.
Window worldWindowOf(PrbVariable variable, const ChartFrame& f) {
    switch (variable) {
    case PrbVariable::Temperature: return {-15, -5, 45, 105};
    case PrbVariable::RelativeHumidity: return {-5, -2, 105, 52};
    case PrbVariable::WetBulbTemperature:
        return {f.xMin - f.xStep, -static_cast<double>(f.yStep), f.xMax + f.xStep, f.yMax + f.yStep};
    case PrbVariable::WetBulbDepression:
        return {f.xMin - f.xStep, -2.0 * f.yStep, f.xMax + f.xStep, f.yMax + 2.0 * f.yStep};
    }
    return {-15, -5, 45, 105};
}

void drawDepressionXLabels(Console& con) {
    static const char* const labels[] = {"0", "2", " 4", " 6", " 8", "10", " 12", " 14", " 16", " 18", "  20"};
    for (int k = 0; k <= 10; ++k) writeAt(con, 25, roundToInt(12 + 10 * (k / 2.0)), labels[k]);
}

void drawLabelTable(Console& con, int col, std::initializer_list<YLabel> labels) {
    for (const YLabel& l : labels) writeAt(con, l.row, col, l.text);
}

void drawTemperatureYLabels(Console& con) {
    for (int v = 9; v >= 0; --v) {
        TEMBRIX_GCC12_RESTRICT_OFF
        const std::string s = " " + std::to_string(10 - v);
        TEMBRIX_GCC12_RESTRICT_ON
        writeAt(con, 2 * v + 4, 10, s.substr(s.size() - 2));
    }
}

// 0.5 to 5.0 per cent, one decimal, right-aligned in three characters.
void drawHumidityYLabels(Console& con) {
    for (int v = 90; v >= 0; v -= 10) {
        std::string s = numberText(static_cast<float>(100 - v) / 20).substr(1);
        if (s.front() == '.') s = "0" + s;
        if (s.find('.') == std::string::npos) s += ".0";
        if (s.size() < 3) s = std::string(3 - s.size(), ' ') + s;
        writeAt(con, v / 5 + 4, 7, s);
    }
}

// The y labels of a chart whose range is `scale` times its own: each value
// times the scale, right-aligned where the label ends unscaled (humidity
// with one decimal in at least four characters, the others whole).
void drawScaledYLabels(Console& con, PrbVariable variable, int scale) {
    struct Label {
        int row;
        double value;
    };
    std::vector<Label> labels;
    int lastColumn = 11, width = 2;
    switch (variable) {
    case PrbVariable::Temperature:
        for (int v = 9; v >= 0; --v) labels.push_back({2 * v + 4, 10.0 - v});
        break;
    case PrbVariable::RelativeHumidity:
        for (int v = 90; v >= 0; v -= 10) labels.push_back({v / 5 + 4, (100 - v) / 20.0});
        lastColumn = 9;
        width = 4;
        break;
    case PrbVariable::WetBulbTemperature:
        labels = {{5, 13}, {6, 12}, {8, 11}, {9, 10}, {11, 9}, {12, 8}, {14, 7},
                  {15, 6}, {17, 5}, {18, 4}, {20, 3}, {21, 2}, {23, 1}};
        break;
    case PrbVariable::WetBulbDepression:
        labels = {{4, 36}, {7, 32}, {9, 28}, {11, 24}, {13, 20}, {15, 16}, {18, 12}, {20, 8}, {22, 4}};
        break;
    }
    for (const Label& l : labels) {
        char text[32];
        std::snprintf(text, sizeof text, variable == PrbVariable::RelativeHumidity ? "%*.1f" : "%*.0f", width,
                      l.value * scale);
        const int length = static_cast<int>(std::string_view(text).size());
        writeAt(con, l.row, lastColumn - length + 1, text);
    }
}

void drawLabels(Console& con, PrbVariable variable, const ChartFrame& frame, int scale) {
    if (scale > 1) {
        if (variable == PrbVariable::WetBulbDepression)
            drawDepressionXLabels(con);
        else if (variable == PrbVariable::RelativeHumidity)
            drawXLabelsEvery10(con, frame);
        else
            drawXLabelsEvery5(con, frame);
        drawScaledYLabels(con, variable, scale);
        return;
    }
    switch (variable) {
    case PrbVariable::Temperature:
        drawXLabelsEvery5(con, frame);
        drawTemperatureYLabels(con);
        break;
    case PrbVariable::RelativeHumidity:
        drawXLabelsEvery10(con, frame);
        drawHumidityYLabels(con);
        break;
    case PrbVariable::WetBulbTemperature:
        drawXLabelsEvery5(con, frame);
        drawLabelTable(con, 10,
                       {{5, "13"},
                        {6, "12"},
                        {8, "11"},
                        {9, "10"},
                        {11, "9"},
                        {12, "8"},
                        {14, "7"},
                        {15, "6"},
                        {17, "5"},
                        {18, "4"},
                        {20, "3"},
                        {21, "2"},
                        {23, "1"}});
        break;
    case PrbVariable::WetBulbDepression:
        drawDepressionXLabels(con);
        drawLabelTable(
            con, 10,
            {{4, "36"}, {7, "32"}, {9, "28"}, {11, "24"}, {13, "20"}, {15, "16"}, {18, "12"}, {20, " 8"}, {22, " 4"}});
        break;
    }
}

double heightOf(const DistributionLayout& layout, float probability) {
    return layout.probabilityInTenths ? roundToInt(10.0f * probability) : probability;
}

// How many times its own range a user's chart needs, doubled until its
// largest class fits; 1 for the other stations' charts, drawn as they always were.
int yScaleOf(const FileContext& files, const std::string& name, const DistributionLayout& layout, bool usersOwn) {
    if (!usersOwn) return 1;
    double highest = 0;
    try {
        PrbPairReader reader(files, name);
        highest = heightOf(layout, reader.first().probability);
        while (const auto p = reader.next()) highest = std::max(highest, heightOf(layout, p->probability));
    } catch (const RunError&) {
        return 1;  // the chart's own reading reports the fault
    }
    int scale = 1;
    while (highest > layout.yMax * scale && scale < (1 << 12)) scale *= 2;
    return scale;
}

// The points (g, 0) for g = previous + 1, previous + 2, ... below next, each
// with its marker. They all lie on the line y = 0, so only the markers near
// the window are drawn one by one and the rest of the run is one line: a
// wild class value cannot stall the chart.
void fillGap(Console& con, float previous, float next, double radius, const Window& w) {
    const double count = std::ceil(static_cast<double>(next) - previous) - 1;
    if (!(count >= 1)) return;
    const auto at = [previous](double k) { return previous + k; };
    con.drawLineTo(at(1), 0);
    const double last = at(count);
    if (last != at(1)) con.drawLineTo(last, 0);
    const double from = std::max(1.0, std::ceil(w.x1 - 1 - previous));
    const double to = std::min(count, std::floor(w.x2 + 1 - previous));
    // Counted in whole steps: the window holds only so many of them.
    const int visible = static_cast<int>(w.x2 - w.x1) + 3;
    for (int i = 0; i <= visible && from + i <= to; ++i) con.drawCircle(at(from + i), 0, radius);
    con.drawCircle(at(1), 0, radius);
    con.drawCircle(last, 0, radius);
}

// Returns the warning on the file, or nothing.
std::string plotPolygon(Console& con, const FileContext& files, const std::string& name,
                        const DistributionLayout& layout, const Window& w, int scale) {
    PrbPairReader reader(files, name);
    PrbPair p = reader.first();
    const auto height = [&](float probability) { return heightOf(layout, probability) / scale; };
    con.plotPoint(p.classValue, height(p.probability));
    float previous = p.classValue;
    if (layout.markFirst) con.drawCircle(p.classValue, height(p.probability), layout.markerRadius);
    while (const auto n = reader.next()) {
        if (layout.fillGaps) fillGap(con, previous, n->classValue, layout.markerRadius, w);
        const double y = height(n->probability);
        con.drawLineTo(n->classValue, y);
        con.drawCircle(n->classValue, y, layout.markerRadius);
        previous = n->classValue;
    }
    const std::string warning = reader.check().warning();
    reader.close();
    return warning;
}

}  // namespace

void showDistributionChart(AppState& state, Console& con, ChartFrame& frame, PrbVariable variable, ChartUse use) {
    const DistributionLayout& layout = layoutOf(variable);
    const std::string name = prbFileName(variable, state.dataFile);
    openChartScreen(con);

    frame.xMin = layout.xMin;
    frame.xMax = layout.xMax;
    frame.xStep = stepOf(layout.xMin, layout.xMax, layout.xDivisor);
    frame.yMin = layout.yMin;
    frame.yMax = layout.yMax;
    if (layout.yDivisor != 0) frame.yStep = stepOf(layout.yMin, layout.yMax, layout.yDivisor);
    const Window w = worldWindowOf(variable, frame);
    con.setWorldWindow(w.x1, w.y1, w.x2, w.y2);
    frame.yTickCount = layout.yTickCount;
    drawFrameBox(con, frame);

    const StationSource source = stationSourceOf(con.files(), state.dataFile);
    writeTitleLine(con, 1, state.stationLabel);
    writeTitleLine(con, 2, layout.title);
    writeSubtitleLine(con, layout.subtitle ? layout.subtitle : "", source.filter);
    writeTitleLine(con, 27, layout.xTitle);
    if (use == ChartUse::Screen) writeTitleLine(con, 28, kEscHint, kHintColour);

    frame.axisTitle = "Probability, %";
    frame.axisTitleColumn = layout.axisTitleColumn;
    drawVerticalTitle(con, frame);

    const int scale = yScaleOf(con.files(), name, layout, source.kind == StationSource::Kind::WeatherFiles);
    drawLabels(con, variable, frame, scale);
    if (variable == PrbVariable::WetBulbDepression)
        drawScaledTicks(con, frame);
    else
        drawTicks(con, frame);

    writeChartWarning(con, plotPolygon(con, con.files(), name, layout, w, scale));
}

}  // namespace tembrix
