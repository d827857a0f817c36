#pragma once
#include "state/app_state.h"
#include "screen/console.h"
namespace tembrix {

// The pull-down under "AWS": edit, import and save the stages.
void awsMenu(AppState& state, Console& con);

}  // namespace tembrix
