#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/station_bins.h"
#include "files/weather_format.h"
#include "files/weather_time.h"

namespace tembrix {

// Malformed input; the message reads "file:line: what is wrong".
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Column names for a CSV of hourly rows whose first line names its columns.
struct ColumnNames {
    std::string temperature;  // degC
    std::string humidity;     // per cent
    std::string pressure;     // hPa; optional
    std::string time = {};    // date and time of the row; optional
};

// The columns looked for in a CSV when no names are given: temperature
// and humidity, and pressure when the file has such a column.
inline constexpr const char* kDefaultTemperatureColumn = "temperature";
inline constexpr const char* kDefaultHumidityColumn = "humidity";
inline constexpr const char* kDefaultPressureColumn = "pressure";

struct WeatherOptions {
    ColumnNames columns;  // all empty: the default columns
    // Elevation in metres for hours without a usable pressure; without it the
    // file's own elevation (EPW, TMY3) or sea level (named columns).
    std::optional<double> elevation;
    // Each row's month and hour are needed (malformed or missing times are
    // then input faults): EPW month and hour fields, TMY3 date and time, the
    // CSV's time column.
    bool needTimes = false;
    // Units that override what the columns' names and values suggest.
    std::optional<TemperatureUnit> temperatureUnit;
    std::optional<HumidityUnit> humidityUnit;
    // Hours east of UTC of the local standard time for stamps with an offset.
    std::optional<double> utcOffset;
    // Asked for the station's elevation in metres when the file has no
    // pressure and none was given; nothing keeps sea level.
    std::function<std::optional<double>()> askElevation;
    // Asked for utcOffset when the stamps carry offsets and none was given;
    // nothing keeps UTC.
    std::function<std::optional<double>()> askUtcOffset;
};

// What one input file gave.
struct WeatherFileSummary {
    std::filesystem::path path;
    const WeatherFormat* format = nullptr;  // its row of the format table
    std::string location;                   // station name from the file's header, if any
    double elevation = 0.0;                 // metres, used for hours without a pressure
    bool elevationGiven = false;            // by the options, not the file
    std::int64_t rows = 0;                  // records read
    std::int64_t valid = 0;
    std::int64_t missing = 0;     // skipped: temperature or humidity missing
    std::int64_t impossible = 0;  // skipped: a value outside what weather can be
    std::int64_t pressureFromElevation = 0;
    std::int64_t validSeconds = 0;  // the time the valid records stand for
    double pressureSum = 0;         // pascal, over the valid records with the file's own pressure
    std::int64_t pressureCount = 0;
    RowLayout layout;  // the columns and units taken, and how they were found
    // A typical year (EPW, TMY3, months of several years): each calendar
    // month is a source of its own.
    bool typicalYear = false;
    ReadingResolution resolution;                 // of the records kept, by source month
    Timing timing;                                // per-record vectors emptied once used
    std::array<std::int64_t, 12> monthSeconds{};  // valid time per calendar month
};

// Called now and then with the rows read so far.
using RowProgress = std::function<void(std::int64_t rows)>;

// Reads the hourly rows of a file of one of the weather formats (told apart
// by their first lines) and passes each valid record to sink, with the time
// it stands for. Missing and impossible values are skipped and counted;
// malformed input throws InputError. The records are held in memory until
// their units and times are known.
WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress = {});

// Whether an hour is counted, by its values, month and hour (the time it
// stands for may not be known yet); every hour when empty. Called from
// several threads at once.
using HourKeep = std::function<bool(const HourlyObservation&)>;

// Reads a file as readWeatherFile does and counts the valid hours that keep
// accepts into bins, and judges the resolution of its readings by source
// month (each calendar month of a typical year, else the whole file).
// Unless asRecorded, a file with coarse months has those months' records
// spread over their reading steps; the other records are binned as recorded
// either way. The summary tells the resolution and whether it was spread.
// The data rows of a large regular file are read in chunks on up to
// `threads` threads (0: one per core, at most 32), first for what settles
// the records' times (and, unless asRecorded, the survey of their
// readings), then again to weigh and bin them (memory does not grow with
// the file); other input is held in memory and read once. Bins, summary
// and faults are those of one thread.
WeatherFileSummary binWeatherReadings(const std::filesystem::path& path, const WeatherOptions& options,
                                      StationBins& bins, const HourKeep& keep, bool asRecorded,
                                      const RowProgress& progress = {}, unsigned threads = 0);

// Bytes read so far, on the calling thread.
using ByteProgress = std::function<void(std::int64_t bytesRead)>;

// Bins an open file (the descriptor is taken over and closed) as
// binWeatherReadings bins one by name, path naming it in messages. Every
// pass digests the bytes it parses (header and data) and digest becomes
// their digest (files/block_digest.h); a file whose bytes differ between
// the passes is an InputError.
WeatherFileSummary binWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                        StationBins& bins, const HourKeep& keep, bool asRecorded,
                                        const RowProgress& progress, const ByteProgress& bytes, std::uint64_t& digest,
                                        unsigned threads = 0);

}  // namespace tembrix
