#pragma once
#include <vector>

#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
namespace tembrix {

// What choosing a City entry does; entry is its number in the menu.
using CityAction = void (*)(AppState&, Console&, int entry);

// The entries of the City menu: the catalogue's stations, then the user's
// own data file and the return.
std::vector<MenuEntry<CityAction>> cityMenuEntries();

// The pull-down under "City": the station catalogue and the choice of the
// current data set.
void selectStation(AppState& state, Console& con);

}  // namespace tembrix
