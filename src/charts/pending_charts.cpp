// Analysis menu entries whose charts have not been built yet return at once.
#include "charts/charts.h"

namespace tembrix {

void showDistributionChart(AppState&, Console&, ChartFrame&, PrbVariable) {}
void showCumulativeChart(AppState&, Console&, ChartFrame&, PrbVariable) {}
void showCumulativeLookup(AppState&, Console&, PrbVariable) {}

}  // namespace tembrix
