#include "charts/analysis_menu.h"

#include <array>

#include "charts/charts.h"
#include "charts/joint_map.h"

namespace tembrix {

namespace {

template <PrbVariable variable>
bool distribution(AppState& state, Console& con, ChartFrame& frame) {
    showDistributionChart(state, con, frame, variable);
    return false;
}

template <PrbVariable variable>
bool cumulative(AppState& state, Console& con, ChartFrame& frame) {
    showCumulativeChart(state, con, frame, variable);
    return true;
}

template <PrbVariable variable>
bool lookup(AppState& state, Console& con, ChartFrame&) {
    showCumulativeLookup(state, con, variable);
    return false;
}

bool jointMap(AppState& state, Console& con, ChartFrame& frame) {
    showJointMap(state, con, frame);
    return false;
}

// The sixth entry's keys start with 'e': only upper-cased keys are looked up,
// so f and F still reach it through its 'F'.
constexpr std::array<MenuEntry<AnalysisAction>, 10> kAnalysisMenu = {{
    {" A. Cross  Probability   ", "aA1", &jointMap},
    {" B. Dry Bulb Temperature ", "Bb2", &distribution<PrbVariable::Temperature>},
    {" C. Rel. Humidity        ", "Cc3", &distribution<PrbVariable::RelativeHumidity>},
    {" D. Cum. Dry Bulb T.     ", "dD4", &cumulative<PrbVariable::Temperature>},
    {" E. Cum. Rel. Humidity   ", "eE5", &cumulative<PrbVariable::RelativeHumidity>},
    {" F. Wet Bulb Temperature ", "eF6", &distribution<PrbVariable::WetBulbTemperature>},
    {" G. Cum. Wet Bulb T.     ", "gG7", &lookup<PrbVariable::WetBulbTemperature>},
    {" H. Wet Bulb Depression  ", "Hh8", &distribution<PrbVariable::WetBulbDepression>},
    {" I. Cum. W.B.Depression  ", "iI9", &lookup<PrbVariable::WetBulbDepression>},
    {" J. Return to main menu  ", "jJ"},
}};

}  // namespace

std::span<const MenuEntry<AnalysisAction>> analysisMenuEntries() { return kAnalysisMenu; }

void runAnalysisMenu(AppState& state, Console& con, ChartFrame& frame) {
    const AnalysisAction action = actionOf(kAnalysisMenu, pullDownMenu(state, con, 30, kAnalysisMenu));
    if (!action) return;
    if (!action(state, con, frame)) {
        const KeyWaitScope scope(con, keyWaitOf(KeyWait::Kind::PressAnyKey));
        while (con.readKey().empty()) {
        }
    }
    con.setScreenMode(0);
    state.redrawMenu = 1;
}

}  // namespace tembrix
