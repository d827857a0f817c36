#include "files/weather_conversion.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "files/conversion_summary.h"
#include "files/prb_file.h"
#include "files/station_bins.h"
#include "files/station_catalogue.h"
#include "files/station_files.h"
#include "files/weather_format.h"
#include "files/weather_input.h"
#include "textio/ascii_case.h"
#include "textio/cp437.h"
#include "textio/gcc_false_positives.h"
#include "textio/run_error.h"

namespace tembrix {

namespace fs = std::filesystem;

namespace {

constexpr std::array<PrbVariable, 4> kVariables = {PrbVariable::Temperature, PrbVariable::RelativeHumidity,
                                                   PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression};

std::vector<std::string> stationFileNames(const std::string& code) {
    const std::string crs = crsFileName(code);
    std::vector<std::string> names{crs};
    for (PrbVariable v : kVariables) names.push_back(prbFileName(v, crs));
    return names;
}

bool isCatalogueCode(const std::string& code) {
    for (const CatalogueStation& s : kStationCatalogue)
        if (lowerAscii(s.dataFile.substr(0, 4)) == code) return true;
    return false;
}

// The codes tried in turn: the one the name suggests, then with its last
// one, two or three characters replaced by a number.
std::vector<std::string> candidateCodes(const std::string& base) {
    std::vector<std::string> codes{base};
    for (int n = 1; n <= 999; ++n) {
        const std::string digits = std::to_string(n);
        codes.push_back(base.substr(0, 4 - digits.size()) + digits);
    }
    return codes;
}

enum class CodeUse { Free, ThisFile, Other };

struct CodeState {
    CodeUse use = CodeUse::Free;
    bool allNewer = false;  // all five files exist and are newer than the weather file
    StationSource source;
};

// The third header line of the station files made from a weather file:
// its digest tells it from another file of the same name.
std::string methodLine(const fs::path& weatherFile) {
    std::uint64_t digest = 0xCBF29CE484222325ull;  // FNV-1a of the file's bytes
    if (std::FILE* f = std::fopen(weatherFile.c_str(), "rb")) {
        std::vector<unsigned char> buffer(1 << 16);
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            for (std::size_t i = 0; i < n; ++i) digest = (digest ^ buffer[i]) * 0x100000001B3ull;
        std::fclose(f);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Made by tembrix from the hourly values of file %016llx",
                  static_cast<unsigned long long>(digest));
    return text;
}

// Whether files made by `stored` come from this weather file (its digest
// ends the method, before the binning's mark), and whether they were binned
// the way chosen (a fine file's lines carry no mark).
bool sameFile(const std::string& stored, const std::string& method) {
    return stored.starts_with(method + ": ") || stored.starts_with(method + ", ");
}
bool sameBinning(const std::string& stored, const std::string& method, const ConversionChoices& choices) {
    return stored.starts_with(method + ": ") || stored.starts_with(method + coarseBinningMark(!choices.asRecorded) + ": ");
}

CodeState stateOf(const fs::path& dir, const std::string& code, const std::string& weatherName,
                  const std::string& method, const ConversionChoices& choices, fs::file_time_type weatherTime) {
    CodeState state;
    if (isCatalogueCode(code)) {
        state.use = CodeUse::Other;
        return state;
    }
    const std::vector<std::string> names = stationFileNames(code);
    bool any = false;
    bool allNewer = true;
    for (const std::string& name : names) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(dir / name, ec);
        if (!fs::exists(st)) {
            allNewer = false;
            continue;
        }
        any = true;
        const auto time = fs::last_write_time(dir / name, ec);
        if (ec || !fs::is_regular_file(dir / name, ec) || !(time > weatherTime)) allNewer = false;
    }
    if (!any) return state;
    state.source = readStationSource(FileContext{dir, {}}, names[1]);
    const bool same = state.source.kind == StationSource::Kind::WeatherFiles && state.source.files == weatherName &&
                      state.source.filter.empty() && sameFile(state.source.method, method);
    state.use = same ? CodeUse::ThisFile : CodeUse::Other;
    state.allNewer = allNewer && sameBinning(state.source.method, method, choices);
    return state;
}

// The hours a weather file holds: its lines less the header lines of its
// format (recognised as the reader recognises it).
std::int64_t hoursInFile(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::vector<char> buffer(1 << 16);
    std::string head;
    std::int64_t lines = 0;
    char last = '\n';
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
        if (head.size() < 4096) head.append(buffer.data(), std::min<std::size_t>(n, 4096));
        for (const char *at = buffer.data(), *end = at + n;
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))); ++at)
            ++lines;
        last = buffer[n - 1];
    }
    std::fclose(f);
    if (last != '\n') ++lines;
    if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
    const auto lineOf = [&head](std::size_t from) {
        if (from >= head.size()) return std::string_view{};
        const std::string_view rest = std::string_view(head).substr(from);
        std::string_view l = rest.substr(0, rest.find('\n'));
        if (l.ends_with('\r')) l.remove_suffix(1);
        return l;
    };
    const std::string_view first = lineOf(0);
    const auto firstEnd = head.find('\n');
    const std::string_view second = firstEnd == std::string::npos ? std::string_view{} : lineOf(firstEnd + 1);
    const int headerLines = recogniseWeatherFormat(first, second).headerLines;
    return std::max<std::int64_t>(0, lines - headerLines);
}

// "PATH:LINE: what" or "PATH: what" of the reader, as the file's name, the
// line and what is wrong.
ConversionError fromInputError(const std::string& message, const fs::path& path, const std::string& name) {
    std::string rest = message;
    const std::string prefix = path.string() + ":";
    if (rest.starts_with(prefix)) rest = rest.substr(prefix.size());
    std::int64_t line = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (digits > 0 && digits < rest.size() && rest[digits] == ':') {
        line = std::stoll(rest.substr(0, digits));
        rest = rest.substr(digits + 1);
    }
    if (rest.starts_with(" ")) rest = rest.substr(1);
    // The reader's hint names tembrix-prep's options, which the program has not.
    if (rest.starts_with("not an EPW or TMY3 file;"))
        rest = "not EPW or TMY3, nor a CSV with columns named temperature and humidity";
    return ConversionError(name, line, rest);
}

}  // namespace

TEMBRIX_GCC12_RESTRICT_OFF
ConversionError::ConversionError(std::string file, std::int64_t line, std::string problem)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + problem),
      file_(std::move(file)),
      line_(line),
      problem_(std::move(problem)) {}
TEMBRIX_GCC12_RESTRICT_ON

bool isWeatherFileName(std::string_view name) { return weatherFormatOfName(name) != nullptr; }

std::string weatherFileCode(std::string_view fileName) {
    std::string code;
    for (char c : fileName) {
        if (c == '.' || code.size() == 4) break;
        if (std::isalnum(static_cast<unsigned char>(c))) code += lowerAsciiChar(c);
    }
    code.resize(4, '0');
    return code;
}

ConvertedStation convertWeatherFile(const fs::path& weatherFile, const fs::path& dir,
                                    const ConversionProgress& progress, const ConversionChoices& choices,
                                    const ConversionQuestions& ask) {
    const std::string name = weatherFile.filename().string();
    // The headers are program text, as the name was typed.
    const std::string typedName = fileNameInProgram(name);
    std::error_code ec;
    const fs::file_status status = fs::status(weatherFile, ec);
    if (!fs::exists(status)) throw ConversionError(name, 0, "no such file");
    if (fs::is_directory(status)) throw ConversionError(name, 0, "a directory, not a weather file");
    const fs::file_time_type weatherTime = fs::last_write_time(weatherFile, ec);

    const std::string method = methodLine(weatherFile);
    std::optional<std::string> code;
    for (const std::string& candidate : candidateCodes(weatherFileCode(name))) {
        const CodeState state = stateOf(dir, candidate, typedName, method, choices, weatherTime);
        if (state.use == CodeUse::ThisFile && state.allNewer && !ec)
            return {candidate, crsFileName(candidate), state.source.stationName, true, state.source.hours, {}, {}, false};
        if (state.use != CodeUse::Other) {
            code = candidate;
            break;
        }
    }
    if (!code) throw ConversionError(name, 0, "no free station code in " + dir.string());

    const std::int64_t expected = hoursInFile(weatherFile);
    StationBins bins;
    WeatherFileSummary summary;
    try {
        WeatherOptions options;
        options.askElevation = ask.elevation;
        options.askUtcOffset = ask.utcOffset;
        // In chunks on every core, as tembrix-prep reads (one thread where there are none).
        summary = binWeatherReadings(weatherFile, options, bins, {}, choices.asRecorded, [&](std::int64_t rows) {
            if (progress) progress(rows, std::max(expected, rows));
        });
    } catch (const InputError& e) {
        throw fromInputError(e.what(), weatherFile, name);
    }
    if (progress) progress(summary.rows, summary.rows);
    if (summary.valid == 0)
        throw ConversionError(name, 0, "no valid hour in " + std::to_string(summary.rows) + " rows");

    std::vector<SummaryLine> lines = conversionSummary(summary);
    const std::string warnings = summaryWarnings(lines);
    const std::int64_t hours = (summary.validSeconds + 1800) / 3600;
    const bool coarse = summary.resolution.anyCoarse();
    const StationHeader header{"Station " + *code + (summary.location.empty() ? "" : ": " + summary.location),
                               sourceLine({typedName}, summary.rows, summary.valid, hours) +
                                   (warnings.empty() ? "" : std::string(kSuspectMark) + warnings),
                               coarse ? method + coarseBinningMark(summary.resolution.spread) : method};
    try {
        writeStationFiles(bins, header, dir, *code);
    } catch (const RunError& e) {
        throw ConversionError(name, 0, std::string("the station files cannot be written: ") + e.what());
    }
    return {*code,
            crsFileName(*code),
            summary.location,
            false,
            hours,
            std::move(lines),
            describeResolution(summary.resolution, summary.typicalYear),
            coarse};
}

}  // namespace tembrix
