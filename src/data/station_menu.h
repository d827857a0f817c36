#pragma once
#include "state/app_state.h"
#include "screen/console.h"
namespace tembrix {

// The pull-down under "City": the station catalogue and the choice of the
// current data set.
void selectStation(AppState& state, Console& con);

}  // namespace tembrix
