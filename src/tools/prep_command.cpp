#include "tools/prep_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/command_line.h"
#include "files/conversion_summary.h"
#include "files/hour_filter.h"
#include "files/station_files.h"
#include "files/weather_format.h"
#include "files/weather_input.h"
#include "textio/cp437.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

// The words of text in lines of at most 78 characters.
std::string wrapped(const std::string& text) {
    std::string out, line, word;
    std::istringstream words(text);
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > 78) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// The help text; the formats come from the format table.
std::string usage() {
    std::string formats;
    const auto all = weatherFormats();
    for (std::size_t i = 0; i < all.size(); ++i)
        formats += std::string(i == 0 ? "" : i + 1 == all.size() ? ", or " : ", ") + all[i]->description;
    std::string text =
        "Usage: tembrix-prep --station CODE --out DIR [options] FILE...\n"
        "\n"
        "Turns hourly weather observations into the station files that tembrix reads:\n"
        "CODEa28.crs (joint temperature / humidity distribution) and CODEa28.PRB,\n"
        "CODEa43.PRB, CODETWB.PRB, CODEWBD.PRB (dry bulb temperature, relative\n"
        "humidity, wet bulb temperature, wet bulb depression).\n"
        "\n"
        "@FORMATS@\n"
        "Each hour is binned to the nearest whole degree and per cent, halves to the\n"
        "even neighbour (coarse readings are first spread over their step, see\n"
        "--as-recorded). Hours with a missing or impossible temperature or humidity\n"
        "are skipped and counted. Wet bulb temperatures are taken at the station\n"
        "pressure of each hour, or from the elevation by the standard atmosphere.\n"
        "\n"
        "  --station CODE       4 letters or digits naming the files, e.g. mia1\n"
        "  --out DIR            directory for the five files (made if missing)\n"
        "  --temp-col NAME      CSV column of the dry bulb temperature\n"
        "  --rh-col NAME        CSV column of the relative humidity\n"
        "  --pressure-col NAME  CSV column of the station pressure (optional)\n"
        "                       (names match in any case, without blanks and\n"
        "                       bracketed units; without these options the columns\n"
        "                       are found by their names: temperature, temp, t, dry\n"
        "                       bulb, tdb, air temperature; humidity, rh, relative\n"
        "                       humidity; pressure, p, station pressure; dew point,\n"
        "                       td. Units come from the names, as Temp (F), RH (%),\n"
        "                       P (kPa), else from the values, and are reported)\n"
        "  --temp-unit C|F|K    the temperature unit, whatever names and values say\n"
        "  --rh-unit percent|fraction\n"
        "                       the humidity unit, whatever names and values say\n"
        "  --utc-offset H       hours east of UTC of the local standard time, for\n"
        "                       stamps with an offset (Z, +HH:MM); e.g. -6 or 5.5\n"
        "  --elevation M        station elevation in metres for records without a\n"
        "                       pressure (default: the file's own, 0 for a CSV)\n"
        "  --months LIST        keep only the hours of these months, e.g. 6-9 or\n"
        "                       12,1,2 (a range may wrap: 11-2)\n"
        "  --hours LIST         keep only these hours of the day, 0-23 in the local\n"
        "                       standard time of the records, e.g. 8-17 or 22-5\n"
        "                       (an EPW hour 24 or a TMY3 24:00 is midnight, hour 0)\n"
        "  --time-col NAME      CSV column of each row's date and time, as\n"
        "                       YYYY-MM-DD HH:MM or MM/DD/YYYY HH:MM (needed by\n"
        "                       --months and --hours for a CSV)\n"
        "  --as-recorded        bin every reading to the nearest class, also where\n"
        "                       the readings are coarse (by default a month whose\n"
        "                       values are whole degrees F or C is spread over\n"
        "                       each reading's step, through the dew point where\n"
        "                       the humidity was computed from it)\n"
        "  --threads N          read a large file on N threads (default: one per\n"
        "                       core, at most 32); the files are the same for any N\n"
        "  --help               show this text\n"
        "  --version            show the version\n"
        "\n"
        "Each record stands for the time until the next one (a gap, more than three\n"
        "times the steps around it, counts as one such step). With --months or\n"
        "--hours the files hold the shares of the time kept, and their header lines\n"
        "name the filter and the hours it kept.\n"
        "\n"
        "Each file's summary (records, skipped, time step and period, gaps, columns,\n"
        "units and pressure) goes to standard error; when it shows a warning (part\n"
        "years, months out of proportion, a gap of over a week, over 1 % skipped, a\n"
        "unit found from the values, an odd station pressure) the files are written\n"
        "and the exit status is 1.\n"
        "\n"
        "Malformed input stops the run with \"file:line: what is wrong\" and writes\n"
        "nothing. Then choose City / User in tembrix and type the CRS file's name\n"
        "(tembrix also converts an @NAMES@ file typed there itself).\n";
    text.replace(text.find("@FORMATS@"), 9,
                 wrapped("Each FILE is " + formats + "; several files (one per year, say) are pooled."));
    text.replace(text.find("@NAMES@"), 7, weatherFormatNames());
    return text;
}

struct PrepOptions {
    std::string station;
    std::filesystem::path out;
    WeatherOptions weather;
    std::vector<std::filesystem::path> inputs;
    HourFilter filter;
    unsigned threads = 0;  // one per core
    bool asRecorded = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool validStationCode(const std::string& code) {
    if (code.size() != 4) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The raw values of the command line, checked by checkedOptions.
struct PrepArguments {
    std::optional<std::string> station, out, elevation, months, hours, tempUnit, rhUnit, utcOffset;
    std::optional<unsigned> threads;
    bool asRecorded = false;
    std::vector<std::string> inputs;
};

void addOptions(CLI::App& app, PrepArguments& a, ColumnNames& columns) {
    app.add_option("--station", a.station);
    app.add_option("--out", a.out);
    app.add_option("--temp-col", columns.temperature);
    app.add_option("--rh-col", columns.humidity);
    app.add_option("--pressure-col", columns.pressure);
    app.add_option("--time-col", columns.time);
    app.add_option("--elevation", a.elevation);
    app.add_option("--temp-unit", a.tempUnit);
    app.add_option("--rh-unit", a.rhUnit);
    app.add_option("--utc-offset", a.utcOffset);
    app.add_option("--months", a.months);
    app.add_option("--hours", a.hours);
    app.add_option("--threads", a.threads)->check(CLI::Range(1u, 1024u));
    app.add_flag("--as-recorded", a.asRecorded);
    app.add_option("files", a.inputs);
}

PrepOptions checkedOptions(const PrepArguments& a, PrepOptions o) {
    if (a.months && a.months->empty()) throw UsageError("--months needs a list of months");
    if (a.hours && a.hours->empty()) throw UsageError("--hours needs a list of hours");
    if (a.elevation) {
        const std::string& text = *a.elevation;
        double metres = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), metres);
        // from_chars takes "nan", which no comparison below refuses.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(metres) || metres < -500 ||
            metres > 9000)
            throw UsageError("--elevation wants metres between -500 and 9000, not '" + text + "'");
        o.weather.elevation = metres;
    }
    if (a.tempUnit) {
        const std::string& u = *a.tempUnit;
        if (u == "C" || u == "c")
            o.weather.temperatureUnit = TemperatureUnit::Celsius;
        else if (u == "F" || u == "f")
            o.weather.temperatureUnit = TemperatureUnit::Fahrenheit;
        else if (u == "K" || u == "k")
            o.weather.temperatureUnit = TemperatureUnit::Kelvin;
        else
            throw UsageError("--temp-unit wants C, F or K, not '" + u + "'");
    }
    if (a.rhUnit) {
        if (*a.rhUnit == "percent")
            o.weather.humidityUnit = HumidityUnit::Percent;
        else if (*a.rhUnit == "fraction")
            o.weather.humidityUnit = HumidityUnit::Fraction;
        else
            throw UsageError("--rh-unit wants percent or fraction, not '" + *a.rhUnit + "'");
    }
    if (a.utcOffset) {
        const std::string& text = *a.utcOffset;
        double hours = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), hours);
        if (ec != std::errc() || end != text.data() + text.size() || hours < -14 || hours > 14)
            throw UsageError("--utc-offset wants hours between -14 and 14, not '" + text + "'");
        o.weather.utcOffset = hours;
    }
    try {
        o.filter = makeHourFilter(a.months.value_or(""), a.hours.value_or(""));
    } catch (const FilterError& e) {
        throw UsageError(e.what());
    }
    o.weather.needTimes = !o.filter.keepsAll();
    if (!a.station) throw UsageError("--station is missing");
    o.station = *a.station;
    if (!validStationCode(o.station)) throw UsageError("--station wants 4 letters or digits, not '" + o.station + "'");
    if (!a.out) throw UsageError("--out is missing");
    o.out = *a.out;
    if (a.inputs.empty()) throw UsageError("no input files");
    o.inputs.assign(a.inputs.begin(), a.inputs.end());
    o.threads = a.threads.value_or(0);
    o.asRecorded = a.asRecorded;
    return o;
}

// Writes "reading NAME: N rows" over itself once the run has taken a while,
// so many short files that add up to a long run show progress too.
class Progress {
public:
    Progress(std::ostream& err, std::chrono::milliseconds delay)
        : err_(err), delay_(delay), started_(std::chrono::steady_clock::now()) {}
    void start(const std::filesystem::path& file) { file_ = file.filename().string(); }
    void rows(std::int64_t count) {
        if (delay_ == kNoProgress) return;
        auto now = std::chrono::steady_clock::now();
        if (now - started_ < delay_) return;
        if (shown_ && now - lastShown_ < std::chrono::milliseconds(200)) return;
        err_ << "\rreading " << printableUtf8Text(file_) << ": " << count << " rows" << std::flush;
        shown_ = true;
        lastShown_ = now;
    }
    void finish(std::int64_t count) {
        if (shown_) err_ << "\rreading " << printableUtf8Text(file_) << ": " << count << " rows, done\n" << std::flush;
        shown_ = false;
    }
    // Ends the progress line before an error message.
    void abandon() {
        if (shown_) err_ << "\n";
        shown_ = false;
    }

private:
    std::ostream& err_;
    std::chrono::milliseconds delay_;
    std::string file_;
    std::chrono::steady_clock::time_point started_, lastShown_;
    bool shown_ = false;
};

std::string sourceOf(const std::vector<WeatherFileSummary>& files, std::int64_t rows, std::int64_t valid) {
    std::vector<std::string> names;
    std::int64_t seconds = 0;
    for (const WeatherFileSummary& f : files) {
        names.push_back(fileNameInProgram(f.path.filename().string()));
        seconds += f.validSeconds;
    }
    return sourceLine(names, rows, valid, (seconds + 1800) / 3600);
}

// With a filter the source line ends with the filter and the hours it kept,
// the hours that the shares of the files are of; with warnings, they follow.
StationHeader prepHeader(const PrepOptions& o, const std::vector<WeatherFileSummary>& files, std::int64_t rows,
                         std::int64_t valid, std::int64_t kept, const std::string& warnings) {
    std::string station = "Station " + o.station;
    if (!files.empty() && !files.front().location.empty()) station += ": " + files.front().location;
    std::string source = sourceOf(files, rows, valid);
    if (!o.filter.keepsAll()) source += "; " + o.filter.describe() + ": " + std::to_string(kept) + " hours kept";
    if (!warnings.empty()) source += std::string(kSuspectMark) + warnings;
    std::string method = "Made by tembrix-prep from the hourly values";
    const bool coarse =
        std::any_of(files.begin(), files.end(), [](const WeatherFileSummary& f) { return f.resolution.anyCoarse(); });
    if (coarse) method += coarseBinningMark(!o.asRecorded);
    return {station, source, method};
}

void printFileSummary(std::ostream& out, const WeatherFileSummary& s) {
    out << printableUtf8Text(s.path.string()) << ": " << s.format->name << ", " << s.rows << " hours read, " << s.valid
        << " valid, " << s.missing + s.impossible << " skipped (" << s.missing << " missing, " << s.impossible
        << " impossible)";
    if (s.pressureFromElevation)
        out << "; " << s.pressureFromElevation << " without pressure, taken at " << s.elevation << " m";
    out << "\n";
    for (const std::string& line : describeResolution(s.resolution, s.typicalYear))
        out << "  " << cp437ToUtf8(line) << "\n";
}

}  // namespace

int runPrep(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::chrono::milliseconds progressDelay) {
    CommandLine commandLine("tembrix-prep", usage());
    PrepArguments arguments;
    PrepOptions options;
    addOptions(commandLine.app(), arguments, options.weather.columns);
    if (const auto status = commandLine.parse(args, out, err)) return *status;
    try {
        options = checkedOptions(arguments, std::move(options));
    } catch (const UsageError& e) {
        return commandLine.usageError(e.what(), err);
    }

    StationBins bins;
    std::vector<WeatherFileSummary> summaries;
    std::int64_t rows = 0;
    std::int64_t valid = 0;
    Progress progress(err, progressDelay);
    std::string warnings;
    HourKeep keep;
    if (!options.filter.keepsAll())
        keep = [&filter = options.filter](const HourlyObservation& hour) {
            return filter.keeps(hour.month, hour.hour);
        };
    try {
        for (const auto& input : options.inputs) {
            progress.start(input);
            summaries.push_back(binWeatherReadings(
                input, options.weather, bins, keep, options.asRecorded, [&](std::int64_t n) { progress.rows(n); },
                options.threads));
            progress.finish(summaries.back().rows);
            const std::vector<SummaryLine> lines = conversionSummary(summaries.back());
            for (const SummaryLine& l : lines) err << cp437ToUtf8(printableText(l.text)) << "\n";
            const std::string w = summaryWarnings(lines);
            if (!w.empty()) warnings += (warnings.empty() ? "" : "; ") + w;
            rows += summaries.back().rows;
            valid += summaries.back().valid;
        }
        if (valid == 0) throw InputError("no valid hours in the input; nothing written");
        if (bins.hours() == 0) throw InputError("no valid hours in " + options.filter.describe() + "; nothing written");
        std::filesystem::create_directories(options.out);
        writeStationFiles(bins, prepHeader(options, summaries, rows, valid, std::llround(bins.hours()), warnings),
                          options.out, options.station);
    } catch (const InputError& e) {
        progress.abandon();
        err << printableUtf8Text(e.what()) << "\n";
        return 1;
    } catch (const RunError& e) {
        err << "tembrix-prep: writing into " << printableUtf8Text(options.out.string()) << ": "
            << printableUtf8Text(e.what()) << "\n";
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        err << "tembrix-prep: " << printableUtf8Text(e.what()) << "\n";
        return 1;
    }

    for (const auto& s : summaries) printFileSummary(out, s);
    const std::string crs = crsFileName(options.station);
    if (!options.filter.keepsAll())
        out << "Filter " << options.filter.describe() << ": " << std::llround(bins.hours()) << " of " << valid
            << " valid hours kept\n";
    out << "Station " << options.station << ": " << std::llround(bins.hours())
        << (options.filter.keepsAll() ? " valid" : "") << " hours of " << rows << " read, in " << bins.cellCount()
        << " temperature / humidity cells\n";
    out << "Wrote into " << printableUtf8Text(options.out.string()) << ": " << crs;
    for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity, PrbVariable::WetBulbTemperature,
                          PrbVariable::WetBulbDepression})
        out << ", " << prbFileName(v, crs);
    out << "\nIn tembrix choose City / User and type " << crs << " (with the five files in its working directory)\n";
    return warnings.empty() ? 0 : 1;
}

}  // namespace tembrix
