#include "spaces/production_space_menu.h"

#include <array>
#include <string>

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

}  // namespace

const ValueMenuTable& productionSpaceMenu() { return kProductionSpaceMenuTable; }

ValueList psValueList(std::string_view text) {
    ValueList values(text, kReturnEntry);
    values.set(kReturnEntry, ">>>");
    return values;
}

ProductionSpace psLimits(const ValueList& values) {
    return {values.number(1), values.number(2), values.number(3), values.number(4)};
}

void editProductionSpace(AppState& state, Console& con) {
    ValueList limits = psValueList(state.psValuesText);
    do {
        loadValueMenu(state, kProductionSpaceMenuTable);
        popupMenu(state, con, 20, 6, limits, state.psMaxText, state.psMinText, hotKeyList(kItems));
    } while (roundToInt(state.menuChoice) != kReturnEntry);
    if (limits.changed()) state.psValuesText = limits.joined();
    state.ps = psLimits(limits);
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    showFirstWarning(con, psWarnings(state.ps));
}

}  // namespace tembrix
