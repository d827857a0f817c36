#pragma once
#include <span>

#include "charts/chart_frame.h"
#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
namespace tembrix {

// One analysis; true when it ends on its own key handling, false when the
// menu waits for a key after it.
using AnalysisAction = bool (*)(AppState&, Console&, ChartFrame&);

// The entries of the analysis menu.
std::span<const MenuEntry<AnalysisAction>> analysisMenuEntries();

// The pull-down under "Run": one analysis of the current data set per visit.
void runAnalysisMenu(AppState& state, Console& con, ChartFrame& frame);

}  // namespace tembrix
