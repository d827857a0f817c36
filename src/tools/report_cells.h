#pragma once
#include <vector>

#include "files/crs_reader.h"

namespace tembrix {

// The share of one temperature / humidity cell of a station file, per cent
// of all hours.
struct CellShare {
    float temperature = 0;
    float humidity = 0;
    double share = 0;
};

// Every cell of the file with a probability above 0, in ascending
// temperature, then humidity; a cell listed twice counts once with both
// shares. Throws RunError on a damaged file.
std::vector<CellShare> cellShares(CrsRecords& records);

// The change of each cell from base to other, over the cells of either in
// the same order: other's share x otherScale - base's share x baseScale
// (a scale of hours per year / 100 gives the change in hours per year).
std::vector<CellShare> cellChanges(const std::vector<CellShare>& base, double baseScale,
                                   const std::vector<CellShare>& other, double otherScale);

}  // namespace tembrix
