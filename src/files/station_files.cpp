#include "files/station_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <future>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "textio/launch_policy.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace tembrix {

namespace {

constexpr const char* kRuleLine = "------ --------";

struct VariableText {
    PrbVariable variable;
    const char* description;
};

constexpr VariableText kVariables[] = {
    {PrbVariable::Temperature,
     "dry bulb temperature, % of hours per 1 \xF8"
     "C class"},
    {PrbVariable::RelativeHumidity, "relative humidity, % of hours per 1 % class"},
    {PrbVariable::WetBulbTemperature,
     "wet bulb temperature, % of hours per 1 \xF8"
     "C class"},
    {PrbVariable::WetBulbDepression,
     "wet bulb depression, % of hours per 1 \xF8"
     "C class"},
};

double share(std::int64_t count, std::int64_t total) { return 100.0 * double(count) / double(total); }

// A header line holds no control character: an LF from a file's name
// would split the line and every reader of the header after it.
void writeHeader(TextFileWriter& out, const StationHeader& header, std::string_view what) {
    out.text(printableText(header.station)).endRecord();
    out.text(printableText(header.source)).endRecord();
    out.text(printableText(header.method)).text(": ").text(what).endRecord();
}

void writeCrs(TextFileWriter& out, const StationBins& bins) {
    for (const auto& [cell, count] : bins.cells())
        out.number(float(cell.first)).number(float(cell.second)).number(float(share(count, bins.units()))).endRecord();
    out.close();
}

void writePrb(TextFileWriter& out, const StationBins& bins, const StationHeader& header, const VariableText& variable) {
    writeHeader(out, header, variable.description);
    const ClassCounts& classes = bins.classes(variable.variable);
    if (const auto range = classes.range()) {
        const auto [first, last] = *range;
        for (int k = first; k <= last; ++k) {
            const std::int64_t n = classes.count(k);
            double p = n == 0 ? 0.0 : share(n, bins.units());
            std::string line = prbDataLine(k, p);
            // A class 0 line reading as probability 0 would end the pair reader's data.
            if (k == 0 && k != first && numberValue(std::string_view(line).substr(6)) == 0.0f) continue;
            out.text(line).endRecord();
        }
    }
    out.text(kRuleLine).endRecord();
    out.close();
}

std::optional<std::int64_t> countBefore(std::string_view text, std::string_view words) {
    const auto at = text.rfind(words);
    if (at == std::string_view::npos) return std::nullopt;
    auto start = text.find_last_of(' ', at == 0 ? 0 : at - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + at, n);
    if (ec != std::errc() || end != text.data() + at) return std::nullopt;
    return n;
}

// "Source: NAMES; R hours read, V valid" (or "R records read, V valid, H
// hours" when records are not hours) with "; FILTER: K hours kept" after it
// when a filter kept only some hours, and "; suspect: WHY" last when the
// conversion warned.
StationSource parseWeatherSource(std::string_view line) {
    StationSource s;
    if (const auto at = line.find(kSuspectMark); at != std::string_view::npos) {
        s.suspect = std::string(line.substr(at + kSuspectMark.size()));
        line = line.substr(0, at);
    }
    auto readAt = line.rfind(" hours read, ");
    if (readAt == std::string_view::npos) readAt = line.rfind(" records read, ");
    const auto names = readAt == std::string_view::npos ? readAt : line.rfind("; ", readAt);
    if (names == std::string_view::npos || names < 8) return s;
    s.files = std::string(line.substr(8, names - 8));
    std::string_view rest = line.substr(names + 2);
    const auto filter = rest.find("; ");
    std::string_view counts = rest.substr(0, filter);
    if (counts.ends_with(" hours") && counts.find(" records read, ") != std::string_view::npos) {
        // Records of other than an hour: the hours of time come last.
        const auto hours = countBefore(counts, " hours");
        const auto comma = counts.rfind(", ");
        if (!hours || comma == std::string_view::npos) return s;
        counts = counts.substr(0, comma);
        const auto valid = countBefore(counts, " valid");
        if (!valid || !counts.ends_with(" valid")) return s;
        s.records = *valid;
        s.hours = s.hoursRead = *hours;
    } else {
        const auto valid = countBefore(counts, " valid");
        const auto read = countBefore(counts, " hours read, ");
        if (!valid || !read || !counts.ends_with(" valid")) return s;
        s.hours = s.records = *valid;
        s.hoursRead = *read;
    }
    if (filter != std::string_view::npos) {
        std::string_view kept = rest.substr(filter + 2);
        const auto colon = kept.rfind(": ");
        const auto hours = countBefore(kept, " hours kept");
        if (colon == std::string_view::npos || !hours || !kept.ends_with(" hours kept")) return s;
        s.filter = std::string(kept.substr(0, colon));
        s.hours = *hours;
    }
    s.kind = StationSource::Kind::WeatherFiles;
    return s;
}

}  // namespace

std::string sourceLine(const std::vector<std::string>& fileNames, std::int64_t rows, std::int64_t valid,
                       std::int64_t hours) {
    constexpr std::size_t kNamed = 3;
    std::string names;
    for (std::size_t i = 0; i < fileNames.size() && i < kNamed; ++i) names += (i ? ", " : "") + fileNames[i];
    if (fileNames.size() > kNamed) names += " and " + std::to_string(fileNames.size() - kNamed) + " more";
    if (hours < 0 || hours == valid)
        return "Source: " + names + "; " + std::to_string(rows) + " hours read, " + std::to_string(valid) + " valid";
    return "Source: " + names + "; " + std::to_string(rows) + " records read, " + std::to_string(valid) + " valid, " +
           std::to_string(hours) + " hours";
}

StationSource readStationSource(const FileContext& files, std::string_view prbName) {
    std::string station, source, method;
    try {
        // A station of the user's own often has no PRB files: no error to throw and catch.
        TextFileReader in(files, prbName, TextFileReader::IfPresent{});
        if (!in.isOpen()) return {};
        station = in.readLine();
        source = in.readLine();
        method = in.readLine();
    } catch (const RunError&) {
        return {};
    }
    StationSource s;
    if (station.starts_with("Station ") && station.find("synthetic sample") != std::string::npos) {
        s.kind = StationSource::Kind::SyntheticSample;
    } else if (station.starts_with("Station ") && source.starts_with("Source: ")) {
        s = parseWeatherSource(source);
    }
    if (s.kind != StationSource::Kind::Unknown) {
        s.method = method;
        s.spread = s.kind == StationSource::Kind::WeatherFiles && method.find(kSpreadMark) != std::string::npos;
        const auto colon = station.find(": ");
        if (colon != std::string::npos && s.kind == StationSource::Kind::WeatherFiles)
            s.stationName = station.substr(colon + 2);
    }
    return s;
}

std::string crsFileName(std::string_view code) { return std::string(code) + "a28.crs"; }

std::string prbDataLine(int classValue, double probability) {
    char head[16];
    std::snprintf(head, sizeof head, "%6d ", classValue);
    float p = static_cast<float>(probability);
    std::string value = formatTemplate("###.####", std::span<const float>(&p, 1));
    return head + value.substr(value.find_first_not_of(' '));
}

namespace {

constexpr std::string_view kStagingEnd = ".part";

std::vector<std::string> stationFileNames(std::string_view code) {
    const std::string crs = crsFileName(code);
    std::vector<std::string> names{crs};
    for (const VariableText& v : kVariables) names.push_back(prbFileName(v.variable, crs));
    return names;
}

// The part of staging names that tells one writer's files from another's:
// the process id and a random number.
std::string stagingTag() {
    std::random_device random;
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%08x%08x", static_cast<long>(::getpid()), random(), random());
    return text;
}

// The process id of a staging name ".NAME.PID.RANDOM.part" of one of the
// names, or 0 for any other name; -1 for the ".NAME.part" of earlier versions.
long stagingOwner(const std::string& file, const std::vector<std::string>& names) {
    if (!file.starts_with('.') || !file.ends_with(kStagingEnd)) return 0;
    for (const std::string& name : names) {
        const std::string head = "." + name + ".";
        if (file == "." + name + std::string(kStagingEnd)) return -1;
        if (!file.starts_with(head)) continue;
        const std::string tag = file.substr(head.size(), file.size() - head.size() - kStagingEnd.size());
        const auto dot = tag.find('.');
        const std::string pid = tag.substr(0, dot);
        if (dot == std::string::npos || pid.empty() || pid.size() > 9 ||
            pid.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stol(pid);
    }
    return 0;
}

}  // namespace

StagedStationFiles::StagedStationFiles(const StationBins& bins, const StationHeader& header,
                                       const std::filesystem::path& dir, std::string_view code)
    : dir_(dir), names_(stationFileNames(code)) {
    // A target that cannot be replaced would stop the renames half way.
    for (const std::string& name : names_)
        if (std::filesystem::is_directory(dir / name)) throw RunError(kPathFileAccessError, name);
    create();
    // The five files are written at once: each one's wait for the disk
    // (every file is synced before it is complete) overlaps the others'.
    std::vector<std::future<void>> writes;
    writes.push_back(std::async(kBesideLaunch, [&] {
        TextFileWriter out(descriptors_[0], names_[0]);
        descriptors_[0] = -1;
        writeCrs(out, bins);
        out.close();
    }));
    for (std::size_t i = 0; i < 4; ++i)
        writes.push_back(std::async(kBesideLaunch, [&, i] {
            TextFileWriter out(descriptors_[i + 1], names_[i + 1]);
            descriptors_[i + 1] = -1;
            writePrb(out, bins, header, kVariables[i]);
            out.close();
        }));
    std::exception_ptr failure;
    for (auto& w : writes) {
        try {
            w.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();  // the first file's fault, in file order
        }
    }
    if (failure) {
        removeStaged();
        std::rethrow_exception(failure);
    }
}

// Makes the five staging files: exclusively, so no file or link that stands
// at a name is written through, under names no other writer takes.
void StagedStationFiles::create() {
    for (int attempt = 0;; ++attempt) {
        const std::string tag = stagingTag();
        staged_.clear();
        descriptors_.clear();
        int failure = 0;
        for (const std::string& name : names_) {
            const std::filesystem::path path = dir_ / ("." + name + "." + tag + std::string(kStagingEnd));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                failure = errno;
                break;
            }
            staged_.push_back(path);
            descriptors_.push_back(fd);
        }
        if (failure == 0) return;
        const std::string& failed = names_[staged_.size()];
        removeStaged();
        if (failure != EEXIST || attempt == 8) throw RunError(fileErrorMessage(failure), failed);
    }
}

void StagedStationFiles::removeStaged() {
    for (int& fd : descriptors_)
        if (fd >= 0) ::close(std::exchange(fd, -1));
    for (const std::filesystem::path& path : staged_) ::unlink(path.c_str());
    staged_.clear();
}

StagedStationFiles::~StagedStationFiles() { removeStaged(); }

void StagedStationFiles::commit() {
    // The CRS file first: it has no header, so a set whose four PRB headers
    // agree had its CRS file renamed before them.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (std::rename(staged_[i].c_str(), (dir_ / names_[i]).c_str()) != 0) {
            const int err = errno;
            throw RunError(fileErrorMessage(err), names_[i]);
        }
    }
    staged_.clear();
    // Make the renames themselves durable.
    const int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void writeStationFiles(const StationBins& bins, const StationHeader& header, const std::filesystem::path& dir,
                       std::string_view code) {
    StagedStationFiles staged(bins, header, dir, code);
    staged.commit();
}

void removeStaleStaging(const std::filesystem::path& dir, std::string_view code) {
    const std::vector<std::string> names = stationFileNames(code);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const long owner = stagingOwner(entry.path().filename().string(), names);
        if (owner == 0 || owner == ::getpid()) continue;
        // A process of that id that we may not signal still runs: its files stay.
        if (owner < 0 || (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH))
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace tembrix
