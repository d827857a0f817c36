#pragma once
#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

inline constexpr const char* kStageCountRefused = " The number of stages must be 0 to 6 ";

// Shows the stage count and the corners of each stage in use and lets the
// user change them in place; Enter alone keeps a value.
void editAws(AppState& state, Console& con);

}  // namespace tembrix
