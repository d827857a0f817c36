#pragma once
#include <string>
#include <vector>

#include "screen/console.h"
#include "state/design_space.h"
#include "tools/report_cells.h"
#include "tools/report_output.h"

namespace tembrix {

// The air pressure a station's moist-air quantities are figured at.
struct StationPressure {
    double pascal = 101325;
    std::string source;  // "at 2413 m", "at sea level": where the pressure is of
};

// The pressure for a station file: that of a built-in station's elevation,
// else the standard atmosphere at sea level.
StationPressure stationPressure(const std::string& dataFile);

// A point of the chart: dry bulb in degC across, humidity ratio in g/kg up.
WorldPoint psychrometricPoint(double temperature, double humidity, double pressure);

// The region of the PS or of one stage on the chart's axes: the polygon of
// its lower edge from the left and its upper edge back, both sampled at
// every quarter degree and at its corners, as the point tests bound it.
struct RegionOutline {
    int stage = 0;  // 0: the PS
    std::vector<WorldPoint> points;
};

// The outlines of the PS (when it is not inverted) and of every stage in use.
std::vector<RegionOutline> psychrometricOutlines(const ProductionSpace& ps, const AcceptableWeatherSpace& aws,
                                                 double pressure);

// The station's hours on dry bulb against humidity ratio: every cell as the
// quadrilateral its class maps to, coloured by share as on the joint map
// (the larger share over a smaller where they meet), the curves of constant
// relative humidity every 10 %, the PS and the stages as their regions, the
// pressure used and the station's WEI and EEI. dataFile is the station's CRS
// file in con's files.
void drawPsychrometricChart(Console& con, const std::string& dataFile, const std::string& stationName,
                            const ReportDesign& design, const std::vector<CellShare>& cells,
                            const StationPressure& pressure, float wei, float eei);

}  // namespace tembrix
