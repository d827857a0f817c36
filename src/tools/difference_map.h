#pragma once
#include <string>
#include <vector>

#include "screen/console.h"
#include "tools/report_cells.h"
#include "tools/report_output.h"

namespace tembrix {

// The colour of a cell whose hours per year changed by `hours`: a diverging
// scale, reds for more hours, blues for fewer, dark grey for less than half
// an hour either way.
int changeColour(double hours);

// The joint map's frame and design with each cell coloured by the change of
// its hours per year from base to other, a legend of the scale, and the
// changes of EEI and WEI on the bottom rows. dataFile is other's CRS file in
// con's files, for the title that names its source.
void drawDifferenceMap(Console& con, const std::string& dataFile, const ReportDesign& design,
                       const StationReport& other, const StationReport& base);

}  // namespace tembrix
