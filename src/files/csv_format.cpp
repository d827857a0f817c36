// CSV files whose first line names their columns: the dry bulb, the
// relative humidity and optionally the station pressure (hPa) and the time
// of each row.
#include <algorithm>
#include <array>

#include "files/weather_fields.h"
#include "files/weather_format.h"
#include "files/weather_input.h"
#include "textio/ascii_case.h"

namespace tembrix {

namespace {

constexpr std::array<std::string_view, 1> kEndings{".csv"};

bool missing(std::string_view field, double) {
    return field.empty() || equalsIgnoringCase(field, "NA") || equalsIgnoringCase(field, "N/A") ||
           equalsIgnoringCase(field, "NaN");
}

bool recognises(std::string_view, std::string_view) { return true; }

std::size_t column(const std::vector<std::string_view>& header, std::string_view name, const char* option) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    throw HeaderFault{1, "no column named '" + std::string(name) + "' (given by " + option + ")"};
}

bool hasColumn(const std::vector<std::string_view>& header, std::string_view name) {
    return std::find(header.begin(), header.end(), name) != header.end();
}

// The default columns when the header has them; the pressure and time
// columns given are kept.
ColumnNames defaultColumns(const std::vector<std::string_view>& header, const ColumnNames& given) {
    ColumnNames names = given;
    if (!hasColumn(header, kDefaultTemperatureColumn) || !hasColumn(header, kDefaultHumidityColumn)) return names;
    names.temperature = kDefaultTemperatureColumn;
    names.humidity = kDefaultHumidityColumn;
    if (names.pressure.empty() && hasColumn(header, kDefaultPressureColumn)) names.pressure = kDefaultPressureColumn;
    return names;
}

RowLayout layout(const HeaderLines& header, const WeatherOptions& options, WeatherFileSummary&) {
    std::vector<std::string_view> fields;
    splitFields(header[0], ',', fields);
    const ColumnNames names = options.columns.temperature.empty() && options.columns.humidity.empty()
                                  ? defaultColumns(fields, options.columns)
                                  : options.columns;
    if (names.temperature.empty() || names.humidity.empty())
        throw HeaderFault{1, "not an EPW or TMY3 file; for a CSV with named columns give --temp-col and --rh-col"};
    RowLayout l;
    l.temperature = column(fields, names.temperature, "--temp-col");
    l.humidity = column(fields, names.humidity, "--rh-col");
    l.hasPressure = !names.pressure.empty();
    if (l.hasPressure) l.pressure = column(fields, names.pressure, "--pressure-col");
    l.pressureScale = 100.0;
    l.temperatureName = names.temperature;
    l.humidityName = names.humidity;
    l.pressureName = names.pressure;
    l.temperatureMissing = l.humidityMissing = l.pressureMissing = missing;
    if (!names.time.empty()) {
        l.time = TimeForm::Stamp;
        l.dateField = l.timeField = column(fields, names.time, "--time-col");
    } else if (options.needTimes) {
        throw HeaderFault{1, "the time of each row is needed: give --time-col for a CSV"};
    }
    return l;
}

}  // namespace

extern const WeatherFormat kCsvFormat{"CSV", "a CSV file whose first line names its columns", kEndings, recognises, 1,
                                      layout};

}  // namespace tembrix
