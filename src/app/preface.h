#pragma once
#include "state/app_state.h"
#include "screen/console.h"
namespace tembrix {

// The title page; waits for Enter.
void showPreface(AppState& state, Console& con);

}  // namespace tembrix
