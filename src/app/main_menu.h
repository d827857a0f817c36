#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "charts/chart_frame.h"
#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"

namespace tembrix {

using MainAction = void (*)(AppState&, Console&, ChartFrame&);

// The entries of the main menu bar.
std::span<const BarEntry<MainAction>> mainMenuEntries();

// The main screen and its dispatch; returns only through endProgram.
void mainLoop(AppState& state, Console& con, ChartFrame& frame);

}  // namespace tembrix
