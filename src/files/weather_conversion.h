#pragma once
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/conversion_summary.h"
#include "files/hour_filter.h"
#include "files/reading_resolution.h"

namespace tembrix {

// True for a name with an ending of the format table, in any case.
bool isWeatherFileName(std::string_view name);

// The station code a weather file's name suggests: its first four letters
// or digits, lower case, padded with zeros ("USA_TX_Houston.epw" gives "usat").
std::string weatherFileCode(std::string_view fileName);

// How a conversion bins, and which hours it keeps. Each field is part of
// the conversion's identity (ConversionIdentity::text).
struct ConversionChoices {
    bool asRecorded = false;  // coarse readings to the nearest class rather than spread over their step
    HourFilter filter;        // the months and hours of the day kept (all by default)
};

// What a set of station files was made from and how: the digest of the
// weather file's bytes, the hours kept, how they were binned, and what the
// values were read with (the units taken, the elevation of a file without
// pressure, the local time of stamps in UTC). Two conversions of equal
// identity make the same files, so a set is reused only for its own identity.
struct ConversionIdentity {
    std::uint64_t digest = 0;         // of the bytes parsed, by blocks (files/block_digest.h)
    std::string filter;               // "months 6-9, hours 8-17"; empty for all hours
    std::string binning;              // ", readings spread over their step" or ", readings as recorded" when coarse
    std::string units;                // "\xF8" "F from the values, % by the format"
    std::optional<double> elevation;  // metres, for a file with hours without pressure
    std::optional<double> utcOffset;  // hours east of UTC, for stamps with offsets

    // As the station files' third header line holds it: the digest in 16 hex
    // digits after "blocks ", then what else is set, each after a comma:
    // "blocks 0123456789abcdef, months 6-9, " the units ", elevation 777 m,
    // readings as recorded".
    std::string text() const;
};

// What converting one weather file gave.
struct ConvertedStation {
    std::string code;                  // "usat"
    std::string dataFile;              // "usata28.crs", in the directory converted into
    std::string stationName;           // from the weather file's header; empty when it names none
    bool reused = false;               // a whole set of this identity was there already
    std::int64_t hours = 0;            // hours of time binned (of the earlier conversion when reused)
    std::vector<SummaryLine> summary;  // the conversion's summary; empty when reused
    // The readings' resolution by source month and whether coarse ones were
    // spread, as summary lines; none when reused.
    std::vector<std::string> resolution;
    bool coarse = false;  // some source month is coarse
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

// Thrown by a checkpoint to stop a conversion; nothing is written then.
struct ConversionCancelled : std::exception {
    const char* what() const noexcept override { return "conversion stopped"; }
};

// What a conversion tells while it reads, and where it may be stopped.
struct ConversionWatch {
    // Bytes read so far and the size of the open file: first before anything
    // is read, then now and then, last with all of it.
    std::function<void(std::int64_t bytesRead, std::int64_t fileSize)> progress;
    // Called after every 65,536 records and once after the last record
    // (last = true), before anything is written; throwing there (such as
    // ConversionCancelled) stops the conversion with dir unchanged.
    std::function<void(bool last)> checkpoint;
};

// The records between two checkpoints.
inline constexpr std::int64_t kRecordsPerCheckpoint = 65536;

// What a conversion asks the user: the elevation of a file without
// pressure, the local standard time of stamps with UTC offsets (hours east
// of UTC); nothing keeps sea level and UTC.
struct ConversionQuestions {
    std::function<std::optional<double>()> elevation;
    std::function<std::optional<double>()> utcOffset;
};

// Turns an EPW, TMY3 or CSV file (with columns named temperature and
// humidity, and optionally pressure) into the five station files of the
// program in dir, under the code the file's name suggests, and returns the
// data set. The file is opened once and its digest made from the bytes
// parsed (the later passes over a large file, to bin it and to spread coarse
// readings over their step, must find the same bytes). Each code tried is claimed by a lock file beside the station
// files
// (".CODE.lock"), held until the set is renamed into place: a whole set of
// this file and identity is reused, a set of this file and filter made
// otherwise is made anew in its place, files of that code from another
// source or filter make it take the next code, and two conversions at once never take one
// code. The catalogue's codes are never used. Throws ConversionError (or what
// a checkpoint throws), leaving dir as it was.
ConvertedStation convertWeatherFile(const std::filesystem::path& weatherFile, const std::filesystem::path& dir,
                                    const ConversionWatch& watch = {}, const ConversionChoices& choices = {},
                                    const ConversionQuestions& ask = {});

}  // namespace tembrix
