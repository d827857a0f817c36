#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "data/prb_file.h"

namespace tembrix {

// One valid hour of weather: dry bulb in degC, relative humidity in per cent,
// station pressure in pascal; its month and hour when the reader was asked
// for them.
struct HourlyObservation {
    double temperature;
    double humidity;
    double pressure;
    int month = 0;  // 1-12
    int hour = -1;  // 0-23, the hour of the record's local standard time (24:00 is 0)
};

// Hours counted per whole-unit class: each hour's values are rounded to the
// nearest whole degree or per cent, halves to the even neighbour, as every
// rounding of the program. Memory depends on the classes met, not the hours.
class StationBins {
public:
    void add(const HourlyObservation& hour);

    std::int64_t hours() const { return hours_; }
    // Hours per (temperature, humidity) cell, ascending temperature then humidity.
    const std::map<std::pair<int, int>, std::int64_t>& cells() const { return cells_; }
    // Hours per class of one variable, ascending.
    const std::map<int, std::int64_t>& classes(PrbVariable variable) const;

private:
    std::int64_t hours_ = 0;
    std::map<std::pair<int, int>, std::int64_t> cells_;
    std::map<int, std::int64_t> classes_[4];
};

}  // namespace tembrix
