#pragma once
#include "state/app_state.h"
#include "screen/console.h"
#include "ui/menu_table.h"
namespace tembrix {

// The items of the Production Space menu.
const ValueMenuTable& productionSpaceMenu();

// The value menu under "Prod.Space": the four PS limits.
void editProductionSpace(AppState& state, Console& con);

}  // namespace tembrix
