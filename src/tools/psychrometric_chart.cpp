#include "tools/psychrometric_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "charts/chart_frame.h"
#include "charts/effectiveness_indices.h"
#include "charts/joint_map.h"
#include "files/station_catalogue.h"
#include "models/psychrometrics.h"
#include "textio/ascii_case.h"

namespace tembrix {

namespace {

constexpr float kMinTemperature = -10;
constexpr float kMaxTemperature = 40;
constexpr float kMaxRatio = 30;  // g/kg
constexpr int kPsColour = 10;
constexpr int kStageColour = 15;
constexpr int kJoinColour = 13;
constexpr int kCurveColour = 8;
constexpr int kSaturationColour = 7;
constexpr std::uint16_t kDashed = 0xF999;

// The temperatures an edge from a to b is drawn through: both ends and every
// quarter degree between them, so every whole-degree cell lies on a vertex.
std::vector<double> edgeTemperatures(double a, double b) {
    std::vector<double> ts{a};
    for (double k = std::floor(a * 4) + 1; k / 4 < b; ++k) ts.push_back(k / 4);
    if (b > a) ts.push_back(b);
    return ts;
}

template <class Lower, class Upper>
RegionOutline outline(int stage, double from, double to, double pressure, Lower lower, Upper upper) {
    RegionOutline r{stage, {}};
    const std::vector<double> ts = edgeTemperatures(from, to);
    for (double t : ts) r.points.push_back(psychrometricPoint(t, lower(static_cast<float>(t)), pressure));
    for (auto t = ts.rbegin(); t != ts.rend(); ++t)
        r.points.push_back(psychrometricPoint(*t, upper(static_cast<float>(*t)), pressure));
    return r;
}

// A line on the chart through the points, cut where it leaves the frame
// at the top.
void drawCurve(Console& con, const std::vector<WorldPoint>& points, int colour, std::uint16_t pattern = 0xFFFF) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        WorldPoint a = points[i - 1], b = points[i];
        if (a.y > kMaxRatio && b.y > kMaxRatio) continue;
        const auto cut = [](WorldPoint& p, const WorldPoint& q) {
            if (p.y <= kMaxRatio) return;
            p.x = q.x + (p.x - q.x) * (kMaxRatio - q.y) / (p.y - q.y);
            p.y = kMaxRatio;
        };
        cut(a, b);
        cut(b, a);
        con.drawLine(a.x, a.y, b.x, b.y, colour, pattern);
    }
}

std::vector<WorldPoint> humidityCurve(double rh, double pressure) {
    std::vector<WorldPoint> points;
    for (double t : edgeTemperatures(kMinTemperature, kMaxTemperature))
        points.push_back(psychrometricPoint(t, rh, pressure));
    return points;
}

void drawCells(Console& con, std::vector<CellShare> cells, double pressure) {
    // The larger share is drawn last, over the smaller ones it meets.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const CellShare& a, const CellShare& b) { return a.share < b.share; });
    for (const CellShare& c : cells) {
        const double t = c.temperature, rh = c.humidity;
        if (t < kMinTemperature - 0.5 || t > kMaxTemperature + 0.5) continue;
        const std::array<WorldPoint, 4> corners{
            psychrometricPoint(t - 0.5, std::max(rh - 0.5, 0.0), pressure),
            psychrometricPoint(t + 0.5, std::max(rh - 0.5, 0.0), pressure),
            psychrometricPoint(t + 0.5, rh + 0.5, pressure),
            psychrometricPoint(t - 0.5, rh + 0.5, pressure),
        };
        if (std::any_of(corners.begin(), corners.end(), [](const WorldPoint& p) { return p.y > kMaxRatio; })) continue;
        con.fillConvexPolygon(corners, mapColour(static_cast<float>(c.share)));
    }
}

void drawDesign(Console& con, const ReportDesign& design, double pressure) {
    for (const RegionOutline& r : psychrometricOutlines(design.ps, design.aws, pressure)) {
        std::vector<WorldPoint> closed = r.points;
        closed.push_back(r.points.front());
        drawCurve(con, closed, r.stage == 0 ? kPsColour : kStageColour, r.stage == 0 ? kDashed : 0xFFFF);
    }
    const int n = std::clamp<int>(design.aws.stageCount, 0, kMaxStages);
    for (int h = 1; h < n; ++h) {
        const AwsStage& from = design.aws.stage(h);
        const AwsStage& to = design.aws.stage(h + 1);
        for (const auto& [a, b] :
             {std::pair{from.upperRight, to.upperLeft}, std::pair{from.lowerRight, to.lowerLeft}}) {
            std::vector<WorldPoint> line;
            const auto ts =
                edgeTemperatures(std::min(a.temperature, b.temperature), std::max(a.temperature, b.temperature));
            for (double t : ts) {
                const double rh = a.temperature == b.temperature
                                      ? a.humidity
                                      : a.humidity + (b.humidity - a.humidity) * (t - a.temperature) /
                                                         (b.temperature - a.temperature);
                line.push_back(psychrometricPoint(t, rh, pressure));
            }
            drawCurve(con, line, kJoinColour);
        }
    }
}

// The text row and column of a world point.
int rowOf(const Console& con, double y) { return con.pixelY(y) / 16 + 1; }
int columnOf(const Console& con, double x) { return con.pixelX(x) / 8 + 1; }

void drawAxes(Console& con, ChartFrame& frame, double pressure) {
    for (int w = 0; w <= static_cast<int>(kMaxRatio); ++w) {
        const double len = w % 5 == 0 ? 0.75 : 0.3;
        con.drawLine(frame.xMin, w, frame.xMin + len, w, kFrameColour);
        con.drawLine(frame.xMax, w, frame.xMax - len, w, kFrameColour);
    }
    for (int i = 0; i <= 10; ++i) {
        const double x = frame.xMin + static_cast<double>(i) * frame.xStep;
        const double len = i % 2 == 0 ? 0.6 : 0.25;
        con.drawLine(x, 0, x, len, kFrameColour);
        con.drawLine(x, kMaxRatio, x, kMaxRatio - len, kFrameColour);
    }
    drawFrameBox(con, frame);
    con.setColor(kFrameColour);
    drawXLabelsEvery5(con, frame);
    for (int w = 0; w <= static_cast<int>(kMaxRatio); w += 5) {
        char label[8];
        std::snprintf(label, sizeof label, "%3d", w);
        con.moveCursor(rowOf(con, w), 6);
        con.writeText(label);
    }
    // Each curve named inside the frame where it leaves it, on the right or
    // at the top, unless a name already stands there.
    std::vector<std::pair<int, int>> taken;  // row, last column
    for (int rh = 100; rh >= 10; rh -= 10) {
        const std::string label = std::to_string(rh) + "%";
        const int width = static_cast<int>(label.size());
        const WorldPoint end = psychrometricPoint(kMaxTemperature, rh, pressure);
        int row = 0, column = 0;
        if (end.y <= kMaxRatio - 1) {
            row = rowOf(con, end.y);
            column = columnOf(con, kMaxTemperature) - width;
        } else {
            double t = kMaxTemperature;
            while (t > kMinTemperature && psychrometricPoint(t, rh, pressure).y > kMaxRatio) t -= 0.1;
            row = rowOf(con, kMaxRatio) + 1;
            column = columnOf(con, t) + 1;
        }
        const bool clash = std::any_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& p) {
            return p.first == row && column <= p.second + 1 && column + width >= p.second - 4;
        });
        if (clash) continue;
        taken.push_back({row, column + width - 1});
        con.setColor(rh == 100 ? kSaturationColour : kCurveColour);
        con.moveCursor(row, column);
        con.writeText(label);
    }
}

std::string pressureText(const StationPressure& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Pressure %.3f kPa %s", p.pascal / 1000, p.source.c_str());
    return buf;
}

}  // namespace

StationPressure stationPressure(const std::string& dataFile) {
    const std::string file = std::filesystem::path(dataFile).filename().string();
    for (const CatalogueStation& s : kStationCatalogue)
        if (equalsIgnoringCase(file, s.dataFile)) {
            char source[64];
            std::snprintf(source, sizeof source, "at %.0f m", s.elevation);
            return {standardPressure(s.elevation), source};
        }
    return {standardPressure(0), "at sea level"};
}

WorldPoint psychrometricPoint(double temperature, double humidity, double pressure) {
    return {temperature, 1000.0 * humidityRatioAt(temperature, humidity, pressure)};
}

std::vector<RegionOutline> psychrometricOutlines(const ProductionSpace& ps, const AcceptableWeatherSpace& aws,
                                                 double pressure) {
    std::vector<RegionOutline> out;
    if (ps.minTemperature <= ps.maxTemperature && ps.minHumidity <= ps.maxHumidity)
        out.push_back(outline(
            0, ps.minTemperature, ps.maxTemperature, pressure, [&](float) { return ps.minHumidity; },
            [&](float) { return ps.maxHumidity; }));
    const int n = std::clamp<int>(aws.stageCount, 0, kMaxStages);
    for (int i = 1; i <= n; ++i) {
        const RegionEdges e = stageEdges(aws, i);
        if (!(e.lower.from.temperature <= e.lower.to.temperature)) continue;
        out.push_back(outline(
            i, e.lower.from.temperature, e.lower.to.temperature, pressure,
            [&](float t) { return edgeValue(e.lower.from, e.lower.to, t, Edge::Lower); },
            [&](float t) { return edgeValue(e.upper.from, e.upper.to, t, Edge::Upper); }));
    }
    return out;
}

void drawPsychrometricChart(Console& con, const std::string& dataFile, const std::string& stationName,
                            const ReportDesign& design, const std::vector<CellShare>& cells,
                            const StationPressure& pressure, float wei, float eei) {
    openChartScreen(con);
    ChartFrame frame;
    frame.xMin = kMinTemperature;
    frame.xMax = kMaxTemperature;
    frame.xStep = 5;
    frame.yMin = 0;
    frame.yMax = kMaxRatio;
    con.setWorldWindow(frame.xMin - frame.xStep, -1.5, frame.xMax + frame.xStep, kMaxRatio + 1.5);
    drawFrameBox(con, frame);
    // The curves under the cells, so the hours stay readable.
    for (int rh = 10; rh <= 100; rh += 10)
        drawCurve(con, humidityCurve(rh, pressure.pascal), rh == 100 ? kSaturationColour : kCurveColour);
    drawCells(con, cells, pressure.pascal);
    drawDesign(con, design, pressure.pascal);
    drawAxes(con, frame, pressure.pascal);
    writeTitleLine(con, 1, "Psychrometric chart of [" + stationName + "]");
    writeTitleLine(con, 2, dataSourceTitle(con.files(), dataFile));
    writeTitleLine(con, 26,
                   "Dry Bulb Temperature, \xF8"
                   "C");
    frame.axisTitle = "Humidity Ratio, g/kg";
    frame.axisTitleColumn = 3;
    drawVerticalTitle(con, frame);
    JointMapOptions legend{1, 1, 1, 1, 1, ChartUse::Picture};
    drawJointMapLegend(con, legend);
    con.setColor(kFrameColour);
    con.moveCursor(kEeiRow, 2);
    con.writeText(pressureText(pressure).substr(0, 46));
    con.moveCursor(kEeiRow, kResultColumn);
    con.writeFormatted(kEeiTemplate, {eei});
    con.moveCursor(kWeiRow, kResultColumn);
    con.writeFormatted(kWeiTemplate, {wei});
}

}  // namespace tembrix
