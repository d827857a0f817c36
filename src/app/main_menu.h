#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "state/app_state.h"
#include "charts/chart_frame.h"
#include "screen/console.h"
#include "ui/menu_table.h"

namespace tembrix {

using MainAction = void (*)(AppState&, Console&, ChartFrame&);

// The entries of the main menu bar.
std::span<const BarEntry<MainAction>> mainMenuEntries();

// The main screen and its dispatch; returns only through endProgram.
void mainLoop(AppState& state, Console& con, ChartFrame& frame);

// The menu bar engine: draws the bar at `row` and its description line at
// row + 1, lets the user move the highlight and returns the entry chosen with
// Enter. Entries 1..count of `lines` hold the descriptions on entry and the
// labels on return.
int menuBar(AppState& state, Console& con, int row, int count, int current, std::string_view barText,
            std::array<std::string, 21>& lines);

}  // namespace tembrix
