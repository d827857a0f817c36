#pragma once
#include "state/app_state.h"
#include "charts/chart_frame.h"
#include "screen/console.h"
namespace tembrix {

// The pull-down under "Run": one analysis of the current data set per visit.
void runAnalysisMenu(AppState& state, Console& con, ChartFrame& frame);

}  // namespace tembrix
