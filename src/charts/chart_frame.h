#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "files/station_files.h"
#include "screen/console.h"

namespace tembrix {

// The one chart state that every chart fills before it draws its frame.
struct ChartFrame {
    float xMin = 0;
    float xMax = 0;
    std::int16_t xStep = 0;
    float yMin = 0;
    float yMax = 0;
    std::int16_t yStep = 0;
    float yTickCount = 0;
    std::string axisTitle;
    float axisTitleColumn = 0;
};

inline constexpr int kFrameColour = 14;
inline constexpr int kHintColour = 12;
inline constexpr const char* kEscHint = "Press <Esc> to exit";

// Where a chart is drawn: on the screen the user works at, or as a picture
// saved to a file, which leaves out the key hint and the progress lines.
enum class ChartUse { Screen, Picture };

// The second title line naming where the station's hours came from, as the
// header of its temperature PRB file tells: the weather files and hours of
// a converted station, the shipped synthetic samples, else the line of the
// original station files. Centred lines are cut to 78 columns.
std::string dataSourceTitle(const FileContext& files, const std::string& dataFile);

// What the header of the station's temperature PRB file tells of where its
// hours came from; Unknown when it tells nothing (or the name has no PRB names).
StationSource stationSourceOf(const FileContext& files, const std::string& dataFile);

// The row under a chart's title: the chart's own subtitle, and for a station
// made of some months or hours only its filter ("months 6-9, hours 8-17"),
// so no chart of such a station passes for the whole year. Centred, cut to
// 78 columns; nothing is written when both are empty.
inline constexpr int kSubtitleRow = 3;
void writeSubtitleLine(Console& con, std::string_view subtitle, std::string_view filter);

// Row 30 of a chart, below everything else it writes: a warning on the
// station file or the design (colour 12, cut to the row); nothing when empty.
inline constexpr int kWarningRow = 30;
void writeChartWarning(Console& con, std::string_view warning);

// The graphics screen, cleared, with the plotting viewport (50,40)-(600,400);
// the caller sets its world window next.
void openChartScreen(Console& con);

// The box around the data area, in the frame colour.
void drawFrameBox(Console& con, const ChartFrame& frame);

// A title line: text centred on the row of the graphics text grid.
void writeTitleLine(Console& con, int row, std::string_view text, int colour = kFrameColour);

// axisTitle downwards, one character per row, centred on row 15, in column
// axisTitleColumn; leaves the colour at the frame colour.
void drawVerticalTitle(Console& con, const ChartFrame& frame);

// Eleven x ticks every xStep from xMin on both edges (standing on world y 0
// and hanging from yMax), y ticks on both sides, then the frame box again.
// drawTicks: y ticks every 5 units from 0, yTickCount of them.
// drawScaledTicks: the data height split into yTickCount steps.
void drawTicks(Console& con, const ChartFrame& frame);
void drawScaledTicks(Console& con, const ChartFrame& frame);

// Temperature labels every 5 units on row 25; humidity labels every 10 units
// on row 26; both in the current colour.
void drawXLabelsEvery5(Console& con, const ChartFrame& frame);
void drawXLabelsEvery10(Console& con, const ChartFrame& frame);

}  // namespace tembrix
