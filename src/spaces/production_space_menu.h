#pragma once
#include "state/app_state.h"
#include "screen/console.h"
namespace tembrix {

// The value menu under "Prod.Space": the four PS limits.
void editProductionSpace(AppState& state, Console& con);

}  // namespace tembrix
