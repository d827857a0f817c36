#pragma once
#include "state/app_state.h"
#include "screen/console.h"
namespace tembrix {

// The pull-down under "List": shows a data file through the external viewer.
void viewDataFile(AppState& state, Console& con);

}  // namespace tembrix
