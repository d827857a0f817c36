#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/station_bins.h"

namespace tembrix {

// What the header lines of a station's files say: the station, where the
// hours came from, and how the files were made (the variable is added).
struct StationHeader {
    std::string station;
    std::string source;
    std::string method;
};

// The CRS name for a 4-character station code: XXXXa28.crs.
std::string crsFileName(std::string_view code);

// Writes the CRS file and the four PRB files of a station into dir, the PRB
// names derived from the CRS name as the program derives them. All five
// are written under temporary names first and renamed only when all are
// complete, so a failure leaves no partial set. Throws RunError.
void writeStationFiles(const StationBins& bins, const StationHeader& header, const std::filesystem::path& dir,
                       std::string_view code);

// The text of one PRB data line: class value right-aligned in columns 1-6,
// probability from column 8 with 4 decimals.
std::string prbDataLine(int classValue, double probability);

}  // namespace tembrix
