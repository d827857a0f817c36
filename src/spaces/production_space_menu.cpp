#include "spaces/production_space_menu.h"

#include <array>
#include <string>

#include "spaces/design_warnings.h"
#include "spaces/stage_width.h"
#include "textio/number_format.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"
#include "ui/value_list.h"

namespace tembrix {
namespace {

constexpr std::array<MenuItem, 5> kItems = {{
    {" 1  The Minimum Temperature", "Aa1"},
    {" 2  The Maximum Temperature", "Bb2"},
    {" 3  The Minimum Relative Humidity", "cC3"},
    {" 4  The Maximum Relative Humidity", "dD4"},
    {" Q  ------- return to main menu --------", "Qq5"},
}};
constexpr ValueMenuTable kProductionSpaceMenuTable{"Governing Parameters of Production Space", kItems};
constexpr int kReturnEntry = static_cast<int>(kItems.size());

// The list of the four limits as typed, with its return line.
std::string valuesTextOf(const ValueList& limits) {
    return limits.text(1) + "@" + limits.text(2) + "@" + limits.text(3) + "@" + limits.text(4) + "@>>>@";
}

}  // namespace

const ValueMenuTable& productionSpaceMenu() { return kProductionSpaceMenuTable; }

void editProductionSpace(AppState& state, Console& con) {
    // A list without its return line (a hand-edited defaults file) would give
    // a menu that nothing can end; a well-formed list is left as it is.
    state.psValuesText = valuesTextOf(ValueList(state.psValuesText, 4));
    do {
        loadValueMenu(state, kProductionSpaceMenuTable);
        popupMenu(state, con, 20, 6, state.psValuesText, state.psMaxText, state.psMinText, hotKeyList(kItems));
    } while (roundToInt(state.menuChoice) != kReturnEntry);

    const ValueList limits(state.psValuesText, 4);
    state.ps.minTemperature = limits.number(1);
    state.ps.maxTemperature = limits.number(2);
    state.ps.minHumidity = limits.number(3);
    state.ps.maxHumidity = limits.number(4);
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    state.psValuesText = valuesTextOf(limits);
    showFirstWarning(con, psWarnings(state.ps));
}

}  // namespace tembrix
