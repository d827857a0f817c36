#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "files/station_bins.h"

namespace tembrix {

// A catalogue station with fitted curves, as the sample generator models it.
struct SampleStation {
    std::string_view code;  // file code, e.g. "r692"
    std::string_view name;
    double elevation;        // metres
    double meanTemperature;  // shape of the hourly model before the curves take over
    double seasonalSwing;
    double dailySwing;
    double meanDewDeficit;
};

// The ten stations that have curves (Hengchun has none, so no sample).
std::span<const SampleStation> sampleStations();

// The synthetic hours 1981-1991 of a station, whose temperature and humidity
// shares per class follow the station's fitted cumulative curves.
std::vector<HourlyObservation> sampleHours(const SampleStation& station);

// Writes the CRS and PRB files of every sample station into dir.
void writeSampleStations(const std::filesystem::path& dir);

}  // namespace tembrix
