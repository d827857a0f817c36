#pragma once
#include "screen/console.h"
#include "state/app_state.h"
namespace tembrix {

// The title page; waits for Enter.
void showPreface(AppState& state, Console& con);

}  // namespace tembrix
