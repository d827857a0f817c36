#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/weather_units.h"

namespace tembrix {

struct WeatherOptions;
struct WeatherFileSummary;

// How a row tells its time.
enum class TimeForm {
    None,
    EpwFields,     // year, month, day and hour (1-24) as whole numbers in fields of their own
    DateAndClock,  // a date ("MM/DD/YYYY", ...) and a clock ("HH:MM", up to 24:00) in two fields
    Stamp,         // one field "YYYY-MM-DD HH:MM[+HH:MM]" (or "T" between), "MM/DD/YYYY HH:MM", ...
};

// Whether a field marks a missing value: by its text and the number it
// holds, or by its text alone (number 0) when it holds none.
using MissingTest = bool (*)(std::string_view field, double value);

// Where each value stands in a data row, how a row is split and how a
// missing value is written: what a format's header gives the row reader.
struct RowLayout {
    std::size_t temperature = 0, humidity = 0, pressure = 0, dewPoint = 0;
    bool hasPressure = false, hasDewPoint = false;
    double pressureScale = 1.0;  // to pascal; 0: found from the values' magnitude
    std::string temperatureName, humidityName, pressureName, dewPointName;
    std::string unusedPressureName;  // a sea-level pressure column, which is no station pressure
    MissingTest temperatureMissing = nullptr, humidityMissing = nullptr, pressureMissing = nullptr;
    // The units; Unknown ones are found from the values.
    TemperatureUnit temperatureUnit = TemperatureUnit::Celsius;
    HumidityUnit humidityUnit = HumidityUnit::Percent;
    UnitFound temperatureFound = UnitFound::Format, humidityFound = UnitFound::Format,
              pressureFound = UnitFound::Format;
    std::string pressureUnit = "Pa";
    TimeForm time = TimeForm::None;
    std::size_t dateField = 0, timeField = 0;  // the same field for a CSV time stamp
    std::size_t yearField = 0, dayField = 0;   // EPW only
    char separator = ',';
    bool decimalComma = false;  // "12,5" is twelve and a half (only with ';' or tab between fields)
    // The dew point tells whether the humidity was computed from it.
    MissingTest dewPointMissing = nullptr;
};

// A fault in a format's header lines: the line (from 1) and what is wrong.
struct HeaderFault {
    std::int64_t line;
    std::string what;
};

// The header lines of a file, the first one without a byte order mark.
using HeaderLines = std::vector<std::string>;

// One input format: a row of the format table. Everything that knows
// formats (the readers, the conversion's progress total, file choosers and
// help texts) reads it from the table.
struct WeatherFormat {
    const char* name;                           // "EPW", as summaries name it
    const char* description;                    // "an EnergyPlus EPW file", for help texts
    std::span<const std::string_view> endings;  // lower case, with the dot
    // Whether a file with these first two lines (the second empty when there
    // is none) is of this format; tried in the table's order.
    bool (*recognises)(std::string_view first, std::string_view second);
    int headerLines;  // lines before the first data row
    // The row layout from the header lines (headerLines of them); fills the
    // summary's location and elevation. Throws HeaderFault.
    RowLayout (*layout)(const HeaderLines& header, const WeatherOptions& options, WeatherFileSummary& summary);
};

// The formats in the order they are recognised; the last takes any file.
std::span<const WeatherFormat* const> weatherFormats();

// The format of a file beginning with these lines.
const WeatherFormat& recogniseWeatherFormat(std::string_view first, std::string_view second);

// The format a file name's ending names, in any case; null for none.
const WeatherFormat* weatherFormatOfName(std::string_view fileName);

// "EPW, TMY3 or CSV", for texts that name the formats.
std::string weatherFormatNames();

// ".epw .tmy3 .csv ...": every ending of the table, for file choosers.
std::string weatherFileEndings();

}  // namespace tembrix
