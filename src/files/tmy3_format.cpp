// TMY3 files: a station line (name, state, ..., elevation in field 7), a
// line naming the columns that begins "Date (MM/DD/YYYY)", then one row per
// hour.
#include <array>

#include "files/weather_fields.h"
#include "files/weather_format.h"
#include "files/weather_input.h"

namespace tembrix {

namespace {

constexpr std::array<std::string_view, 1> kEndings{".tmy3"};

bool missing(std::string_view field, double value) { return field.empty() || value <= -9900.0; }

bool recognises(std::string_view, std::string_view second) { return second.starts_with("Date (MM/DD/YYYY)"); }

std::size_t column(const std::vector<std::string_view>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    throw HeaderFault{2, "no column named '" + std::string(name) + "'"};
}

RowLayout layout(const HeaderLines& header, const WeatherOptions&, WeatherFileSummary& summary) {
    std::vector<std::string_view> fields;
    splitFields(header[0], ',', fields);
    if (fields.size() < 7) throw HeaderFault{1, "the station line has fewer than 7 fields"};
    summary.location = placeName({fields[1], fields[2]});
    const auto elevation = parseNumber(fields[6]);
    if (!elevation) throw HeaderFault{1, "elevation '" + std::string(fields[6]) + "' is not a number"};
    summary.elevation = *elevation;
    splitFields(header[1], ',', fields);
    RowLayout l;
    l.temperature = column(fields, "Dry-bulb (C)");
    l.humidity = column(fields, "RHum (%)");
    l.pressure = column(fields, "Pressure (mbar)");
    l.hasPressure = true;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == "Dew-point (C)") l.dewPoint = i, l.hasDewPoint = true, l.dewPointName = "Dew-point (C)";
    l.pressureScale = 100.0;
    l.pressureUnit = "hPa";
    l.temperatureName = "Dry-bulb (C)";
    l.humidityName = "RHum (%)";
    l.pressureName = "Pressure (mbar)";
    l.temperatureMissing = l.humidityMissing = l.pressureMissing = l.dewPointMissing = missing;
    l.time = TimeForm::DateAndClock;
    l.dateField = 0;
    l.timeField = 1;
    return l;
}

}  // namespace

extern const WeatherFormat kTmy3Format{"TMY3", "a TMY3 CSV file", kEndings, recognises, 2, layout};

}  // namespace tembrix
