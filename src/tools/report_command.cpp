#include "tools/report_command.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "charts/effectiveness_indices.h"
#include "cli/command_line.h"
#include "files/aws_file.h"
#include "files/defaults_file.h"
#include "files/prb_file.h"
#include "files/station_catalogue.h"
#include "files/station_files.h"
#include "files/weather_conversion.h"
#include "files/weather_format.h"
#include "screen/font.h"
#include "spaces/design_warnings.h"
#include "textio/ascii_case.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "tools/fan_file.h"
#include "tools/heat_stress.h"
#include "tools/report_accounting.h"
#include "tools/report_cells.h"
#include "tools/report_charts.h"
#include "tools/report_output.h"

namespace tembrix {

namespace {

// The help text, which names the weather formats of the table.
std::string usage() {
    return std::string(
        "Usage: tembrix-report [design] [stations] [--format text|csv|json] [--png DIR]\n"
        "\n"
        "Evaluates one design at one or many stations: WEI (share of hours within the\n"
        "Production Space) and EEI (within the Acceptable Weather Space), computed by\n"
        "the same passes as the joint map of tembrix, and the accounting behind EEI:\n"
        "the share of hours in the PS, in each stage outside the PS, in each region\n"
        "joining two stages, and outside (colder, warmer, too dry, too humid), each\n"
        "in per cent of all hours and in hours per year: share x the station's hours\n"
        "a year / 100, its header's hours (those a filter kept) over the years its\n"
        "files cover, else 8766. The stations are then ranked by EEI, then WEI.\n"
        "\n"
        "Design (default: tembrix.dft of the current directory, else of the data\n"
        "directory, as tembrix finds it):\n"
        "  --defaults PATH     a defaults file tembrix.dft, or the directory holding one\n"
        "  --ps TMIN,TMAX,RHMIN,RHMAX\n"
        "                      the Production Space (degC, %RH), replacing the defaults'\n"
        "  --aws FILE          an AWS file (\".AWS\" is added to a name without a point),\n"
        "                      replacing the defaults' stages; with both --ps and --aws\n"
        "                      no defaults file is read\n"
        "\n"
        "Stations (default: the data set of the defaults file):\n"
        "  --station FILE...   CRS files, e.g. r692a28.crs, or files of your own\n"
        "                      (several names may follow, and --station may repeat);\n"
        "                      a weather file (" +
        weatherFormatNames() +
        ") is converted as\n"
        "                      tembrix converts it, into a directory of its own that\n"
        "                      is removed afterwards\n"
        "  --all               every catalogue station whose CRS file is present in the\n"
        "                      current directory or the data directory; the others are\n"
        "                      listed as missing\n"
        "  --compare BASE OTHER...\n"
        "                      the stations as with --station, and the change of each\n"
        "                      OTHER against BASE: WEI, EEI and every share (OTHER - BASE)\n"
        "\n"
        "More per station:\n"
        "  --fans FILE         a CSV of stage,airflow m3/h,power kW (one line per stage):\n"
        "                      each stage's run hours, energy (kWh) and air moved per\n"
        "                      year; an hour in a stage or in the region joining the\n"
        "                      stage before to it runs that stage, an hour warmer than\n"
        "                      the AWS the last stage, the others none\n"
        "  --thi               hours per year in the heat stress classes of dairy cattle\n"
        "                      by the temperature-humidity index\n"
        "                      THI = 0.8 T + RH/100 x (T - 14.4) + 46.4\n"
        "  --thi-limits A,B,C  the lower limits of the mild, moderate and severe\n"
        "                      classes (default 72,79,89); implies --thi\n"
        "\n"
        "Output:\n"
        "  --format FORMAT     text (an aligned table, the default), csv or json\n"
        "  --png DIR           for each station, the joint map with the design drawn\n"
        "                      over it and the four distribution charts, as\n"
        "                      DIR/NAME-joint.png, -temperature.png, -humidity.png,\n"
        "                      -wetbulb.png and -depression.png; the psychrometric\n"
        "                      chart (-psychrometric.png) and the distributions of\n"
        "                      dew point, humidity ratio and enthalpy (-dewpoint.png,\n"
        "                      -humidityratio.png, -enthalpy.png); with --compare\n"
        "                      also OTHER-difference.png, the change of each cell's\n"
        "                      hours on the joint map\n"
        "  --help              show this text\n"
        "  --version           show the version\n"
        "\n"
        "A missing or damaged station file is reported with its name and the reader's\n"
        "message, and the other stations still run. A file that holds text where a\n"
        "number belongs, or whose shares do not add up to 100 %, is reported as\n"
        "suspect with the reason and ranked after the good ones. A design that the\n"
        "passes answer wrongly for (stages out of temperature order, an inverted PS)\n"
        "is reported with a warning. Exit status: 0 every station was read and\n"
        "plausible, 1 some station was suspect or some station or chart failed,\n"
        "2 bad usage.\n");
}

enum class Format { Text, Csv, Json };

struct ReportOptions {
    std::optional<std::string> defaults;
    std::optional<ProductionSpace> ps;
    std::optional<std::string> aws;
    std::vector<std::string> stations;
    bool all = false;
    Format format = Format::Text;
    std::optional<std::string> png;
    bool compare = false;  // stations[0] is the base
    std::optional<std::string> fans;
    std::optional<ThiLimits> thi;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that stops the whole run, such as a design that cannot be read.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ProductionSpace parsePs(const std::string& text) {
    std::array<float, 4> v{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto [next, ec] = std::from_chars(p, end, v[i]);
        const bool last = i + 1 == v.size();
        if (ec != std::errc() || !std::isfinite(v[i]) || (last ? next != end : (next == end || *next != ',')))
            throw UsageError("--ps wants four numbers TMIN,TMAX,RHMIN,RHMAX, not '" + text + "'");
        p = next + (last ? 0 : 1);
    }
    // A minimum above its maximum is taken as the program takes it, with a
    // warning in the report.
    return {v[0], v[1], v[2], v[3]};
}

// The raw values of the command line, checked by checkedOptions.
struct ReportArguments {
    std::optional<std::string> defaults, ps, aws, format, png, fans, thiLimits;
    std::vector<std::string> stations, compare;
    bool all = false;
    bool thi = false;
};

void addOptions(CLI::App& app, ReportArguments& a) {
    app.add_option("--defaults", a.defaults);
    app.add_option("--ps", a.ps);
    app.add_option("--aws", a.aws);
    // Several names may follow one --station, and --station may repeat.
    app.add_option("--station", a.stations)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--all", a.all);
    app.add_option("--compare", a.compare)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--fans", a.fans);
    app.add_flag("--thi", a.thi);
    app.add_option("--thi-limits", a.thiLimits);
    app.add_option("--format", a.format);
    app.add_option("--png", a.png);
}

ReportOptions checkedOptions(const ReportArguments& a) {
    ReportOptions o;
    o.defaults = a.defaults;
    if (a.ps) o.ps = parsePs(*a.ps);
    o.aws = a.aws;
    o.stations = a.stations;
    o.all = a.all;
    if (a.format) {
        const std::string& f = *a.format;
        if (f == "text")
            o.format = Format::Text;
        else if (f == "csv")
            o.format = Format::Csv;
        else if (f == "json")
            o.format = Format::Json;
        else
            throw UsageError("--format wants text, csv or json, not '" + f + "'");
    }
    o.png = a.png;
    // An empty name would put the charts into the working directory unasked.
    if (o.png && o.png->empty()) throw UsageError("--png wants the name of a folder, not ''");
    if (o.all && !o.stations.empty()) throw UsageError("--all and --station exclude each other");
    if (!a.compare.empty()) {
        if (o.all || !o.stations.empty()) throw UsageError("--compare takes the place of --station and --all");
        if (a.compare.size() < 2) throw UsageError("--compare wants a BASE station and at least one OTHER");
        o.stations = a.compare;
        o.compare = true;
    }
    o.fans = a.fans;
    try {
        if (a.thiLimits)
            o.thi = parseThiLimits(*a.thiLimits);
        else if (a.thi)
            o.thi = ThiLimits{};
    } catch (const ThiLimitsError& e) {
        throw UsageError(e.what());
    }
    return o;
}

// Where the defaults file of --defaults is: a file named tembrix.dft, or a
// directory holding one.
FileContext defaultsContext(const std::string& path, const FileContext& files) {
    std::filesystem::path p = path;
    if (p.is_relative()) p = files.workDir / p;
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return {p, {}};
    if (p.filename() != kDefaultsFileName)
        throw UsageError(std::string("--defaults wants a file named ") + kDefaultsFileName +
                         " or the directory holding one, not '" + path + "'");
    return {p.parent_path(), {}};
}

struct LoadedDesign {
    ReportDesign design;
    std::string dataFile;  // the defaults' data set, if read
    std::string stationLabel;
};

LoadedDesign loadDesign(const ReportOptions& o, const FileContext& files) {
    LoadedDesign d;
    AppState state;
    std::vector<std::string> parts;
    const bool needDefaults = o.defaults || !(o.ps && o.aws) || (o.stations.empty() && !o.all);
    if (needDefaults) {
        const FileContext dft = o.defaults ? defaultsContext(*o.defaults, files) : files;
        const std::string where = dft.resolveForRead(kDefaultsFileName).lexically_normal().string();
        bool stagesTaken = true;
        try {
            stagesTaken = loadDefaults(state, dft);
        } catch (const RunError& e) {
            throw ReportError(where + ": " + e.what());
        }
        if (!stagesTaken && !o.aws) throw ReportError(where + ": the number of stages must be 0 to 6");
        parts.push_back("defaults file " + where);
        d.dataFile = state.dataFile;
        d.stationLabel = state.stationLabel;
    }
    if (o.ps) {
        state.ps = *o.ps;
        parts.push_back("PS from --ps");
    }
    if (o.aws) {
        const std::string name = awsFileName(*o.aws);
        // AWS files are the user's own: never looked up in the data directory.
        std::optional<AcceptableWeatherSpace> aws;
        try {
            aws = readAwsFile(FileContext{files.workDir, {}}, name, state.aws);
        } catch (const RunError& e) {
            throw ReportError(name + ": " + e.what());
        }
        if (!aws) throw ReportError(name + ": the number of stages must be 0 to 6");
        state.aws = *aws;
        parts.push_back("stages from " + name);
    }
    d.design.ps = state.ps;
    d.design.aws = state.aws;
    d.design.warnings = designWarnings(d.design.ps, d.design.aws);
    for (const std::string& p : parts) d.design.source += (d.design.source.empty() ? "" : "; ") + p;
    return d;
}

// Names the station: the catalogue name of its CRS file, else the file name
// without the extension.
void nameStation(StationReport& r) {
    const std::filesystem::path p(r.dataFile);
    const std::string file = p.filename().string();
    for (const CatalogueStation& s : kStationCatalogue)
        if (equalsIgnoringCase(file, s.dataFile)) {
            r.name = std::string(catalogueName(s));
            r.nameIsProgramText = true;
            return;
        }
    const std::string stem = p.stem().string();
    r.name = stem.empty() ? file : stem;
}

// A directory of the run's own, removed with everything in it at its end.
class PrivateDir {
public:
    PrivateDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tembrix-report-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw RunError(fileErrorMessage(errno), pattern);
        path_ = pattern;
    }
    ~PrivateDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct StationTask {
    StationReport report;
    bool fromCatalogue = false;  // a missing file is then missing, not a failure
    // The station's records as the accounting read them, kept for the charts.
    std::unique_ptr<CrsRecords> records;
    // A weather file's station files, converted for this run.
    std::shared_ptr<PrivateDir> converted;
    std::string convertedCrs;
};

std::vector<StationTask> stationTasks(const ReportOptions& o, const LoadedDesign& d) {
    std::vector<StationTask> tasks;
    if (o.all) {
        for (const CatalogueStation& s : kStationCatalogue) {
            StationTask t;
            t.report.name = std::string(catalogueName(s));
            t.report.nameIsProgramText = true;
            t.report.dataFile = std::string(s.dataFile);
            t.fromCatalogue = true;
            tasks.push_back(std::move(t));
        }
        return tasks;
    }
    std::vector<std::string> names = o.stations;
    if (names.empty()) {
        if (d.dataFile.empty()) throw ReportError("no station: the defaults file names no data set");
        names.push_back(d.dataFile);
    }
    for (const std::string& n : names) {
        StationTask t;
        t.report.dataFile = n;
        nameStation(t.report);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

// A name with a directory part is read there and only there; a bare name in
// the working directory, else the data directory, as tembrix reads it.
struct StationFile {
    FileContext files;
    std::string name;
};

std::filesystem::path inWorkDir(const std::filesystem::path& p, const FileContext& files) {
    return p.is_absolute() ? p : files.workDir / p;
}

StationFile stationFile(const StationTask& task, const FileContext& files) {
    if (task.converted) return {FileContext{task.converted->path(), {}}, task.convertedCrs};
    const std::string& dataFile = task.report.dataFile;
    const std::filesystem::path p(dataFile);
    if (!p.has_parent_path()) return {files, dataFile};
    const std::filesystem::path dir = p.parent_path().is_absolute() ? p.parent_path() : files.workDir / p.parent_path();
    return {FileContext{dir, {}}, p.filename().string()};
}

// A weather file named as a station is converted as the program converts
// it; false when it cannot be, with the station failed and the reason.
bool convertIfWeather(StationTask& task, const FileContext& files) {
    StationReport& s = task.report;
    if (!isWeatherFileName(s.dataFile)) return true;
    try {
        task.converted = std::make_shared<PrivateDir>();
        task.convertedCrs = convertWeatherFile(inWorkDir(s.dataFile, files), task.converted->path()).dataFile;
        return true;
    } catch (const ConversionError& e) {
        s.message = e.line() > 0 ? "line " + std::to_string(e.line()) + ": " + e.problem() : e.problem();
    } catch (const RunError& e) {
        s.message = e.what();
    }
    s.status = StationStatus::Failed;
    return false;
}

// What a station's run adds to the accounting.
struct StationExtras {
    bool cells = false;  // the cells are kept: for --compare, --thi and the charts drawn from them
    const std::vector<FanStage>* fans = nullptr;
    std::optional<ThiLimits> thi;
};

// The station's file is read once: the accounting's records give the cells,
// and with charts to draw they are kept for them.
void readStation(StationTask& task, const ReportDesign& design, const FileContext& files, const StationExtras& extras,
                 bool keepRecords) {
    StationReport& s = task.report;
    const StationFile f = stationFile(task, files);
    try {
        StationFileCheck check;
        auto records = std::make_unique<CrsRecords>(f.files, f.name, extras.cells ? CrsRecords::kKeptLimit : 0);
        s.accounting = accountForEei(*records, design.ps, design.aws, &check);
        s.wei = s.accounting.wei;
        s.eei = s.accounting.eei;
        const StationSource source = readStationSource(f.files, prbFileName(PrbVariable::Temperature, f.name));
        s.hoursPerYear = stationHoursPerYear(source);
        s.filter = source.filter;
        if (extras.cells) s.cells = cellShares(*records);
        if (keepRecords) task.records = std::move(records);
        if (extras.thi) s.thi = thiShares(s.cells, *extras.thi);
        if (extras.fans) s.fans = fanAccount(s.accounting, *extras.fans, s.hoursPerYear);
        // The file named as the user named it.
        check.name = s.dataFile;
        std::string warning = check.warning();
        if (warning.empty()) warning = source.suspect;  // the conversion's warnings, from the header read above
        if (!warning.empty()) {
            s.status = StationStatus::Suspect;
            s.message = warning;
        }
    } catch (const RunError& e) {
        const std::string message = e.what();
        const bool absent = message == kFileNotFound || message == kPathNotFound;
        s.status = task.fromCatalogue && absent ? StationStatus::Missing : StationStatus::Failed;
        s.message = message;
    }
}

// Stations read side by side: a task is its own, the design and the files
// are only read. One thread per core, up to kMostThreads.
constexpr unsigned kMostThreads = 8;

void readStations(std::vector<StationTask*>& tasks, const ReportDesign& design, const FileContext& files,
                  const StationExtras& extras, bool keepRecords) {
    const std::size_t threads =
        std::min<std::size_t>(tasks.size(), std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures(tasks.size());
    const auto work = [&] {
        for (std::size_t i; (i = next++) < tasks.size();) {
            try {
                readStation(*tasks[i], design, files, extras, keepRecords);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < threads; ++k) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    // What no station's reading expects ends the run as it would have without threads.
    for (const std::exception_ptr& e : failures)
        if (e) std::rethrow_exception(e);
}

bool drawCharts(std::vector<StationTask>& tasks, const ReportDesign& design, const std::string& pngDir, bool compare,
                const FileContext& files, std::ostream& err) {
    std::filesystem::path dir = pngDir;
    if (dir.is_relative()) dir = (files.workDir / dir).lexically_normal();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        err << "tembrix-report: --png " << printableUtf8Text(pngDir) << ": cannot make the directory\n";
        return false;
    }
    const Font* font = nullptr;
    try {
        font = &defaultFont();
    } catch (const std::runtime_error& e) {
        err << "tembrix-report: --png: " << e.what() << "\n";
        return false;
    }
    std::set<std::string> stems;
    for (StationTask& t : tasks) {
        StationReport& s = t.report;
        if (!hasIndices(s.status)) continue;
        // Two stations of one name (files of the same name in two folders) keep both their charts.
        std::string stem = chartStem(s.name);
        for (int k = 2; !stems.insert(stem).second; ++k) stem = chartStem(s.name) + "-" + std::to_string(k);
        const StationFile f = stationFile(t, files);
        ChartOutcome charts = writeStationCharts(f.files, f.name, s.name, design, dir, stem, *font, t.records.get());
        t.records.reset();
        writeCellCharts(f.files, f.name, s, design, dir, stem, *font, charts);
        if (compare && &t != &tasks.front() && hasIndices(tasks.front().report.status))
            writeDifferenceChart(f.files, f.name, s, tasks.front().report, design, dir, stem, *font, charts);
        s.pngFiles = charts.written;
        s.chartErrors = charts.errors;
        for (const std::string& e : charts.errors)
            err << "tembrix-report: " << printableUtf8Text(s.name) << " (" << printableUtf8Text(s.dataFile)
                << "): " << printableUtf8Text(e) << "\n";
    }
    return true;
}

// JSON text with the raw UTF-8 of U+0080 to U+009F written as \u escapes
// (the JSON writer escapes only those below U+0020).
std::string jsonWithC1Escaped(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
        if (static_cast<unsigned char>(json[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            out += escape;
            ++i;
        } else {
            out += json[i];
        }
    }
    return out;
}

}  // namespace

int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const FileContext& files) {
    CommandLine commandLine("tembrix-report", usage());
    ReportArguments arguments;
    addOptions(commandLine.app(), arguments);
    if (const auto status = commandLine.parse(args, out, err)) return *status;
    ReportOptions options;
    try {
        options = checkedOptions(arguments);
    } catch (const UsageError& e) {
        return commandLine.usageError(e.what(), err);
    }
    Report report;
    std::vector<StationTask> tasks;
    try {
        const LoadedDesign loaded = loadDesign(options, files);
        report.design = loaded.design;
        tasks = stationTasks(options, loaded);
    } catch (const UsageError& e) {
        return commandLine.usageError(e.what(), err);
    } catch (const ReportError& e) {
        err << "tembrix-report: " << printableUtf8Text(e.what()) << "\n";
        return 1;
    }

    std::vector<FanStage> fans;
    if (options.fans) {
        const int stages = std::clamp<int>(report.design.aws.stageCount, 0, kMaxStages);
        if (stages == 0) return commandLine.usageError("--fans: the design has no stages", err);
        std::filesystem::path path = files.onDisk(*options.fans);
        if (path.is_relative()) path = files.workDir / path;
        try {
            fans = readFanFile(path, *options.fans, stages);
        } catch (const FanFileError& e) {
            err << "tembrix-report: " << printableUtf8Text(e.what()) << "\n";
            return 1;
        }
    }
    report.compare = options.compare;
    report.thiLimits = options.thi;
    const StationExtras extras{options.compare || options.thi || options.png, options.fans ? &fans : nullptr,
                               options.thi};

    // Weather files are converted one after another: a conversion has threads of its own.
    std::vector<StationTask*> toRead;
    for (StationTask& t : tasks)
        if (convertIfWeather(t, files)) toRead.push_back(&t);
    readStations(toRead, report.design, files, extras, options.png.has_value());
    bool failed = false;
    for (StationTask& t : tasks) {
        if (t.report.status == StationStatus::Failed || t.report.status == StationStatus::Suspect) {
            err << "tembrix-report: " << printableUtf8Text(t.report.name) << " ("
                << printableUtf8Text(t.report.dataFile) << "): " << printableUtf8Text(t.report.message) << "\n";
            failed = true;
        }
    }
    if (options.png && !drawCharts(tasks, report.design, *options.png, options.compare, files, err)) failed = true;
    for (StationTask& t : tasks) {
        if (!t.report.chartErrors.empty()) failed = true;
        report.stations.push_back(std::move(t.report));
    }
    rankStations(report.stations);

    std::ostringstream text;
    switch (options.format) {
    case Format::Text: writeTextReport(report, text); break;
    case Format::Csv: writeCsvReport(report, text); break;
    case Format::Json: writeJsonReport(report, text); break;
    }
    // What reaches a terminal is valid UTF-8 without controls; JSON keeps
    // every name whole, with its C1 controls escaped.
    out << (options.format == Format::Json ? jsonWithC1Escaped(text.str()) : printableUtf8Lines(text.str()));
    out.flush();
    return failed ? 1 : 0;
}

}  // namespace tembrix
