#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/station_bins.h"

namespace tembrix {

// What the header lines of a station's files say: the station, where the
// hours came from, and how the files were made (the variable is added).
struct StationHeader {
    std::string station;
    std::string source;
    std::string method;
};

// The second header line of files made from weather files:
// "Source: a.epw, b.epw, c.epw and 2 more; 8760 hours read, 8760 valid", or
// "...; 52560 records read, 52560 valid, 8760 hours" when the valid records
// stand for other than an hour each (hours < 0: an hour each).
std::string sourceLine(const std::vector<std::string>& fileNames, std::int64_t rows, std::int64_t valid,
                       std::int64_t hours = -1);

// What ends the source line of a station whose conversion warned: "; suspect: " and the warnings.
inline constexpr std::string_view kSuspectMark = "; suspect: ";

// Where a station's hours came from, as the header of one of its PRB files
// tells it.
struct StationSource {
    enum class Kind {
        Unknown,          // no header of this program's making (or no file)
        SyntheticSample,  // the shipped samples
        WeatherFiles,     // converted from hourly weather files
    };
    Kind kind = Kind::Unknown;
    std::string stationName;     // after "Station CODE: ", when the header names one
    std::string files;           // "USA_TX_Houston.epw", or "a.epw, b.epw and 3 more"
    std::string filter;          // "months 6-9", when only some hours were kept
    std::int64_t hours = 0;      // the hours the shares are of
    std::int64_t records = 0;    // the valid records they came from
    std::string suspect;         // the conversion's warnings, when it gave any
    std::int64_t hoursRead = 0;  // the hours of the files, before any filter (of time, for records of other steps)
    std::string method;          // the third header line, as it stands
    bool spread = false;         // coarse readings were spread over their step
};

// Reads the three header lines of a PRB file; Unknown when the file cannot
// be read or its header is not one this program writes. Never throws.
StationSource readStationSource(const FileContext& files, std::string_view prbName);

// The CRS name for a 4-character station code: XXXXa28.crs.
std::string crsFileName(std::string_view code);

// The CRS file and the four PRB files of a station, written and synced
// under staging names beside their places (".NAME.PID.RANDOM.part", made
// exclusively, never through a link) and renamed into place only by
// commit(). What is not committed is removed. Throws RunError, leaving no
// staging file.
class StagedStationFiles {
public:
    StagedStationFiles(const StationBins& bins, const StationHeader& header, const std::filesystem::path& dir,
                       std::string_view code);
    ~StagedStationFiles();
    StagedStationFiles(const StagedStationFiles&) = delete;
    StagedStationFiles& operator=(const StagedStationFiles&) = delete;

    // Renames all five into place, the CRS file first.
    void commit();

private:
    void create();
    void removeStaged();

    std::filesystem::path dir_;
    std::vector<std::string> names_;  // the CRS file, then the PRB files
    std::vector<std::filesystem::path> staged_;
    std::vector<int> descriptors_;
};

// Writes the five files of a station into dir as StagedStationFiles does and
// renames them into place, the PRB names derived from the CRS name as the
// program derives them. A failure leaves no partial set. Throws RunError.
void writeStationFiles(const StationBins& bins, const StationHeader& header, const std::filesystem::path& dir,
                       std::string_view code);

// Removes the staging files of a code's files that processes which no
// longer run left in dir. Call it holding the code's lock.
void removeStaleStaging(const std::filesystem::path& dir, std::string_view code);

// The text of one PRB data line: class value right-aligned in columns 1-6,
// probability from column 8 with 4 decimals.
std::string prbDataLine(int classValue, double probability);

}  // namespace tembrix
