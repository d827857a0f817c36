#pragma once
#include "charts/chart_frame.h"
#include "files/prb_file.h"
#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

// The single-variable charts of the analysis menu, each over the current
// data set's PRB file of one variable.
void showDistributionChart(AppState& state, Console& con, ChartFrame& frame, PrbVariable variable,
                           ChartUse use = ChartUse::Screen);
void showCumulativeChart(AppState& state, Console& con, ChartFrame& frame, PrbVariable variable);
void showCumulativeLookup(AppState& state, Console& con, PrbVariable variable);

}  // namespace tembrix
