#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

enum class TemperatureUnit { Unknown, Celsius, Fahrenheit, Kelvin };
enum class HumidityUnit { Unknown, Percent, Fraction };

// How a unit was found, as the conversion summary names it.
enum class UnitFound {
    Format,        // the format fixes it
    Name,          // the column's name says it
    Option,        // given on the command line
    Plausibility,  // told from the values: a warning, since it is a guess
    Default,       // nothing said otherwise
};

const char* unitFoundText(UnitFound how);
const char* temperatureUnitText(TemperatureUnit unit);  // "\xF8" "C", "\xF8" "F", "K"
const char* humidityUnitText(HumidityUnit unit);        // "%", "fraction"

// What a column's name tells: the quantity's units, when it names them.
struct NamedUnits {
    TemperatureUnit temperature = TemperatureUnit::Unknown;
    HumidityUnit humidity = HumidityUnit::Unknown;
    double pressureScale = 0;  // to pascal; 0: not named
    std::string pressureUnit;  // "hPa", ...
};

// A column name made comparable: lower case, without the units in brackets,
// a unit after a blank or underscore, blanks, underscores, hyphens and dots.
// "Temperature (C)" and "Temp_C" give "temperature" and "temp".
std::string columnKey(std::string_view name);

// The units a column's name says: "(F)", "degF", "\xF8" "F" (also as UTF-8 and
// Latin-1), "_F", "Fahrenheit", "(K)", "(kPa)", "(Pa)", "(hPa)", "(mbar)", "(inHg)", "(%)".
NamedUnits unitsOfName(std::string_view name);

// Whether a value is one of the codes files write for a missing value.
bool isMissingCode(double value);

// The temperature unit of values (missing codes left out) when their name
// says none: a median of 200-340 is kelvin; more than 1 % of values above
// 60 or a median above 40 is degF; with humidity and dew points (same rows,
// NaN where missing) the unit under which they agree; otherwise degC.
// Unknown when the values are plainly degC (so no guess was needed).
TemperatureUnit temperatureUnitOfValues(const std::vector<double>& temperature, const std::vector<double>& humidity,
                                        const std::vector<double>& dewPoint);

// A fraction when 99 % of the valid values are at most 1.05.
HumidityUnit humidityUnitOfValues(const std::vector<double>& humidity);

// The scale to pascal a pressure's magnitude suggests (by the median:
// inHg, kPa, hPa or Pa), with its unit's name; nothing when it fits none.
std::optional<std::pair<double, std::string>> pressureScaleOfValues(const std::vector<double>& pressure);

// degC of a temperature in a unit.
double toCelsius(double value, TemperatureUnit unit);

}  // namespace tembrix
