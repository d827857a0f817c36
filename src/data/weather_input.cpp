#include "data/weather_input.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <vector>

#include "models/psychrometrics.h"
#include "textio/blanks.h"

namespace tembrix {

namespace {

constexpr std::size_t kReadBuffer = 1 << 16;
constexpr std::size_t kLongestLine = 1 << 20;
constexpr std::int64_t kProgressEvery = 4096;

// Weather outside these limits has never been measured: such a value is a fault.
constexpr double kLowestTemperature = -90.0;
constexpr double kHighestTemperature = 70.0;
constexpr double kLowestPressure = 30000.0;   // Pa, above the highest stations
constexpr double kHighestPressure = 120000.0;

// Lines of a text file with LF or CR LF ends, read through a fixed buffer.
class LineSource {
public:
    explicit LineSource(const std::filesystem::path& path) : path_(path.string()), buffer_(kReadBuffer) {
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_) throw InputError(path_ + ": cannot be read: " + std::strerror(errno));
    }
    ~LineSource() {
        if (file_) std::fclose(file_);
    }
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    bool next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == len_ && !fill()) break;
            any = true;
            const char* start = buffer_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            std::size_t take = nl ? static_cast<const char*>(nl) - start : len_ - pos_;
            line.append(start, take);
            pos_ += take;
            if (line.size() > kLongestLine) fail(line_ + 1, "line longer than 1 MiB");
            if (nl) {
                ++pos_;
                break;
            }
        }
        if (!any) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++line_;
        return true;
    }

    std::int64_t lineNumber() const { return line_; }
    const std::string& name() const { return path_; }

    [[noreturn]] void fail(std::int64_t line, const std::string& what) const {
        throw InputError(path_ + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) const { fail(line_, what); }

private:
    bool fill() {
        len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        pos_ = 0;
        if (len_ == 0 && std::ferror(file_)) throw InputError(path_ + ": read error");
        return len_ > 0;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t line_ = 0;
};

// Fields and lines lose blanks and tabs at either end.
std::string_view trim(std::string_view s) { return trimmedView(s, " \t"); }

// Comma-separated fields; a field in double quotes may hold commas.
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    for (;;) {
        std::size_t start = i;
        bool quoted = false;
        while (i < line.size() && (line[i] != ',' || quoted)) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
        std::string_view field = trim(line.substr(start, i - start));
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
        fields.push_back(field);
        if (i >= line.size()) break;
        ++i;
    }
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also takes "nan" and "inf", which no weather value is.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= ' ' && c <= '~') out += c;
    return std::string(trim(out));
}

// How a row tells its month and hour.
enum class TimeForm {
    None,
    EpwFields,   // month and hour (1-24) as whole numbers in fields of their own
    Tmy3Fields,  // "MM/DD/YYYY" and "HH:MM" (01:00-24:00)
    Stamp,       // one field "YYYY-MM-DD HH:MM" (or "T" between) or "MM/DD/YYYY HH:MM"
};

// A whole number standing alone in text, or nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The month of "MM/DD/YYYY" or "YYYY-MM-DD" at the start of text, and where the date ends.
std::optional<int> dateMonth(std::string_view text, std::size_t& dateEnd) {
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        dateEnd = 10;
        return wholeNumber(text.substr(5, 2));
    }
    if (text.size() >= 10 && text[2] == '/' && text[5] == '/') {
        dateEnd = 10;
        return wholeNumber(text.substr(0, 2));
    }
    return std::nullopt;
}

// The hour of "HH:MM..." or "HH" at the start of text; 24:00 is midnight, hour 0.
std::optional<int> clockHour(std::string_view text) {
    const std::size_t colon = text.find(':');
    const auto hour = wholeNumber(text.substr(0, colon));
    if (!hour || *hour < 0 || *hour > 24) return std::nullopt;
    return *hour % 24;
}

// Whether a field (and the number it holds, 0 before it is parsed) marks a missing value.
using MissingTest = bool (*)(std::string_view field, double value);

// Where each value stands in a data row and how a missing one is written.
struct RowLayout {
    std::size_t temperature = 0, humidity = 0, pressure = 0;
    bool hasPressure = false;
    double pressureScale = 1.0;  // to pascal
    std::string temperatureName, humidityName, pressureName;
    MissingTest temperatureMissing = nullptr, humidityMissing = nullptr, pressureMissing = nullptr;
    TimeForm time = TimeForm::None;
    std::size_t dateField = 0, timeField = 0;  // the same field for a CSV time stamp
};

bool epwTemperatureMissing(std::string_view field, double value) { return field.empty() || value >= 99.9; }
bool epwHumidityMissing(std::string_view field, double value) { return field.empty() || value >= 999.0; }
bool epwPressureMissing(std::string_view field, double value) { return field.empty() || value >= 999999.0; }
bool tmy3Missing(std::string_view field, double value) { return field.empty() || value <= -9900.0; }
bool csvMissing(std::string_view field, double) {
    return field.empty() || equalsNoCase(field, "NA") || equalsNoCase(field, "N/A") || equalsNoCase(field, "NaN");
}

enum class Value { Ok, Missing };

class RowReader {
public:
    RowReader(LineSource& source, WeatherFileSummary& summary, const RowLayout& layout, double fallbackPressure,
              const std::function<void(const HourlyObservation&)>& sink, const RowProgress& progress)
        : source_(source), summary_(summary), layout_(layout), fallbackPressure_(fallbackPressure), sink_(sink),
          progress_(progress) {}

    void row(std::string_view line) {
        if (trim(line).empty()) return;
        splitFields(line, fields_);
        std::size_t need = std::max(layout_.temperature, layout_.humidity) + 1;
        if (layout_.time != TimeForm::None) need = std::max({need, layout_.dateField + 1, layout_.timeField + 1});
        if (fields_.size() < need)
            source_.fail("expected at least " + std::to_string(need) + " comma-separated fields, found " +
                         std::to_string(fields_.size()));
        ++summary_.rows;
        if (progress_ && summary_.rows % kProgressEvery == 0) progress_(summary_.rows);

        double t = 0, rh = 0;
        bool missing = value(layout_.temperature, layout_.temperatureName, layout_.temperatureMissing, t) == Value::Missing;
        missing |= value(layout_.humidity, layout_.humidityName, layout_.humidityMissing, rh) == Value::Missing;
        if (missing) {
            ++summary_.missing;
            return;
        }
        if (t < kLowestTemperature || t > kHighestTemperature || rh < 0.0 || rh > 100.0) {
            ++summary_.impossible;
            return;
        }
        double p = 0;
        bool havePressure = layout_.hasPressure && layout_.pressure < fields_.size() &&
                            value(layout_.pressure, layout_.pressureName, layout_.pressureMissing, p) == Value::Ok;
        p *= layout_.pressureScale;
        if (!havePressure || p < kLowestPressure || p > kHighestPressure) {
            p = fallbackPressure_;
            ++summary_.pressureFromElevation;
        }
        HourlyObservation hour{t, rh, p};
        if (layout_.time != TimeForm::None) readTime(hour);
        ++summary_.valid;
        sink_(hour);
    }

private:
    void readTime(HourlyObservation& hour) const {
        const std::string_view date = fields_[layout_.dateField];
        const std::string_view time = fields_[layout_.timeField];
        std::optional<int> month, clock;
        std::size_t dateEnd = 0;
        switch (layout_.time) {
            case TimeForm::None: return;
            case TimeForm::EpwFields:
                month = wholeNumber(date);
                if (const auto h = wholeNumber(time); h && *h >= 1 && *h <= 24) clock = *h % 24;
                break;
            case TimeForm::Tmy3Fields:
                month = dateMonth(date, dateEnd);
                clock = clockHour(time);
                break;
            case TimeForm::Stamp:
                month = dateMonth(date, dateEnd);
                if (month && dateEnd < date.size() && (date[dateEnd] == ' ' || date[dateEnd] == 'T'))
                    clock = clockHour(trim(date.substr(dateEnd + 1)));
                break;
        }
        if (!month || *month < 1 || *month > 12)
            source_.fail("the month of '" + std::string(date) + "' is not 1 to 12");
        if (!clock) source_.fail("the hour of '" + std::string(time) + "' is not 0 to 24");
        hour.month = *month;
        hour.hour = *clock;
    }

    Value value(std::size_t index, const std::string& name, MissingTest isMissing, double& out) {
        std::string_view field = fields_[index];
        if (isMissing(field, 0.0)) return Value::Missing;
        std::optional<double> number = parseNumber(field);
        if (!number) source_.fail(name + " '" + std::string(field) + "' is not a number");
        if (isMissing(field, *number)) return Value::Missing;
        out = *number;
        return Value::Ok;
    }

    LineSource& source_;
    WeatherFileSummary& summary_;
    const RowLayout& layout_;
    double fallbackPressure_;
    const std::function<void(const HourlyObservation&)>& sink_;
    const RowProgress& progress_;
    std::vector<std::string_view> fields_;
};

double headerNumber(const LineSource& source, std::int64_t line, std::string_view field, const char* what) {
    std::optional<double> value = parseNumber(field);
    if (!value) source.fail(line, std::string(what) + " '" + std::string(field) + "' is not a number");
    return *value;
}

std::size_t columnIndex(const LineSource& source, const std::vector<std::string_view>& header, std::int64_t line,
                        std::string_view name, const char* option) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    std::string what = "no column named '" + std::string(name) + "'";
    if (option) what += std::string(" (given by ") + option + ")";
    source.fail(line, what);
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

}  // namespace

const char* formatName(WeatherFormat format) {
    switch (format) {
    case WeatherFormat::Epw: return "EPW";
    case WeatherFormat::Tmy3: return "TMY3";
    case WeatherFormat::NamedColumns: return "CSV";
    }
    return "";
}

WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress) {
    WeatherFileSummary summary;
    summary.path = path;
    LineSource source(path);
    std::string first, second, line;
    std::vector<std::string_view> fields;
    if (!source.next(first)) source.fail(1, "the file is empty");
    bool haveSecond = source.next(second);

    RowLayout layout;
    std::optional<std::string> pendingRow;
    if (first.starts_with("LOCATION,")) {
        summary.format = WeatherFormat::Epw;
        splitFields(first, fields);
        if (fields.size() < 10) source.fail(1, "the LOCATION line has fewer than 10 fields");
        summary.location = printable(std::string(fields[1]) + ", " + std::string(fields[2]) + ", " +
                                     std::string(fields[3]));
        summary.elevation = headerNumber(source, 1, fields[9], "elevation");
        // Lines 2-8 are the rest of the EPW header, the last one DATA PERIODS.
        bool more = haveSecond;
        for (int n = 3; more && n <= 8; ++n) more = source.next(line);
        if (!more) source.fail("the file ends inside the EPW header");
        if (!line.starts_with("DATA PERIODS")) source.fail("expected the DATA PERIODS line of the EPW header");
        layout = {6, 8, 9, true, 1.0, "dry bulb temperature", "relative humidity", "pressure",
                  epwTemperatureMissing, epwHumidityMissing, epwPressureMissing, TimeForm::EpwFields, 1, 3};
    } else if (haveSecond && second.starts_with("Date (MM/DD/YYYY)")) {
        summary.format = WeatherFormat::Tmy3;
        splitFields(first, fields);
        if (fields.size() < 7) source.fail(1, "the station line has fewer than 7 fields");
        summary.location = printable(std::string(fields[1]) + ", " + std::string(fields[2]));
        summary.elevation = headerNumber(source, 1, fields[6], "elevation");
        splitFields(second, fields);
        layout = {columnIndex(source, fields, 2, "Dry-bulb (C)", nullptr),
                  columnIndex(source, fields, 2, "RHum (%)", nullptr),
                  columnIndex(source, fields, 2, "Pressure (mbar)", nullptr),
                  true, 100.0, "Dry-bulb (C)", "RHum (%)", "Pressure (mbar)", tmy3Missing, tmy3Missing, tmy3Missing,
                  TimeForm::Tmy3Fields, 0, 1};
    } else {
        summary.format = WeatherFormat::NamedColumns;
        splitFields(first, fields);
        const ColumnNames names = options.columns.temperature.empty() && options.columns.humidity.empty()
                                      ? defaultColumns(fields, options.columns)
                                      : options.columns;
        if (names.temperature.empty() || names.humidity.empty())
            source.fail(1, "not an EPW or TMY3 file; for a CSV with named columns give --temp-col and --rh-col");
        layout.temperature = columnIndex(source, fields, 1, names.temperature, "--temp-col");
        layout.humidity = columnIndex(source, fields, 1, names.humidity, "--rh-col");
        layout.hasPressure = !names.pressure.empty();
        if (layout.hasPressure) layout.pressure = columnIndex(source, fields, 1, names.pressure, "--pressure-col");
        layout.pressureScale = 100.0;
        layout.temperatureName = names.temperature;
        layout.humidityName = names.humidity;
        layout.pressureName = names.pressure;
        layout.temperatureMissing = layout.humidityMissing = layout.pressureMissing = csvMissing;
        if (!names.time.empty()) {
            layout.time = TimeForm::Stamp;
            layout.dateField = layout.timeField = columnIndex(source, fields, 1, names.time, "--time-col");
        } else if (options.needTimes) {
            source.fail(1, "the time of each row is needed: give --time-col for a CSV");
        }
        // The line read after the header is the first data row.
        if (haveSecond) pendingRow = second;
    }
    if (options.elevation) summary.elevation = *options.elevation;
    if (!options.needTimes) layout.time = TimeForm::None;

    RowReader rows(source, summary, layout, standardPressure(summary.elevation), sink, progress);
    if (pendingRow) rows.row(*pendingRow);  // line 2, the source's current line
    while (source.next(line)) rows.row(line);
    return summary;
}

}  // namespace tembrix
