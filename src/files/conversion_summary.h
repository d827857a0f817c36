#pragma once
#include <string>
#include <vector>

#include "files/weather_input.h"

namespace tembrix {

inline constexpr std::size_t kSummaryLineWidth = 76;

// One line of a conversion summary, in program text.
struct SummaryLine {
    std::string text;
    bool warning = false;
};

// The summary that ends every conversion of a weather file: records read
// and kept, skipped by reason, the time step and period (by month for
// typical years), gaps, duplicate times, the columns and units taken and how
// they were found, the pressure source. Doubtful things are warnings: a
// coverage that is not a whole number of years within 5 %, a calendar month
// whose share of the time differs by more than a tenth from its share of a
// year, a gap of more than a week, more than 1 % of records skipped, a unit
// found from the values, a station pressure more than 3 % from the standard
// pressure of the elevation. Lines are at most kSummaryLineWidth characters.
std::vector<SummaryLine> conversionSummary(const WeatherFileSummary& summary);

// The warnings of a summary joined by "; ", empty when there are none.
std::string summaryWarnings(const std::vector<SummaryLine>& lines);

}  // namespace tembrix
