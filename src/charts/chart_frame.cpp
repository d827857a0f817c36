#include "charts/chart_frame.h"

#include <algorithm>

#include "files/prb_file.h"
#include "files/station_files.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "ui/frames.h"

namespace tembrix {

void openChartScreen(Console& con) {
    con.setScreenMode(12);
    con.setViewport(50, 40, 600, 400);
}

void drawFrameBox(Console& con, const ChartFrame& frame) {
    con.drawBox(frame.xMin, frame.yMin, frame.xMax, frame.yMax, kFrameColour);
}

namespace {

// text cut to `width` by taking out its middle, which "..." marks.
std::string shortenedInMiddle(const std::string& text, std::size_t width) {
    constexpr std::string_view kMark = "...";
    if (text.size() <= width) return text;
    if (width <= kMark.size()) return text.substr(0, width);
    const std::size_t keep = width - kMark.size();
    const std::size_t head = (keep + 1) / 2;
    return text.substr(0, head) + std::string(kMark) + text.substr(text.size() - (keep - head));
}

}  // namespace

StationSource stationSourceOf(const FileContext& files, const std::string& dataFile) {
    try {
        return readStationSource(files, prbFileName(PrbVariable::Temperature, dataFile));
    } catch (const RunError&) {
        return {};  // a data file name too short for the PRB names has no header to tell
    }
}

std::string dataSourceTitle(const FileContext& files, const std::string& dataFile) {
    constexpr std::size_t kWidest = 78;
    constexpr std::size_t kShortestName = 12;
    const StationSource source = stationSourceOf(files, dataFile);
    std::string title;
    switch (source.kind) {
    case StationSource::Kind::Unknown: return "Probability distribution based on CWB's 1981-1991 hourly data";
    case StationSource::Kind::SyntheticSample:
        return "Probability distribution based on a synthetic sample, not measured data";
    case StationSource::Kind::WeatherFiles: {
        // Records that stand for other than an hour each are counted apart.
        const std::string records = source.filter.empty() && source.records != source.hours
                                        ? ", from " + std::to_string(source.records) + " records"
                                        : "";
        const std::string tail = (source.filter.empty() ? "" : " (" + source.filter + ")") + ", " +
                                 std::to_string(source.hours) + " hours" + records + (source.spread ? ", spread" : "");
        // A long name gives way in its middle, so the hour count stays on the
        // line; where a filter leaves it too little room, the head gives way first.
        std::string head = "Probability distribution based on ";
        if (head.size() + kShortestName + tail.size() > kWidest) head = "Based on ";
        const std::size_t room = kWidest > head.size() + tail.size() ? kWidest - head.size() - tail.size() : 0;
        title = head + shortenedInMiddle(source.files, std::max(room, kShortestName)) + tail;
        break;
    }
    }
    return title.substr(0, kWidest);
}

void writeTitleLine(Console& con, int row, std::string_view text, int colour) {
    con.moveCursor(row, 1);
    writeCentred(con, text, colour);
}

void writeSubtitleLine(Console& con, std::string_view subtitle, std::string_view filter) {
    constexpr std::size_t kWidest = 78;
    std::string line(subtitle);
    if (!line.empty() && !filter.empty()) line += "; ";
    line += filter;
    if (!line.empty()) writeTitleLine(con, kSubtitleRow, std::string_view(line).substr(0, kWidest));
}

void writeChartWarning(Console& con, std::string_view warning) {
    if (warning.empty()) return;
    const int fg = con.foreground();
    const int bg = con.background();
    con.setColor(kHintColour);
    con.moveCursor(kWarningRow, 1);
    con.writeText(printableText(warning).substr(0, kTextCols));
    con.setColor(fg, bg);
}

void drawVerticalTitle(Console& con, const ChartFrame& frame) {
    const int n = static_cast<int>(frame.axisTitle.size());
    const int first = 15 - n / 2;
    const int column = roundToInt(frame.axisTitleColumn);
    for (int i = 0; i < n; ++i) {
        con.moveCursor(first + i, column);
        con.setColor(kFrameColour);
        con.writeText(frame.axisTitle.substr(i, 1));
    }
}

namespace {

struct TickLengths {
    double xLong, xShort;  // y units
    double yLong, yShort;  // x units
};

void drawTickSet(Console& con, const ChartFrame& frame, const TickLengths& len, bool scaled) {
    for (int i = 0; i <= 10; ++i) {
        const double x = frame.xMin + static_cast<double>(i) * frame.xStep;
        const double l = i % 2 == 0 ? len.xLong : len.xShort;
        con.drawLine(x, 0, x, l, kFrameColour);
        con.drawLine(x, frame.yMax, x, frame.yMax - l, kFrameColour);
    }
    const int n = roundToInt(frame.yTickCount);
    for (int j = 0; j <= n; ++j) {
        const double y = scaled ? j * (static_cast<double>(frame.yMax) - frame.yMin) / frame.yTickCount : 5.0 * j;
        const double l = j % 2 == 0 ? len.yLong : len.yShort;
        con.drawLine(frame.xMin, y, frame.xMin + l, y, kFrameColour);
        con.drawLine(frame.xMax, y, frame.xMax - l, y, kFrameColour);
    }
    drawFrameBox(con, frame);
}

// The label text of a whole number: the default form without its sign blank
// for positives, cut to its last `width` characters after a leading blank.
std::string labelText(float v, std::size_t width, bool leadingBlank) {
    std::string s = leadingBlank ? " " : "";
    s += std::to_string(roundToInt(v));
    return s.size() > width ? s.substr(s.size() - width) : s;
}

}  // namespace

void drawTicks(Console& con, const ChartFrame& frame) { drawTickSet(con, frame, {2, 0.5, 0.75, 0.3}, false); }

void drawScaledTicks(Console& con, const ChartFrame& frame) { drawTickSet(con, frame, {1.2, 0.6, 0.5, 0.25}, true); }

void drawXLabelsEvery5(Console& con, const ChartFrame& frame) {
    for (float v = frame.xMin; v <= frame.xMax; v += 5) {
        const bool first = v == frame.xMin;
        con.moveCursor(25, roundToInt((v - frame.xMin) * 1.2 + 10));
        con.writeText(first ? labelText(v, 3, false) : labelText(v, 2, true));
    }
}

void drawXLabelsEvery10(Console& con, const ChartFrame& frame) {
    for (float v = frame.xMin; v <= frame.xMax; v += 10) {
        con.moveCursor(26, roundToInt((v - frame.xMin) * 1.2 / 2 + 10));
        con.writeText(labelText(v, 3, true));
    }
}

}  // namespace tembrix
