#include "data/station_bins.h"

#include "models/psychrometrics.h"
#include "textio/number_format.h"

namespace tembrix {

void StationBins::add(const HourlyObservation& hour) {
    // The wet bulb comes from the unrounded hour; only the results are binned.
    double wetBulb = wetBulbTemperature(hour.temperature, hour.humidity, hour.pressure);
    int t = roundToInt(hour.temperature);
    int rh = roundToInt(hour.humidity);
    ++hours_;
    ++cells_[{t, rh}];
    ++classes_[0][t];
    ++classes_[1][rh];
    ++classes_[2][roundToInt(wetBulb)];
    ++classes_[3][roundToInt(hour.temperature - wetBulb)];
}

const std::map<int, std::int64_t>& StationBins::classes(PrbVariable variable) const {
    return classes_[static_cast<int>(variable)];
}

}  // namespace tembrix
