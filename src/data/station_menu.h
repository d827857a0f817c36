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

// The prompts after a weather file's name under User: the months and the
// hours of the day its station set keeps, as tembrix-prep's --months and
// --hours read them, with blanks between the ranges.
inline constexpr const char* kMonthsPrompt = "Months (e.g. 6-9 or 12-2; Enter: all)";
inline constexpr const char* kHoursPrompt = "Hours (e.g. 8-17; Enter: all)";

// The pull-down under "City": the station catalogue and the choice of the
// current data set.
void selectStation(AppState& state, Console& con);

}  // namespace tembrix
