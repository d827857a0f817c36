#pragma once
#include <optional>
#include <span>
#include <string>

#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
namespace tembrix {

// The file an entry of the viewer menu shows; none when there is nothing to show.
using ViewerAction = std::optional<std::string> (*)(AppState&, Console&);

// The entries of the data file viewer menu.
std::span<const MenuEntry<ViewerAction>> viewerMenuEntries();

// The pull-down under "List": shows a data file through the external viewer.
void viewDataFile(AppState& state, Console& con);

}  // namespace tembrix
