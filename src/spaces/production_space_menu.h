#pragma once
#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
#include "ui/value_list.h"

namespace tembrix {

// The items of the Production Space menu.
const ValueMenuTable& productionSpaceMenu();

// psValuesText read once: the four limits as typed, then the return line
// ">>>", put back when a hand-edited list lacks it (a menu nothing could end).
ValueList psValueList(std::string_view text);

// The four limits of that list as numbers; the one reader of the PS limits.
ProductionSpace psLimits(const ValueList& values);

// The value menu under "Prod.Space": the four PS limits.
void editProductionSpace(AppState& state, Console& con);

}  // namespace tembrix
