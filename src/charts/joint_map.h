#pragma once
#include <functional>

#include "charts/chart_frame.h"
#include "files/crs_reader.h"
#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
#include "ui/value_list.h"

namespace tembrix {

// The five switches of one visit of the map; an option is on only when its
// value is exactly 1.
struct JointMapOptions {
    float colourIndex = 0;
    float showPs = 0;
    float showAws = 0;
    float computeEei = 0;
    float computeWei = 0;
    ChartUse use = ChartUse::Screen;
};

// The colour of class k (1..15) of the map and its legend.
int classColour(int k);
// The colour of a map cell of probability p (per cent); 0 for an empty cell.
int mapColour(float p);

// The option menu of the map.
const ValueMenuTable& jointOptionsMenu();

// runOptionsText read once: GO, the five options as typed, Q; the two ends
// ">>>" whatever a hand-edited list held, so the menu can always end.
ValueList jointOptionsList(std::string_view text);

// The five options of that list as numbers; the one reader of the options.
JointMapOptions jointMapOptions(const ValueList& values, ChartUse use = ChartUse::Screen);

// The joint temperature / humidity map: the option screen, then on GO the map
// screen with the overlays and indices, until a key is pressed. The graphics
// screen is left in place.
void showJointMap(AppState& state, Console& con, ChartFrame& frame);

// The shares (per cent) of the cells that lie wholly left or right of the
// map's frame, which a clipped map does not draw.
struct FrameOverflow {
    double below = 0;  // colder than -10 degC
    double above = 0;  // warmer than 40 degC
};

// Goes through every record of the CRS file and draws each cell in its class
// colour; with computeWei on, sums and shows WEI on the way. Returns WEI.
// With `clipped`, cells are cut at the frame and those wholly outside it
// are counted there instead of drawn.
float mapPass(const AppState& state, Console& con, const JointMapOptions& options, CrsRecords& records,
              FrameOverflow* clipped = nullptr);

// "312 hours above 40 degC are not drawn", for shares of a station's hours;
// empty when none.
std::string notDrawnLine(const FrameOverflow& overflow, std::int64_t hours);

// The map's screen with something else in its cells: the frame, then
// drawCells, then the axes, the titles and the design (PS strips and AWS
// stages) over them. The world window is the map's when drawCells runs.
void drawJointMapPlan(const AppState& state, Console& con, ChartFrame& frame, const std::function<void()>& drawCells);

// The colour legend at the right of the map, with the PS and AWS keys below
// it as the options ask; on the screen also the key hint.
void drawJointMapLegend(Console& con, const JointMapOptions& options);

// The map screen for the options given, without the key wait. Its passes
// share one read of the CRS file.
void drawJointMap(const AppState& state, Console& con, ChartFrame& frame, JointMapOptions options);
// The same over records read before (by the report's accounting, say).
void drawJointMap(const AppState& state, Console& con, ChartFrame& frame, JointMapOptions options, CrsRecords& records);

}  // namespace tembrix
