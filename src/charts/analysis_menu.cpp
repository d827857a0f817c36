#include "charts/analysis_menu.h"

#include <array>

#include "charts/charts.h"
#include "charts/joint_map.h"
#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {

namespace {

constexpr std::array<const char*, 10> kEntries = {
    " A. Cross  Probability   ", " B. Dry Bulb Temperature ", " C. Rel. Humidity        ",
    " D. Cum. Dry Bulb T.     ", " E. Cum. Rel. Humidity   ", " F. Wet Bulb Temperature ",
    " G. Cum. Wet Bulb T.     ", " H. Wet Bulb Depression  ", " I. Cum. W.B.Depression  ",
    " J. Return to main menu  ",
};
// The sixth field starts with 'e': only upper-cased keys are looked up, so f
// and F still reach entry 6 through its 'F'.
constexpr const char* kHotKeys = "aA101@Bb202@Cc303@dD404@eE505@eF606@gG707@Hh808@iI909@jJ10@";
constexpr int kReturn = 10;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Runs one analysis; true when it ends on its own key handling.
bool runEntry(int entry, AppState& state, Console& con, ChartFrame& frame) {
    switch (entry) {
        case 1: showJointMap(state, con, frame); break;
        case 2: showDistributionChart(state, con, frame, PrbVariable::Temperature); break;
        case 3: showDistributionChart(state, con, frame, PrbVariable::RelativeHumidity); break;
        case 4: showCumulativeChart(state, con, frame, PrbVariable::Temperature); return true;
        case 5: showCumulativeChart(state, con, frame, PrbVariable::RelativeHumidity); return true;
        case 6: showDistributionChart(state, con, frame, PrbVariable::WetBulbTemperature); break;
        case 7: showCumulativeLookup(state, con, PrbVariable::WetBulbTemperature); break;
        case 8: showDistributionChart(state, con, frame, PrbVariable::WetBulbDepression); break;
        case 9: showCumulativeLookup(state, con, PrbVariable::WetBulbDepression); break;
        default: break;
    }
    return false;
}

}  // namespace

void runAnalysisMenu(AppState& state, Console& con, ChartFrame& frame) {
    const int bar = roundToInt(state.menuChoice);
    state.menuLines[0] = bar >= 1 && bar <= 20 ? trimmed(state.menuLines[bar]) : std::string();
    for (int i = 1; i <= kReturn; ++i) state.menuLines[i] = kEntries[i - 1];
    state.menuChoice = kReturn;
    popupMenu(state, con, 30, 1, "BAR", kHotKeys);
    con.setColor(state.palette[3], state.palette[0]);
    const int entry = roundToInt(state.menuChoice);
    if (entry == kReturn) return;
    if (!runEntry(entry, state, con, frame)) {
        while (con.readKey().empty()) {
        }
    }
    con.setScreenMode(0);
    state.redrawMenu = 1;
}

}  // namespace tembrix
