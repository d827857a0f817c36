// EnergyPlus weather files: eight header lines, the first "LOCATION,...",
// then one row per hour with the dry bulb, relative humidity and station
// pressure (Pa) in fields 7, 9 and 10.
#include <array>

#include "files/weather_fields.h"
#include "files/weather_format.h"
#include "files/weather_input.h"

namespace tembrix {

namespace {

constexpr std::array<std::string_view, 1> kEndings{".epw"};

bool temperatureMissing(std::string_view field, double value) { return field.empty() || value >= 99.9; }
bool humidityMissing(std::string_view field, double value) { return field.empty() || value >= 999.0; }
bool pressureMissing(std::string_view field, double value) { return field.empty() || value >= 999999.0; }

bool recognises(std::string_view first, std::string_view) { return first.starts_with("LOCATION,"); }

RowLayout layout(const HeaderLines& header, const WeatherOptions&, WeatherFileSummary& summary) {
    std::vector<std::string_view> fields;
    splitFields(header[0], ',', fields);
    if (fields.size() < 10) throw HeaderFault{1, "the LOCATION line has fewer than 10 fields"};
    summary.location = placeName({fields[1], fields[2], fields[3]});
    const auto elevation = parseNumber(fields[9]);
    if (!elevation) throw HeaderFault{1, "elevation '" + std::string(fields[9]) + "' is not a number"};
    summary.elevation = *elevation;
    if (!header[7].starts_with("DATA PERIODS"))
        throw HeaderFault{8, "expected the DATA PERIODS line of the EPW header"};
    RowLayout l;
    l.temperature = 6;
    l.humidity = 8;
    l.pressure = 9;
    l.hasPressure = true;
    l.dewPoint = 7;
    l.hasDewPoint = true;
    l.dewPointName = "dew point temperature";
    l.temperatureName = "dry bulb temperature";
    l.humidityName = "relative humidity";
    l.pressureName = "pressure";
    l.temperatureMissing = temperatureMissing;
    l.humidityMissing = humidityMissing;
    l.pressureMissing = pressureMissing;
    l.dewPointMissing = temperatureMissing;
    l.time = TimeForm::EpwFields;
    l.yearField = 0;
    l.dateField = 1;
    l.dayField = 2;
    l.timeField = 3;
    return l;
}

}  // namespace

extern const WeatherFormat kEpwFormat{"EPW", "an EnergyPlus EPW file", kEndings, recognises, 8, layout};

}  // namespace tembrix
