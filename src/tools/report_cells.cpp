#include "tools/report_cells.h"

#include <map>
#include <utility>

namespace tembrix {

namespace {

using CellKey = std::pair<float, float>;

std::vector<CellShare> fromMap(const std::map<CellKey, double>& cells) {
    std::vector<CellShare> out;
    out.reserve(cells.size());
    for (const auto& [key, share] : cells) out.push_back({key.first, key.second, share});
    return out;
}

}  // namespace

std::vector<CellShare> cellShares(CrsRecords& records) {
    std::map<CellKey, double> cells;
    CrsRecords::Pass pass = records.pass();
    while (const CrsRecord* r = pass.next())
        if (r->probability > 0) cells[{r->temperature, r->humidity}] += r->probability;
    return fromMap(cells);
}

std::vector<CellShare> cellChanges(const std::vector<CellShare>& base, double baseScale,
                                   const std::vector<CellShare>& other, double otherScale) {
    std::map<CellKey, double> cells;
    for (const CellShare& c : other) cells[{c.temperature, c.humidity}] += c.share * otherScale;
    for (const CellShare& c : base) cells[{c.temperature, c.humidity}] -= c.share * baseScale;
    return fromMap(cells);
}

}  // namespace tembrix
