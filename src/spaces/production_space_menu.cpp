#include "spaces/production_space_menu.h"

#include <array>

#include "spaces/design_warnings.h"
#include "spaces/stage_width.h"
#include "textio/number_format.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"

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

// The four limits of a value list, as typed; missing ones are empty.
using Limits = std::array<std::string, 5>;

Limits limitsOf(const std::string& valuesText) {
    // A fresh table, so a list short of fields gives empty limits rather
    // than whatever the table held before.
    Limits limits{};
    splitList(valuesText, limits);
    return limits;
}

std::string valuesTextOf(const Limits& limits) {
    return limits[1] + "@" + limits[2] + "@" + limits[3] + "@" + limits[4] + "@>>>@";
}

}  // namespace

const ValueMenuTable& productionSpaceMenu() { return kProductionSpaceMenuTable; }

void editProductionSpace(AppState& state, Console& con) {
    // A list without its return line (a hand-edited defaults file) would give
    // a menu that nothing can end; a well-formed list is left as it is.
    state.psValuesText = valuesTextOf(limitsOf(state.psValuesText));
    do {
        loadValueMenu(state, kProductionSpaceMenuTable);
        popupMenu(state, con, 20, 6, state.psValuesText, state.psMaxText, state.psMinText, hotKeyList(kItems));
    } while (roundToInt(state.menuChoice) != kReturnEntry);

    const Limits limits = limitsOf(state.psValuesText);
    state.ps.minTemperature = numberValue(limits[1]);
    state.ps.maxTemperature = numberValue(limits[2]);
    state.ps.minHumidity = numberValue(limits[3]);
    state.ps.maxHumidity = numberValue(limits[4]);
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    state.psValuesText = valuesTextOf(limits);
    showFirstWarning(con, psWarnings(state.ps));
}

}  // namespace tembrix
