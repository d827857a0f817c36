#include "tools/difference_map.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "charts/chart_frame.h"
#include "charts/effectiveness_indices.h"
#include "charts/joint_map.h"
#include "spaces/stage_width.h"

namespace tembrix {

namespace {

// The classes of the scale from the largest gain down: the lowest change of
// hours per year a class takes (the highest for losses), its colour and its
// legend.
struct ChangeClass {
    double bound;
    int colour;
    const char* label;
};

constexpr std::array<ChangeClass, 7> kChangeClasses = {{
    {10, 4, "\xF2 10"},
    {2.5, 12, "\xF2 2.5"},
    {0.5, 14, "\xF2 .5"},
    {0, 8, "  0"},
    {-0.5, 11, "\xF3-.5"},
    {-2.5, 9, "\xF3-2.5"},
    {-10, 1, "\xF3-10"},
}};
constexpr int kNoChange = 3;  // the class of changes smaller than half an hour

void drawChangeLegend(Console& con) {
    con.resetViewport();
    con.setWorldWindow(0, 0, 79, 29, true);
    con.setColor(kFrameColour);
    con.moveCursor(4, 72);
    con.writeText("Change");
    con.moveCursor(5, 72);
    con.writeText("h/year");
    con.moveCursor(6, 72);
    con.writeText(std::string(6, '\xC4'));
    for (std::size_t i = 0; i < kChangeClasses.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        con.moveCursor(k + 6, 72);
        con.writeText(kChangeClasses[i].label);
        con.fillBox(76, 5 + 0.96 * k, 78, 5.6 + 0.96 * k, kChangeClasses[i].colour);
    }
}

std::string signedIndex(const char* what, double change) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s change %+10.5f", what, change);
    return buf;
}

}  // namespace

int changeColour(double hours) {
    if (std::abs(hours) < kChangeClasses[kNoChange - 1].bound) return kChangeClasses[kNoChange].colour;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNoChange); ++i)
        if (hours >= kChangeClasses[i].bound) return kChangeClasses[i].colour;
    for (std::size_t i = kChangeClasses.size() - 1; i > static_cast<std::size_t>(kNoChange); --i)
        if (hours <= kChangeClasses[i].bound) return kChangeClasses[i].colour;
    return kChangeClasses[kNoChange].colour;
}

void drawDifferenceMap(Console& con, const std::string& dataFile, const ReportDesign& design,
                       const StationReport& other, const StationReport& base) {
    AppState state;
    state.dataFile = dataFile;
    state.stationLabel = "[" + other.name + "] against [" + base.name + "]";
    state.ps = design.ps;
    state.aws = design.aws;
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    ChartFrame frame;
    // Each station's hours are of its own year.
    const std::vector<CellShare> changes =
        cellChanges(base.cells, base.hoursPerYear / 100, other.cells, other.hoursPerYear / 100);
    drawJointMapPlan(state, con, frame, [&] {
        for (const CellShare& c : changes) {
            const double t = c.temperature, rh = c.humidity;
            con.fillBox(t - 0.5, rh - 0.35, t + 0.5, rh + 0.35, changeColour(c.share));
        }
    });
    drawChangeLegend(con);
    con.setColor(kFrameColour);
    con.moveCursor(kEeiRow, kResultColumn);
    con.writeText(signedIndex("EEI", static_cast<double>(other.eei) - base.eei));
    con.moveCursor(kWeiRow, kResultColumn);
    con.writeText(signedIndex("WEI", static_cast<double>(other.wei) - base.wei));
}

}  // namespace tembrix
