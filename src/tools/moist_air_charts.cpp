#include "tools/moist_air_charts.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "charts/chart_frame.h"

namespace tembrix {

namespace {

struct MoistAirLayout {
    const char* suffix;
    const char* title;
    const char* xTitle;
    int xMin, xMax;  // ten steps
    bool byPressure;
};

const MoistAirLayout& layoutOf(MoistAirQuantity q) {
    static const std::array<MoistAirLayout, 3> layouts = {{
        {"dewpoint", "Probability distribution of Dew Point Temperature",
         "Dew Point Temperature, \xF8"
         "C",
         -20, 30, false},
        {"humidityratio", "Probability distribution of Humidity Ratio", "Humidity Ratio, g/kg", 0, 30, true},
        {"enthalpy", "Probability distribution of Enthalpy", "Enthalpy, kJ/kg", 0, 100, true},
    }};
    return layouts[static_cast<std::size_t>(q)];
}

// The smallest of 1, 2, 5 x 10^k per cent that the highest share stays under.
double probabilityTop(const std::vector<std::pair<int, double>>& distribution) {
    double highest = 0;
    for (const auto& [value, share] : distribution) highest = std::max(highest, share);
    for (double scale = 1;; scale *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (highest <= m * scale || m * scale >= 100) return m * scale;
}

void drawFrameAndLabels(Console& con, const ChartFrame& frame) {
    drawFrameBox(con, frame);
    const double xStep = (frame.xMax - frame.xMin) / 10.0;
    const double yStep = (frame.yMax - frame.yMin) / 10.0;
    for (int i = 0; i <= 10; ++i) {
        const double x = frame.xMin + i * xStep;
        const double y = frame.yMin + i * yStep;
        const double xLen = (i % 2 == 0 ? 0.02 : 0.01) * (frame.yMax - frame.yMin);
        const double yLen = (i % 2 == 0 ? 0.015 : 0.0075) * (frame.xMax - frame.xMin);
        con.drawLine(x, frame.yMin, x, frame.yMin + xLen, kFrameColour);
        con.drawLine(x, frame.yMax, x, frame.yMax - xLen, kFrameColour);
        con.drawLine(frame.xMin, y, frame.xMin + yLen, y, kFrameColour);
        con.drawLine(frame.xMax, y, frame.xMax - yLen, y, kFrameColour);
        con.setColor(kFrameColour);
        char label[16];
        std::snprintf(label, sizeof label, "%g", x);
        const int width = static_cast<int>(std::string_view(label).size());
        writeAt(con, con.pixelY(frame.yMin) / 16 + 2, std::max(1, con.pixelX(x) / 8 + 1 - width / 2), label);
        if (i % 2 == 0) {
            std::snprintf(label, sizeof label, "%5g", y);
            writeAt(con, con.pixelY(y) / 16 + 1, 4, label);
        }
    }
}

}  // namespace

const char* moistAirChartSuffix(MoistAirQuantity quantity) { return layoutOf(quantity).suffix; }

void drawMoistAirChart(Console& con, const std::string& stationName, const std::string& filter,
                       MoistAirQuantity quantity, const std::vector<std::pair<int, double>>& distribution,
                       const StationPressure& pressure) {
    const MoistAirLayout& layout = layoutOf(quantity);
    openChartScreen(con);
    ChartFrame frame;
    frame.xMin = static_cast<float>(layout.xMin);
    frame.xMax = static_cast<float>(layout.xMax);
    frame.yMin = 0;
    frame.yMax = static_cast<float>(probabilityTop(distribution));
    const double xMargin = (frame.xMax - frame.xMin) / 10.0, yMargin = frame.yMax / 20.0;
    con.setWorldWindow(frame.xMin - xMargin, -yMargin, frame.xMax + xMargin, frame.yMax + yMargin);
    drawFrameAndLabels(con, frame);

    writeTitleLine(con, 1, "[" + stationName + "]");
    writeTitleLine(con, 2, layout.title);
    char line[96] = "";
    if (layout.byPressure)
        std::snprintf(line, sizeof line, "Pressure %.3f kPa %s", pressure.pascal / 1000, pressure.source.c_str());
    writeSubtitleLine(con, line, filter);
    writeTitleLine(con, 27, layout.xTitle);
    frame.axisTitle = "Probability, %";
    frame.axisTitleColumn = 2;
    drawVerticalTitle(con, frame);

    const double radius = 0.004 * (frame.xMax - frame.xMin);
    bool first = true;
    for (const auto& [value, share] : distribution) {
        if (first)
            con.plotPoint(value, share);
        else
            con.drawLineTo(value, share);
        con.drawCircle(value, share, radius);
        first = false;
    }
}

}  // namespace tembrix
