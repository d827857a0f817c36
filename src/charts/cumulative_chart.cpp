// The cumulative temperature and humidity charts: running sums of a PRB
// file's classes, the station's fitted curve, and a cross hair that the
// arrow keys move along the value axis.
#include <cmath>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "charts/fit_quality.h"
#include "models/cumulative_fit.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

struct CumulativeLayout {
    const char* title;
    const char* xTitle;
    float xMin, xMax;
    double x1, y1, x2, y2;  // world window
    int yLabelColumn;
    float axisTitleColumn;
    double radius;  // of the circles after the first
    const char* readout;
    const char* stepReadout;
    int readoutWidth;  // inside the double-line border
};

const CumulativeLayout& layoutOf(PrbVariable variable) {
    static const CumulativeLayout temperature{"Cum. Probability distribution of Temperature",
                                              "Temperature, \xF8"
                                              "C",
                                              -10,
                                              40,
                                              -15,
                                              -5,
                                              45,
                                              105,
                                              9,
                                              6,
                                              0.2,
                                              "\xBA ###.## \xF8"
                                              "C  ###.##  % \xBA ",
                                              "\xBA      step =  #.## \xF8"
                                              "C \xBA ",
                                              22};
    static const CumulativeLayout humidity{"Cum. Probability distribution of R.H.",
                                           "Relative Humidity, %",
                                           0,
                                           100,
                                           -5,
                                           -5,
                                           105,
                                           105,
                                           7,
                                           5,
                                           0.3,
                                           "\xBA RH=###.## %, ###.## % \xBA ",
                                           "\xBA        step =  #.## % \xBA ",
                                           23};
    return variable == PrbVariable::RelativeHumidity ? humidity : temperature;
}

// The classes of one visit, in file order. Any number of classes is kept.
struct CumulativeSeries {
    std::vector<float> values;
    std::vector<float> probabilities;
    std::size_t count = 0;  // classes used; entry 1 is drawn in any case
    std::string warning;    // on the file, or empty
};

// The last class is not used when the data run to the end of the file
// instead of ending at a (0, 0) pair.
CumulativeSeries readSeries(const FileContext& files, const std::string& name) {
    CumulativeSeries s;
    PrbPairReader reader(files, name);
    const PrbPair first = reader.first();
    s.values.push_back(first.classValue);
    s.probabilities.push_back(first.probability);
    while (const auto p = reader.next()) {
        s.values.push_back(p->classValue);
        s.probabilities.push_back(p->probability);
    }
    s.count = reader.endedAtFileEnd() ? s.values.size() - 1 : s.values.size();
    s.warning = reader.check().warning();
    reader.close();
    return s;
}

// The station's tabulated curve, else one fitted to the running sums of the
// classes used (the first one in any case).
CumulativeCurve curveOf(const CumulativeSeries& s, const std::string& name) {
    const std::size_t used = std::max<std::size_t>(s.count, 1);
    std::vector<float> sums;
    float sum = 0;
    for (std::size_t i = 0; i < used; ++i) sums.push_back(sum += s.probabilities[i]);
    return CumulativeCurve::forChart(name, std::span(s.values).first(used), sums);
}

void drawYLabels(Console& con, int column) {
    for (int v = 90; v >= 0; v -= 10) {
        const float value = std::floor(static_cast<float>(100 - v) * 100 + 0.5f) / 100;
        TEMBRIX_GCC12_RESTRICT_OFF
        const std::string s = " " + numberText(value).substr(1);
        TEMBRIX_GCC12_RESTRICT_ON
        con.moveCursor(v / 5 + 4, column);
        con.writeText(s.substr(s.size() >= 3 ? s.size() - 3 : 0));
    }
}

void drawFrameOnce(const AppState& state, Console& con, ChartFrame& frame, const CumulativeLayout& layout,
                   PrbVariable variable) {
    openChartScreen(con);
    frame.xMin = layout.xMin;
    frame.xMax = layout.xMax;
    frame.xStep = static_cast<std::int16_t>(roundToInt(layout.xMax - layout.xMin) / 10);
    con.setWorldWindow(layout.x1, layout.y1, layout.x2, layout.y2);
    frame.yMin = 0;
    frame.yMax = 100;
    frame.yStep = static_cast<std::int16_t>(roundToInt(frame.yMax - frame.yMin) / 10);
    frame.yTickCount = 20;
    drawFrameBox(con, frame);

    writeTitleLine(con, 1, state.stationLabel);
    writeTitleLine(con, 2, layout.title);
    writeSubtitleLine(con, "", stationSourceOf(con.files(), state.dataFile).filter);
    writeTitleLine(con, 27, layout.xTitle);
    writeTitleLine(
        con, 28,
        state.arrowsRightLeft + ": move cross hair, " + state.arrowsUpDown + ": change step or <Enter> to exit ");

    frame.axisTitle = "Cum. Probability, %";
    frame.axisTitleColumn = layout.axisTitleColumn;
    drawVerticalTitle(con, frame);

    if (variable == PrbVariable::RelativeHumidity)
        drawXLabelsEvery10(con, frame);
    else
        drawXLabelsEvery5(con, frame);
    drawYLabels(con, layout.yLabelColumn);
    drawTicks(con, frame);
}

void drawPoints(Console& con, const CumulativeSeries& s, const CumulativeLayout& layout) {
    con.plotPoint(s.values[0], roundToInt(s.probabilities[0]));
    con.drawCircle(s.values[0], roundToInt(s.probabilities[0]), 0.2);
    float sum = s.probabilities[0];
    for (std::size_t i = 1; i < s.count; ++i) {
        sum += s.probabilities[i];
        con.drawCircle(s.values[i], roundToInt(sum), layout.radius);
    }
}

// The fitted curve in whole steps of x from the first class to the last
// used; with no class used after the first it is only its first point.
// Pieces whose ends both lie a unit or more outside the window cannot show,
// so the walk starts just left of the window and stops past its right edge:
// a wild class value cannot stall the chart.
void drawCurve(Console& con, const CumulativeSeries& s, const CumulativeCurve& curve, const CumulativeLayout& layout,
               float& y) {
    const float first = s.values[0];
    y = curve.at(first);
    con.plotPoint(first, roundToInt(y));
    if (s.count < 1) return;
    const double last = s.values[s.count - 1];
    const double pieces = std::floor(last - first);
    const double k = std::max(1.0, std::floor(layout.x1 - first));
    const auto at = [first](double step) { return static_cast<float>(first + step); };
    if (k > 1) {
        // The point just left of the window, where the visible pieces start.
        y = curve.at(at(k - 1));
        con.plotPoint(at(k - 1), roundToInt(y));
    }
    // Counted in whole steps: the window holds only so many of them.
    const int visible = static_cast<int>(layout.x2 - layout.x1) + 4;
    for (int i = 0; i <= visible && k + i <= pieces; ++i) {
        const float x = at(k + i);
        y = curve.at(x);
        con.drawLineTo(x, roundToInt(y));
        if (x > layout.x2 + 2) break;
    }
}

void drawSeries(Console& con, const CumulativeSeries& s, const CumulativeCurve& curve, const CumulativeLayout& layout,
                float& y) {
    drawPoints(con, s, layout);
    drawCurve(con, s, curve, layout, y);
    showFitQuality(con, curve);
}

void writeReadout(Console& con, const CumulativeLayout& layout, float x, float y, float step) {
    const std::string border(static_cast<std::size_t>(layout.readoutWidth), '\xCD');
    con.moveCursor(6, 15);
    con.writeText("\xC9" + border + "\xBB");
    con.moveCursor(7, 15);
    con.writeFormatted(layout.readout, {x, y});
    con.moveCursor(8, 15);
    con.writeFormatted(layout.stepReadout, {step});
    con.moveCursor(9, 15);
    con.writeText("\xC8" + border + "\xBC");
}

// Moves the cross hair until Enter; the step and the last key stay in the
// state for the next visit.
void crossHairLoop(AppState& state, Console& con, const ChartFrame& frame, const CumulativeSeries& s,
                   const CumulativeCurve& curve, const CumulativeLayout& layout, float& y) {
    float x = static_cast<float>(roundToInt(frame.xMin + frame.xMax) / 2);
    for (;;) {
        if (x < frame.xMin + 2) x = frame.xMax - 2;
        if (x > frame.xMax - 2) x = frame.xMin + 2;
        if (state.crossHairStep < 0) state.crossHairStep = 0;
        if (state.crossHairStep > 1) state.crossHairStep = 1;

        drawSeries(con, s, curve, layout, y);
        con.drawLine(x, frame.yMin + 2, x, frame.yMax - 2, 5);
        y = curve.at(x);
        writeReadout(con, layout, x, y, state.crossHairStep);

        KeyWait wait = keyWaitOf(KeyWait::Kind::CrossHair);
        wait.crossHairX = con.pixelX(x);
        const KeyWaitScope scope(con, std::move(wait));
        std::string key;
        do {
            key = con.readKey();
        } while (key == state.lastChartKey);
        con.drawLine(x, frame.yMin + 2, x, frame.yMax - 2, 0);

        switch (key.empty() ? '\0' : key.back()) {
        case 'P':
            state.crossHairStep -= 0.05f;
            key.clear();
            break;
        case 'H':
            state.crossHairStep += 0.05f;
            key.clear();
            break;
        case 'K': x -= state.crossHairStep; break;
        case 'M': x += state.crossHairStep; break;
        case '\r': return;
        default: break;
        }
        state.lastChartKey = key;
    }
}

}  // namespace

void showCumulativeChart(AppState& state, Console& con, ChartFrame& frame, PrbVariable variable) {
    const CumulativeLayout& layout = layoutOf(variable);
    const std::string name = prbFileName(variable, state.dataFile);
    drawFrameOnce(state, con, frame, layout, variable);
    const CumulativeSeries series = readSeries(con.files(), name);
    const CumulativeCurve curve = curveOf(series, name);
    float y = 0;
    drawSeries(con, series, curve, layout, y);
    writeChartWarning(con, series.warning);
    crossHairLoop(state, con, frame, series, curve, layout, y);
}

}  // namespace tembrix
