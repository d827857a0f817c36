#include "spaces/production_space_menu.h"

#include <array>

#include "app/start_up.h"
#include "screen/number_format.h"
#include "screen/popup_menu.h"

namespace tembrix {
namespace {

constexpr std::array<const char*, 6> kMenuTexts = {
    "Governing Parameters of Production Space",
    " 1  The Minimum Temperature",
    " 2  The Maximum Temperature",
    " 3  The Minimum Relative Humidity",
    " 4  The Maximum Relative Humidity",
    " Q  ------- return to main menu --------",
};
constexpr int kReturnEntry = 5;
constexpr const char* kHotKeys = "Aa101@Bb202@cC303@dD404@Qq505@";

}  // namespace

void editProductionSpace(AppState& state, Console& con) {
    do {
        for (std::size_t i = 0; i < kMenuTexts.size(); ++i) state.menuLines[i] = kMenuTexts[i];
        state.menuChoice = kReturnEntry;
        popupMenu(state, con, 20, 6, state.psValuesText, state.psMaxText, state.psMinText, kHotKeys);
    } while (roundToInt(state.menuChoice) != kReturnEntry);

    // A fresh table, so a list short of fields gives empty limits rather
    // than picking up the menu texts left in menuLines.
    std::array<std::string, 6> limits{};
    splitList(state.psValuesText, limits);
    state.ps.minTemperature = numberValue(limits[1]);
    state.ps.maxTemperature = numberValue(limits[2]);
    state.ps.minHumidity = numberValue(limits[3]);
    state.ps.maxHumidity = numberValue(limits[4]);
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    state.psValuesText = limits[1] + "@" + limits[2] + "@" + limits[3] + "@" + limits[4] + "@>>>@";
}

}  // namespace tembrix
