#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/conversion_summary.h"
#include "files/reading_resolution.h"

namespace tembrix {

// True for a name with an ending of the format table, in any case.
bool isWeatherFileName(std::string_view name);

// The station code a weather file's name suggests: its first four letters
// or digits, lower case, padded with zeros ("USA_TX_Houston.epw" gives "usat").
std::string weatherFileCode(std::string_view fileName);

// What converting one weather file gave.
struct ConvertedStation {
    std::string code;         // "usat"
    std::string dataFile;     // "usata28.crs", in the directory converted into
    std::string stationName;  // from the weather file's header; empty when it names none
    bool reused = false;      // the station files were newer than the weather file
    std::int64_t hours = 0;   // hours of time binned (of the earlier conversion when reused)
    std::vector<SummaryLine> summary;  // the conversion's summary; empty when reused
    // The readings' resolution by source month and whether coarse ones were
    // spread, as summary lines; none when reused.
    std::vector<std::string> resolution;
    bool coarse = false;      // some source month is coarse
};

// How a conversion bins.
struct ConversionChoices {
    bool asRecorded = false;  // coarse readings to the nearest class rather than spread over their step
};

// A conversion that failed; nothing in the directory was changed.
class ConversionError : public std::runtime_error {
public:
    ConversionError(std::string file, std::int64_t line, std::string problem);
    const std::string& file() const { return file_; }  // the weather file's name
    std::int64_t line() const { return line_; }        // 0: not about one line
    const std::string& problem() const { return problem_; }

private:
    std::string file_;
    std::int64_t line_;
    std::string problem_;
};

// Called now and then while the hours are read: hours read so far, and the
// hours the file holds (counted from its lines before reading).
using ConversionProgress = std::function<void(std::int64_t hoursRead, std::int64_t hoursInFile)>;

// Turns an EPW, TMY3 or CSV file (with columns named temperature and
// humidity, and optionally pressure) into the five station files of the
// program in dir, under the code the file's name suggests, and returns the
// data set. When files of that code came from another source, the next free
// code is taken; when they came from this file and are newer than it, they
// are used as they are (when binned the way chosen). Coarse readings are
// spread over their step unless chosen otherwise. The catalogue's codes are never used. Throws
// ConversionError, leaving dir as it was.
// What a conversion asks the user: the elevation of a file without
// pressure, the local standard time of stamps with UTC offsets (hours east
// of UTC); nothing keeps sea level and UTC.
struct ConversionQuestions {
    std::function<std::optional<double>()> elevation;
    std::function<std::optional<double>()> utcOffset;
};

ConvertedStation convertWeatherFile(const std::filesystem::path& weatherFile, const std::filesystem::path& dir,
                                    const ConversionProgress& progress = {}, const ConversionChoices& choices = {},
                                    const ConversionQuestions& ask = {});

}  // namespace tembrix
