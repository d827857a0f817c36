// CSV files whose first line names their columns, as people write them:
// separated by commas, semicolons or tabs (found from that line), numbers
// with a decimal comma where the fields are not separated by commas,
// quoted fields, names in any case with units in brackets and the common
// synonyms.
#include <algorithm>
#include <array>

#include "files/weather_fields.h"
#include "files/weather_format.h"
#include "files/weather_input.h"
#include "textio/ascii_case.h"

namespace tembrix {

namespace {

constexpr std::array<std::string_view, 2> kEndings{".csv", ".tsv"};

// Column keys (see columnKey) of each quantity, the preferred first.
constexpr std::array<std::string_view, 9> kTemperatureKeys{
    "temperature", "temp", "t", "drybulb", "tdb", "airtemperature", "airtemp", "drybulbtemperature", "tair"};
constexpr std::array<std::string_view, 5> kHumidityKeys{"humidity", "rh", "relativehumidity", "relhum", "rhum"};
constexpr std::array<std::string_view, 5> kPressureKeys{"pressure", "p", "stationpressure", "stnpressure", "pres"};
constexpr std::array<std::string_view, 5> kDewPointKeys{"dewpoint", "td", "dewpointtemperature", "dewpt", "tdew"};
constexpr std::array<std::string_view, 4> kStampKeys{"datetime", "timestamp", "time", "dateandtime"};

bool missing(std::string_view field, double) {
    return field.empty() || equalsIgnoringCase(field, "NA") || equalsIgnoringCase(field, "N/A") ||
           equalsIgnoringCase(field, "NaN") || field == "-" || equalsIgnoringCase(field, "null");
}

bool recognises(std::string_view, std::string_view) { return true; }

// The separator of the header line: the most frequent of tab, semicolon and
// comma outside quotes (tab, then semicolon, on a tie).
char separatorOf(std::string_view header) {
    std::size_t tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    for (char c : header) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        tabs += c == '\t';
        semicolons += c == ';';
        commas += c == ',';
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
    if (semicolons > 0 && semicolons >= commas) return ';';
    return ',';
}

// Names holding sea, slp or mslp are sea-level pressures.
bool seaLevel(std::string_view key) {
    return key.find("sea") != std::string_view::npos || key.find("slp") != std::string_view::npos;
}

struct Columns {
    std::vector<std::string_view> names;
    std::vector<std::string> keys;
};

// The column a name given on the command line means: its exact name, else
// the same key.
std::optional<std::size_t> givenColumn(const Columns& c, std::string_view given) {
    for (std::size_t i = 0; i < c.names.size(); ++i)
        if (c.names[i] == given) return i;
    const std::string key = columnKey(given);
    for (std::size_t i = 0; i < c.keys.size(); ++i)
        if (c.keys[i] == key) return i;
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::size_t> synonymColumn(const Columns& c, const std::array<std::string_view, N>& keys) {
    for (std::string_view key : keys)
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            if (c.keys[i] == key) return i;
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::size_t> column(const Columns& c, const std::string& given, const char* option,
                                  const std::array<std::string_view, N>& keys) {
    if (given.empty()) return synonymColumn(c, keys);
    if (const auto i = givenColumn(c, given)) return i;
    throw HeaderFault{1, "no column named '" + given + "' (given by " + option + ")"};
}

void takeTemperatureUnit(RowLayout& l, std::string_view name) {
    const NamedUnits units = unitsOfName(name);
    l.temperatureUnit = units.temperature;
    l.temperatureFound = units.temperature == TemperatureUnit::Unknown ? UnitFound::Default : UnitFound::Name;
}

RowLayout layout(const HeaderLines& header, const WeatherOptions& options, WeatherFileSummary&) {
    RowLayout l;
    l.separator = separatorOf(header[0]);
    l.decimalComma = l.separator != ',';
    Columns c;
    splitFields(header[0], l.separator, c.names);
    for (std::string_view name : c.names) c.keys.push_back(columnKey(name));
    const ColumnNames& given = options.columns;

    const auto t = column(c, given.temperature, "--temp-col", kTemperatureKeys);
    const auto rh = column(c, given.humidity, "--rh-col", kHumidityKeys);
    if (!t || !rh)
        throw HeaderFault{1, "not an EPW or TMY3 file; for a CSV with named columns give --temp-col and --rh-col"};
    l.temperature = *t;
    l.temperatureName = c.names[*t];
    takeTemperatureUnit(l, l.temperatureName);
    l.humidity = *rh;
    l.humidityName = c.names[*rh];
    l.humidityUnit = unitsOfName(l.humidityName).humidity;
    l.humidityFound = l.humidityUnit == HumidityUnit::Unknown ? UnitFound::Default : UnitFound::Name;

    constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
    std::size_t p = column(c, given.pressure, "--pressure-col", kPressureKeys).value_or(kNoColumn);
    if (p != kNoColumn && given.pressure.empty() && seaLevel(c.keys[p])) p = kNoColumn;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        // A station pressure named otherwise ("Pressure (hPa)" keys as "pressure"); never a sea-level one.
        const bool pressure = c.keys[i].find("pres") != std::string::npos || c.keys[i].find("slp") != std::string::npos;
        if (!pressure) continue;
        if (seaLevel(c.keys[i]))
            l.unusedPressureName = c.names[i];
        else if (p == kNoColumn && given.pressure.empty())
            p = i;
    }
    if (p != kNoColumn) {
        l.hasPressure = true;
        l.pressure = p;
        l.pressureName = c.names[p];
        const NamedUnits units = unitsOfName(l.pressureName);
        l.pressureScale = units.pressureScale;
        l.pressureUnit = units.pressureUnit;
        l.pressureFound = units.pressureScale == 0 ? UnitFound::Plausibility : UnitFound::Name;
    }
    if (const auto td = synonymColumn(c, kDewPointKeys)) {
        l.hasDewPoint = true;
        l.dewPoint = *td;
        l.dewPointName = c.names[*td];
    }
    l.temperatureMissing = l.humidityMissing = l.pressureMissing = l.dewPointMissing = missing;

    const auto date = synonymColumn(c, std::array<std::string_view, 1>{"date"});
    const auto clock = synonymColumn(c, std::array<std::string_view, 2>{"time", "clock"});
    const auto stamp = synonymColumn(c, kStampKeys);
    if (!given.time.empty()) {
        const auto i = givenColumn(c, given.time);
        if (!i) throw HeaderFault{1, "no column named '" + given.time + "' (given by --time-col)"};
        l.time = TimeForm::Stamp;
        l.dateField = l.timeField = *i;
    } else if (date && clock) {
        l.time = TimeForm::DateAndClock;
        l.dateField = *date;
        l.timeField = *clock;
    } else if (stamp || date) {
        l.time = TimeForm::Stamp;
        l.dateField = l.timeField = stamp ? *stamp : *date;
    } else if (options.needTimes) {
        throw HeaderFault{1, "the time of each row is needed: give --time-col for a CSV"};
    }
    return l;
}

}  // namespace

extern const WeatherFormat kCsvFormat{"CSV", "a CSV file whose first line names its columns", kEndings, recognises, 1,
                                      layout};

}  // namespace tembrix
