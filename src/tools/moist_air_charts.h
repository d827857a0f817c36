#pragma once
#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "tools/heat_stress.h"
#include "tools/psychrometric_chart.h"

namespace tembrix {

// The file name suffix of a quantity's chart: "dewpoint", "humidityratio", "enthalpy".
const char* moistAirChartSuffix(MoistAirQuantity quantity);

// A distribution of moist-air values (share in per cent per whole-unit
// class) as the distribution charts draw theirs: a frequency polygon with a
// circle at each class, in the chart frame, the pressure used under the
// title where the quantity depends on it, and there too the filter of a
// station made of some months or hours only.
void drawMoistAirChart(Console& con, const std::string& stationName, const std::string& filter,
                       MoistAirQuantity quantity, const std::vector<std::pair<int, double>>& distribution,
                       const StationPressure& pressure);

}  // namespace tembrix
