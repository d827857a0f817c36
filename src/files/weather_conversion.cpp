#include "files/weather_conversion.h"

#include <unistd.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "files/conversion_summary.h"
#include "files/prb_file.h"
#include "files/reading_resolution.h"
#include "files/station_bins.h"
#include "files/station_catalogue.h"
#include "files/station_files.h"
#include "files/weather_format.h"
#include "files/weather_input.h"
#include "textio/ascii_case.h"
#include "textio/cp437.h"
#include "textio/file_lock.h"
#include "textio/gcc_false_positives.h"
#include "textio/printable_text.h"
#include "textio/regular_file.h"
#include "textio/run_error.h"

namespace tembrix {

namespace fs = std::filesystem;

namespace {

constexpr std::array<PrbVariable, 4> kVariables = {PrbVariable::Temperature, PrbVariable::RelativeHumidity,
                                                   PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression};

// The third header line of the station files made from a weather file, up
// to the variable: the identity, then the set the file belongs to.
// Marks the digest by blocks (files/block_digest.h).
constexpr std::string_view kDigestMark = "blocks ";
constexpr std::string_view kMethodHead = "Made by tembrix from the hourly values of file ";
constexpr std::string_view kSetMark = "; set ";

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

// What the source line adds for a filtered set: "; months 6-9: 2928 hours kept".
std::string keptText(const HourFilter& filter, const StationBins& bins) {
    if (filter.keepsAll()) return {};
    std::string text = "; ";
    text += filter.describe();
    text += ": " + std::to_string(std::llround(bins.hours())) + " hours kept";
    return text;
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

// A number that tells one conversion's set from every other's.
std::string newSetId() {
    std::random_device random;
    char text[24];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

// The identity and set of a method line; nothing for a line of another making.
struct SetMark {
    std::string identity;
    std::string set;  // empty in files of earlier versions
};

std::optional<SetMark> setMarkOf(std::string_view method) {
    if (!method.starts_with(kMethodHead)) return std::nullopt;
    method.remove_prefix(kMethodHead.size());
    method = method.substr(0, method.find(": "));
    const auto at = method.find(kSetMark);
    if (at == std::string_view::npos) return SetMark{std::string(method), {}};
    return SetMark{std::string(method.substr(0, at)), std::string(method.substr(at + kSetMark.size()))};
}

// The digest at the head of an identity's text. Files of earlier versions
// hold a digest of another kind there, which no digest of today's equals.
std::string_view digestPart(std::string_view identity) { return identity.substr(0, identity.find(',')); }

enum class CodeUse { Free, ThisFile, Other };

struct CodeState {
    CodeUse use = CodeUse::Free;
    bool reusable = false;  // all five files there, the four headers of one set of this identity
    StationSource source;
};

bool isPlainFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Whose files a code's are: this file's when made from its name and bytes
// with the same filter (a set of other hours keeps a code of its own).
// A set counts as whole only when the five are plain files and the four PRB
// headers name one identity and one set; the CRS file has no header, and is
// renamed into place before them.
CodeState stateOf(const fs::path& dir, const std::string& code, const std::string& weatherName,
                  const ConversionIdentity& identity) {
    CodeState state;
    if (isCatalogueCode(code)) {
        state.use = CodeUse::Other;
        return state;
    }
    const std::vector<std::string> names = stationFileNames(code);
    bool any = false;
    bool allPlain = true;
    for (const std::string& name : names) {
        std::error_code ec;
        any = any || fs::exists(fs::symlink_status(dir / name, ec));
        allPlain = allPlain && isPlainFile(dir / name);
    }
    if (!any) return state;
    const FileContext files{dir, {}};
    std::optional<SetMark> first;
    bool oneSet = true;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const StationSource source = readStationSource(files, names[i]);
        const std::optional<SetMark> mark = setMarkOf(source.method);
        if (i == 1) {
            state.source = source;
            first = mark;
        }
        oneSet = oneSet && mark && first && mark->identity == first->identity && mark->set == first->set &&
                 !mark->set.empty();
    }
    const std::string text = identity.text();
    const bool same = state.source.kind == StationSource::Kind::WeatherFiles && state.source.files == weatherName &&
                      state.source.filter == identity.filter && first &&
                      digestPart(first->identity) == digestPart(text);
    state.use = same ? CodeUse::ThisFile : CodeUse::Other;
    state.reusable = same && allPlain && oneSet && first->identity == text;
    return state;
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
    if (rest.starts_with("the times carry UTC offsets;"))
        rest = "the times are in UTC; months and hours need the local time's offset";
    return ConversionError(name, line, rest);
}

// Opens the weather file once for everything read of it.
OpenedFile openWeatherFile(const fs::path& path, const std::string& name) {
    const OpenedFile opened = openRegularFile(path);
    if (opened.directory) throw ConversionError(name, 0, "a directory, not a weather file");
    if (opened.notRegular) throw ConversionError(name, 0, notRegularFileMessage(printableText(name)));
    if (opened.fd < 0) {
        if (opened.error == ENOENT) throw ConversionError(name, 0, "no such file");
        throw ConversionError(name, 0, std::string("cannot be read: ") + std::strerror(opened.error));
    }
    return opened;
}

// The hours of a weather file binned, with the digest of the very bytes parsed.
struct ReadFile {
    StationBins bins;
    WeatherFileSummary summary;
    std::uint64_t digest = 0;
};

void readOnce(ReadFile& read, const OpenedFile& opened, const fs::path& path, const std::string& name,
              const ConversionChoices& choices, const ConversionQuestions& ask, const ConversionWatch& watch) {
    if (watch.progress) watch.progress(0, opened.size);
    const ByteProgress bytes = [&](std::int64_t n) {
        if (watch.progress) watch.progress(n, opened.size);
    };
    // One checkpoint for each 65,536 records read, however the reading counts them.
    std::int64_t passed = 0;
    const RowProgress rows = [&](std::int64_t n) {
        for (; watch.checkpoint && passed < n / kRecordsPerCheckpoint; ++passed) watch.checkpoint(false);
    };
    HourKeep keep;
    if (!choices.filter.keepsAll())
        keep = [&filter = choices.filter](const HourlyObservation& hour) {
            return filter.keeps(hour.month, hour.hour);
        };
    WeatherOptions options;
    options.needTimes = !choices.filter.keepsAll();
    options.askElevation = ask.elevation;
    options.askUtcOffset = ask.utcOffset;
    try {
        read.summary = binWeatherDescriptor(opened.fd, path, options, read.bins, keep, choices.asRecorded, rows, bytes,
                                            read.digest);
    } catch (const InputError& e) {
        throw fromInputError(e.what(), path, name);
    }
    if (watch.checkpoint) watch.checkpoint(true);
}

// What the values were read with, as far as it changes them; the hours kept and how.
ConversionIdentity identityOf(const ReadFile& read, const ConversionChoices& choices) {
    const WeatherFileSummary& summary = read.summary;
    ConversionIdentity identity;
    identity.digest = read.digest;
    if (!choices.filter.keepsAll()) identity.filter = choices.filter.describe();
    if (summary.resolution.anyCoarse()) identity.binning = coarseBinningMark(summary.resolution.spread);
    identity.units = std::string(temperatureUnitText(summary.layout.temperatureUnit)) + " " +
                     unitFoundText(summary.layout.temperatureFound) + ", " +
                     humidityUnitText(summary.layout.humidityUnit) + " " + unitFoundText(summary.layout.humidityFound);
    if (summary.pressureFromElevation > 0) identity.elevation = summary.elevation;
    if (summary.timing.offsetStamps) identity.utcOffset = summary.timing.utcOffsetHours;
    return identity;
}

// A number as the identity holds it: as short as it is exact.
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

TEMBRIX_GCC12_RESTRICT_OFF
ConversionError::ConversionError(std::string file, std::int64_t line, std::string problem)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + problem),
      file_(std::move(file)),
      line_(line),
      problem_(std::move(problem)) {}
TEMBRIX_GCC12_RESTRICT_ON

std::string ConversionIdentity::text() const {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    std::string text(kDigestMark);
    text += hex;
    if (!filter.empty()) text += ", " + filter;
    if (!units.empty()) text += ", " + units;
    if (elevation) text += ", elevation " + numberText(*elevation) + " m";
    if (utcOffset) text += ", UTC offset " + numberText(*utcOffset) + " h";
    text += binning;
    return text;
}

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

ConvertedStation convertWeatherFile(const fs::path& weatherFile, const fs::path& dir, const ConversionWatch& watch,
                                    const ConversionChoices& choices, const ConversionQuestions& ask) {
    const std::string name = weatherFile.filename().string();
    // The headers are program text, as the name was typed.
    const std::string typedName = fileNameInProgram(name);
    const OpenedFile opened = openWeatherFile(weatherFile, name);
    ReadFile read;
    readOnce(read, opened, weatherFile, name, choices, ask, watch);
    const WeatherFileSummary& summary = read.summary;
    if (summary.valid == 0)
        throw ConversionError(name, 0, "no valid hour in " + std::to_string(summary.rows) + " rows");
    if (read.bins.hours() == 0) throw ConversionError(name, 0, "no valid hour in " + choices.filter.describe());

    std::vector<SummaryLine> lines = conversionSummary(summary);
    const std::string warnings = summaryWarnings(lines);
    const std::int64_t hours = (summary.validSeconds + 1800) / 3600;
    const std::int64_t kept = choices.filter.keepsAll() ? hours : std::llround(read.bins.hours());
    if (!choices.filter.keepsAll())
        lines.insert(lines.begin(), SummaryLine{"Filter " + choices.filter.describe() + ": " + std::to_string(kept) +
                                                " of " + std::to_string(hours) + " valid hours kept"});
    const bool coarse = summary.resolution.anyCoarse();
    const ConversionIdentity identity = identityOf(read, choices);
    for (const std::string& code : candidateCodes(weatherFileCode(name))) {
        std::optional<FileLock> lock;
#ifndef __EMSCRIPTEN__
        // The page has one writer of its files at a time, and no lock files.
        try {
            lock.emplace(dir / ("." + code + ".lock"));
        } catch (const std::system_error& e) {
            throw ConversionError(name, 0, "the station code " + code + " cannot be locked: " + e.code().message());
        }
#endif
        removeStaleStaging(dir, code);
        const CodeState state = stateOf(dir, code, typedName, identity);
        if (state.use == CodeUse::Other) continue;
        if (state.reusable)
            return {code, crsFileName(code), state.source.stationName, true, state.source.hours, {}, {}, false};
        const StationHeader header{"Station " + code + (summary.location.empty() ? "" : ": " + summary.location),
                                   sourceLine({typedName}, summary.rows, summary.valid, hours) +
                                       keptText(choices.filter, read.bins) +
                                       (warnings.empty() ? "" : std::string(kSuspectMark) + warnings),
                                   std::string(kMethodHead) + identity.text() + std::string(kSetMark) + newSetId()};
        try {
            StagedStationFiles staged(read.bins, header, dir, code);
            staged.commit();
        } catch (const RunError& e) {
            throw ConversionError(name, 0, std::string("the station files cannot be written: ") + e.what());
        }
        return {code,
                crsFileName(code),
                summary.location,
                false,
                kept,
                std::move(lines),
                describeResolution(summary.resolution, summary.typicalYear),
                coarse};
    }
    throw ConversionError(name, 0, "no free station code in " + dir.string());
}

}  // namespace tembrix
