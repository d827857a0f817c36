#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/station_bins.h"
#include "data/weather_format.h"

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
    // Read each row's month and hour (malformed times are then input faults):
    // EPW month and hour fields, TMY3 date and time, the CSV's time column.
    bool needTimes = false;
    // Read the months of EPW and TMY3 rows (a typical year) even when the
    // times are not needed; a malformed one then leaves the month unknown.
    bool typicalYearMonths = false;
};

// What one input file gave.
struct WeatherFileSummary {
    std::filesystem::path path;
    const WeatherFormat* format = nullptr;  // its row of the format table
    std::string location;          // station name from the file's header, if any
    double elevation = 0.0;        // metres, used for hours without a pressure
    std::int64_t rows = 0;         // hourly rows read
    std::int64_t valid = 0;
    std::int64_t missing = 0;      // skipped: temperature or humidity missing
    std::int64_t impossible = 0;   // skipped: a value outside what weather can be
    std::int64_t pressureFromElevation = 0;
    // A typical year (EPW, TMY3): each calendar month is a source of its own.
    bool typicalYear = false;
    ReadingResolution resolution;  // of the hours kept, by source month
};

// Called now and then with the rows read so far.
using RowProgress = std::function<void(std::int64_t rows)>;

// Reads the hourly rows of a file of one of the weather formats (told apart
// by their first lines) and passes each valid hour to sink. Missing and
// impossible values are skipped and counted; malformed input throws
// InputError. Reads in constant memory.
WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress = {});

// The bytes of a file as its reader takes them: each once, in file order.
using ByteTap = std::function<void(const char* bytes, std::size_t size)>;

// Reads an open file (the descriptor is taken over and closed) as
// readWeatherFile reads one by name, path naming it in messages; every byte
// read passes through tap first, so a digest of the file can be made from the
// very bytes parsed.
WeatherFileSummary readWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                         const std::function<void(const HourlyObservation&)>& sink,
                                         const RowProgress& progress, const ByteTap& tap);

// Whether an hour is counted; every hour when empty. Called from several
// threads at once.
using HourKeep = std::function<bool(const HourlyObservation&)>;

// Reads a file as readWeatherFile does and counts the valid hours that keep
// accepts into bins. The data rows of a large file are parsed in chunks on
// up to `threads` threads (0: one per core, at most 8), each into bins of its own that
// are then added up, so bins, summary and faults are those of one thread.
// Memory does not grow with the file.
WeatherFileSummary binWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                  StationBins& bins, const HourKeep& keep, const RowProgress& progress = {},
                                  unsigned threads = 0);

// Bins a file as binWeatherFile does and judges the resolution of its
// readings by source month (each calendar month of an EPW or TMY3 file,
// else the whole file). Unless asRecorded, a file with coarse months is
// then read again and those months' hours are spread over their reading
// steps; the other hours are binned as recorded either way. The summary
// tells the resolution and whether it was spread; progress is of the first reading.
WeatherFileSummary binWeatherReadings(const std::filesystem::path& path, const WeatherOptions& options,
                                      StationBins& bins, const HourKeep& keep, bool asRecorded,
                                      const RowProgress& progress = {}, unsigned threads = 0);

// Bins an open file (the descriptor is taken over and closed) as
// binWeatherReadings bins one by name, on one thread, path naming it in
// messages. Every byte of the first reading passes through tap, and digest
// becomes the FNV-1a digest of them; a second reading, to spread coarse
// readings, reads the same open file again and fails as malformed input when
// its bytes differ from the first's.
WeatherFileSummary binWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                        StationBins& bins, bool asRecorded, const RowProgress& progress,
                                        const ByteTap& tap, std::uint64_t& digest);

}  // namespace tembrix
