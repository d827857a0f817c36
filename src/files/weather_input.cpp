#include "files/weather_input.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <atomic>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <vector>

#include "files/weather_fields.h"
#include "models/psychrometrics.h"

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
    // Over a descriptor opened by the caller (taken over); every byte read passes through tap.
    LineSource(int fd, const std::filesystem::path& path, ByteTap tap)
        : path_(path.string()), buffer_(kReadBuffer), tap_(std::move(tap)) {
        file_ = ::fdopen(fd, "rb");
        if (!file_) {
            const int err = errno;
            ::close(fd);
            throw InputError(path_ + ": cannot be read: " + std::strerror(err));
        }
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
    // Bytes of the file before the next line.
    std::int64_t offset() const { return consumed_ - static_cast<std::int64_t>(len_ - pos_); }
    std::FILE* file() const { return file_; }

    [[noreturn]] void fail(std::int64_t line, const std::string& what) const {
        throw InputError(path_ + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) const { fail(line_, what); }

private:
    bool fill() {
        len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        consumed_ += static_cast<std::int64_t>(len_);
        pos_ = 0;
        if (len_ == 0 && std::ferror(file_)) throw InputError(path_ + ": read error");
        if (tap_ && len_ > 0) tap_(buffer_.data(), len_);
        return len_ > 0;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t line_ = 0;
    std::int64_t consumed_ = 0;
    ByteTap tap_;
};

std::string_view trim(std::string_view s) { return trimField(s); }

// The month of "MM/DD/YYYY" or "YYYY-MM-DD" at the start of text, for the
// message about a time that cannot be read.
std::optional<int> dateMonth(std::string_view text) {
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return wholeNumber(text.substr(5, 2));
    if (text.size() >= 10 && text[2] == '/' && text[5] == '/') return wholeNumber(text.substr(0, 2));
    return std::nullopt;
}

// A fault of one data row: its line and what is wrong.
struct RowFault {
    std::int64_t line;
    std::string what;
};

// One data row's values as the file writes them (NaN: missing or no such
// column) and its time.
struct RawRecord {
    double temperature, humidity, pressure, dewPoint;
    RecordTime time;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Splits data rows into raw records. Throws RowFault.
class RowReader {
public:
    RowReader(const RowLayout& layout, bool needTimes, std::vector<RawRecord>& records, const RowProgress& progress)
        : layout_(layout), needTimes_(needTimes), records_(records), progress_(progress) {
        need_ = std::max(layout_.temperature, layout_.humidity) + 1;
        if (layout_.time != TimeForm::None) need_ = std::max({need_, layout_.dateField + 1, layout_.timeField + 1});
        if (layout_.time == TimeForm::EpwFields) need_ = std::max({need_, layout_.yearField + 1, layout_.dayField + 1});
        // No field after the last one used is split off, and only those used are looked at.
        split_ = std::max({need_, layout_.hasPressure ? layout_.pressure + 1 : 0,
                           layout_.hasDewPoint ? layout_.dewPoint + 1 : 0});
        wanted_ = {layout_.temperature, layout_.humidity};
        if (layout_.hasPressure) wanted_.push_back(layout_.pressure);
        if (layout_.hasDewPoint) wanted_.push_back(layout_.dewPoint);
        if (layout_.time != TimeForm::None) wanted_.insert(wanted_.end(), {layout_.dateField, layout_.timeField});
        if (layout_.time == TimeForm::EpwFields) wanted_.insert(wanted_.end(), {layout_.yearField, layout_.dayField});
        fields_.resize(split_);
        std::sort(wanted_.begin(), wanted_.end());
        wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
    }

    // Reads the row on the given line of the file.
    void row(std::string_view line, std::int64_t lineNumber) {
        line_ = lineNumber;
        if (trim(line).empty()) return;
        const std::size_t found = pickFields(line, layout_.separator, wanted_, fields_);
        if (found < need_)
            fail("expected at least " + std::to_string(need_) + " " + separatorName() + "-separated fields, found " +
                 std::to_string(found));
        RawRecord r{value(layout_.temperature, layout_.temperatureName, layout_.temperatureMissing),
                    value(layout_.humidity, layout_.humidityName, layout_.humidityMissing),
                    layout_.hasPressure && layout_.pressure < found
                        ? value(layout_.pressure, layout_.pressureName, layout_.pressureMissing)
                        : kNone,
                    layout_.hasDewPoint && layout_.dewPoint < found ? dewPoint() : kNone,
                    {}};
        if (layout_.time != TimeForm::None) r.time = readTime();
        records_.push_back(r);
        if (progress_ && records_.size() % kProgressEvery == 0) progress_(static_cast<std::int64_t>(records_.size()));
    }

private:
    const char* separatorName() const {
        return layout_.separator == ';' ? "semicolon" : layout_.separator == '\t' ? "tab" : "comma";
    }

    // The row's time; a time that cannot be read leaves the record without
    // one, or is a fault when times are needed.
    RecordTime readTime() const {
        const std::string_view date = fields_[layout_.dateField];
        const std::string_view clock = fields_[layout_.timeField];
        std::optional<RecordTime> t;
        switch (layout_.time) {
        case TimeForm::None: return {};
        case TimeForm::EpwFields: {
            const auto y = wholeNumber(fields_[layout_.yearField]);
            const auto m = wholeNumber(date);
            const auto d = wholeNumber(fields_[layout_.dayField]);
            const auto h = wholeNumber(clock);
            if (!m || *m < 1 || *m > 12) return timeFault("the month of '" + std::string(date) + "' is not 1 to 12");
            if (!h || *h < 1 || *h > 24) return timeFault("the hour of '" + std::string(clock) + "' is not 0 to 24");
            if (!y || !d || *d < 1 || *d > 31) return timeFault("the day of '" + std::string(fields_[layout_.dayField]) + "' is not 1 to 31");
            t = RecordTime{static_cast<std::int16_t>(*y), static_cast<std::int8_t>(*m), static_cast<std::int8_t>(*d), *h * 3600, 0, false};
            break;
        }
        case TimeForm::DateAndClock: t = parseDateAndClock(date, clock); break;
        case TimeForm::Stamp: t = parseStamp(date); break;
        }
        if (t) return *t;
        if (const auto m = dateMonth(date); m && (*m < 1 || *m > 12))
            return timeFault("the month of '" + std::string(date) + "' is not 1 to 12");
        if (layout_.time == TimeForm::DateAndClock)
            return timeFault("the date and time '" + std::string(date) + " " + std::string(clock) + "' cannot be read");
        return timeFault("the time '" + std::string(date) +
                         "' is not YYYY-MM-DD HH:MM, MM/DD/YYYY HH:MM or DD.MM.YYYY HH:MM");
    }

    RecordTime timeFault(std::string what) const {
        if (needTimes_) fail(std::move(what));
        return {};
    }

    // The dew point tells only how the humidity was found: one that is
    // missing or not a number leaves it unknown (NaN).
    double dewPoint() const {
        const std::string_view field = fields_[layout_.dewPoint];
        if (layout_.dewPointMissing(field, 0.0)) return kNone;
        const std::optional<double> number = parseNumber(field, layout_.decimalComma);
        return !number || layout_.dewPointMissing(field, *number) ? kNone : *number;
    }

    double value(std::size_t index, const std::string& name, MissingTest isMissing) const {
        std::string_view field = fields_[index];
        if (isMissing(field, 0.0)) return kNone;
        std::optional<double> number = parseNumber(field, layout_.decimalComma);
        if (!number) fail(name + " '" + std::string(field) + "' is not a number");
        if (isMissing(field, *number)) return kNone;
        return *number;
    }

    [[noreturn]] void fail(std::string what) const { throw RowFault{line_, std::move(what)}; }

    const RowLayout& layout_;
    bool needTimes_;
    std::vector<RawRecord>& records_;
    const RowProgress& progress_;
    std::vector<std::string_view> fields_;
    std::size_t need_ = 0;
    std::size_t split_ = 0;
    std::vector<std::size_t> wanted_;  // the indices of the fields used, ascending
    std::int64_t line_ = 0;
};

// The data rows of a large file are read in chunks on several threads; each
// chunk holds the lines that begin in its byte range.
constexpr std::int64_t kChunkedFrom = 8 << 20;     // bytes of data rows
constexpr std::int64_t kLeastChunk = 2 << 20;
constexpr std::size_t kChunkBuffer = 256 << 10;
constexpr unsigned kMostDefaultThreads = 32;

struct Chunk {
    std::int64_t begin = 0, end = 0;  // byte range of the line starts
    std::vector<RawRecord> records;
    std::int64_t lines = 0;
    std::optional<RowFault> fault;    // the first, with the line counted within the chunk
    std::string readError;
};

// Reads the lines of one chunk through a buffer of its own.
class ChunkLines {
public:
    ChunkLines(int fd, std::int64_t begin, std::int64_t end, std::int64_t size, bool firstChunk)
        : fd_(fd), end_(end), size_(size), buffer_(kChunkBuffer), at_(begin), fileAt_(begin) {
        if (firstChunk) return;
        // The line under way at begin is the previous chunk's.
        fileAt_ = at_ = begin - 1;
        for (;;) {
            if (pos_ == len_ && !more()) return;
            const void* nl = std::memchr(buffer_.data() + pos_, '\n', len_ - pos_);
            if (nl) {
                skip(static_cast<const char*>(nl) - (buffer_.data() + pos_) + 1);
                return;
            }
            skip(static_cast<std::ptrdiff_t>(len_ - pos_));
        }
    }

    // The next line of the chunk (without its LF or CR LF); false after the last.
    // Throws RowFault for a line over 1 MiB, with the chunk's line number.
    bool next(std::string_view& line, std::int64_t lineNumber) {
        if (at_ >= end_) return false;
        for (;;) {
            const char* start = buffer_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            const std::size_t n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : len_ - pos_;
            if (n > kLongestLine) throw RowFault{lineNumber, "line longer than 1 MiB"};
            if (nl || fileAt_ >= size_) {
                if (!nl && n == 0) return false;
                line = std::string_view(start, n);
                skip(static_cast<std::ptrdiff_t>(n + (nl ? 1 : 0)));
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return true;
            }
            if (!more()) fileAt_ = size_;  // the file ended early: take what there is
        }
    }

private:
    void skip(std::ptrdiff_t n) {
        pos_ += static_cast<std::size_t>(n);
        at_ += n;
    }

    // Keeps the unread bytes and reads more after them.
    bool more() {
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
            len_ -= pos_;
            pos_ = 0;
        }
        if (len_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        const ssize_t got = ::pread(fd_, buffer_.data() + len_, buffer_.size() - len_, static_cast<off_t>(fileAt_));
        if (got < 0) throw std::runtime_error("read error");
        fileAt_ += got;
        len_ += static_cast<std::size_t>(got);
        return got > 0;
    }

    int fd_;
    std::int64_t end_, size_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, len_ = 0;
    std::int64_t at_;      // file offset of buffer_[pos_]
    std::int64_t fileAt_;  // file offset of buffer_[len_]
};

void readChunk(int fd, std::int64_t size, bool firstChunk, const RowLayout& layout, bool needTimes,
               std::atomic<std::int64_t>& rowsRead, Chunk& chunk) {
    std::int64_t reported = 0;
    const RowProgress progress = [&](std::int64_t rows) {
        rowsRead += rows - reported;
        reported = rows;
    };
    RowReader rows(layout, needTimes, chunk.records, progress);
    try {
        ChunkLines lines(fd, chunk.begin, chunk.end, size, firstChunk);
        std::string_view line;
        while (lines.next(line, chunk.lines + 1)) rows.row(line, ++chunk.lines);
    } catch (const RowFault& f) {
        chunk.fault = f;
    } catch (const std::runtime_error& e) {
        chunk.readError = e.what();
    }
    progress(static_cast<std::int64_t>(chunk.records.size()));
}

// Reads the data rows from byte dataStart (line dataLine + 1) on in chunks,
// one thread each, and joins their records in file order.
void readChunks(LineSource& source, std::int64_t dataStart, std::int64_t dataLine, std::int64_t size,
                unsigned threads, const RowLayout& layout, bool needTimes, std::vector<RawRecord>& records,
                const RowProgress& progress) {
    const int fd = ::fileno(source.file());
    const std::int64_t bytes = size - dataStart;
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int64_t>(bytes / kLeastChunk, 1, static_cast<std::int64_t>(threads)));
    std::vector<Chunk> chunks(count);
    for (std::size_t i = 0; i < count; ++i) {
        chunks[i].begin = dataStart + bytes * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
        chunks[i].end = dataStart + bytes * static_cast<std::int64_t>(i + 1) / static_cast<std::int64_t>(count);
    }
    std::atomic<std::int64_t> rowsRead{0};
    std::mutex mutex;
    std::condition_variable done;
    std::size_t running = count;
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < count; ++i) {
        workers.emplace_back([&, i] {
            readChunk(fd, size, i == 0, layout, needTimes, rowsRead, chunks[i]);
            const std::lock_guard lock(mutex);
            if (--running == 0) done.notify_one();
        });
    }
    {
        std::unique_lock lock(mutex);
        while (!done.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; }))
            if (progress) progress(rowsRead);
    }
    for (std::thread& t : workers) t.join();

    std::size_t total = 0;
    for (const Chunk& c : chunks) total += c.records.size();
    records.reserve(total);
    std::int64_t line = dataLine;
    for (Chunk& c : chunks) {
        if (!c.readError.empty()) throw InputError(source.name() + ": read error");
        if (c.fault) source.fail(line + c.fault->line, c.fault->what);
        line += c.lines;
        records.insert(records.end(), c.records.begin(), c.records.end());
        c.records = {};
    }
}

// The header and the raw records of a file.
struct ParsedFile {
    WeatherFileSummary summary;
    std::vector<RawRecord> records;
};

ParsedFile parseWeather(LineSource& source, const std::filesystem::path& path, const WeatherOptions& options,
                        const RowProgress& progress, unsigned threads) {
    ParsedFile parsed;
    WeatherFileSummary& summary = parsed.summary;
    summary.path = path;
    HeaderLines header(1);
    std::string line;
    if (!source.next(header[0])) source.fail(1, "the file is empty");
    // A UTF-8 byte order mark, as spreadsheet programs write it, is no part of the header.
    if (header[0].starts_with("\xEF\xBB\xBF")) header[0].erase(0, 3);
    const std::int64_t afterFirst = source.offset();
    std::optional<std::string> pendingRow;
    if (source.next(line)) pendingRow = line;
    const WeatherFormat& format = recogniseWeatherFormat(header[0], pendingRow.value_or(""));
    summary.format = &format;
    const auto headerLines = static_cast<std::size_t>(format.headerLines);
    if (headerLines > 1) {
        if (pendingRow) header.push_back(*pendingRow);
        pendingRow.reset();
        while (header.size() < headerLines && source.next(line)) header.push_back(line);
    }
    // A short header is read as far as it goes, so a fault in its first lines is named first.
    const std::size_t present = header.size();
    header.resize(std::max(headerLines, present));
    try {
        summary.layout = format.layout(header, options, summary);
    } catch (const HeaderFault& f) {
        if (f.line <= static_cast<std::int64_t>(present)) source.fail(f.line, f.what);
    }
    if (present < headerLines) source.fail(std::string("the file ends inside the ") + format.name + " header");
    if (options.elevation) {
        summary.elevation = *options.elevation;
        summary.elevationGiven = true;
    } else if (!summary.layout.hasPressure && options.askElevation) {
        if (const auto metres = options.askElevation()) {
            summary.elevation = *metres;
            summary.elevationGiven = true;
        }
    }

    // The data rows begin after the header: at line 2 when it is one line, else at the line after the last read.
    const std::int64_t dataStart = pendingRow ? afterFirst : source.offset();
    const std::int64_t dataLine = pendingRow ? 1 : source.lineNumber();
    struct stat info {};
    if (threads > 1 && ::fstat(::fileno(source.file()), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size - dataStart >= kChunkedFrom) {
        readChunks(source, dataStart, dataLine, info.st_size, threads, summary.layout, options.needTimes,
                   parsed.records, progress);
        return parsed;
    }
    RowReader rows(summary.layout, options.needTimes, parsed.records, progress);
    try {
        if (pendingRow) rows.row(*pendingRow, 2);
        while (source.next(line)) rows.row(line, source.lineNumber());
    } catch (const RowFault& f) {
        source.fail(f.line, f.what);
    }
    return parsed;
}

std::vector<double> column(const std::vector<RawRecord>& records, double RawRecord::*field) {
    std::vector<double> values;
    values.reserve(records.size());
    for (const RawRecord& r : records) values.push_back(r.*field);
    return values;
}

// Settles the units the header left open: the options first, then the values.
void settleUnits(RowLayout& layout, const std::vector<RawRecord>& records, const WeatherOptions& options) {
    if (options.temperatureUnit) {
        layout.temperatureUnit = *options.temperatureUnit;
        layout.temperatureFound = UnitFound::Option;
    } else if (layout.temperatureUnit == TemperatureUnit::Unknown) {
        const TemperatureUnit found = temperatureUnitOfValues(
            column(records, &RawRecord::temperature), column(records, &RawRecord::humidity),
            layout.hasDewPoint ? column(records, &RawRecord::dewPoint) : std::vector<double>{});
        layout.temperatureUnit = found == TemperatureUnit::Unknown ? TemperatureUnit::Celsius : found;
        layout.temperatureFound = found == TemperatureUnit::Unknown ? UnitFound::Default : UnitFound::Plausibility;
    }
    if (options.humidityUnit) {
        layout.humidityUnit = *options.humidityUnit;
        layout.humidityFound = UnitFound::Option;
    } else if (layout.humidityUnit == HumidityUnit::Unknown) {
        const HumidityUnit found = humidityUnitOfValues(column(records, &RawRecord::humidity));
        layout.humidityUnit = found == HumidityUnit::Unknown ? HumidityUnit::Percent : found;
        layout.humidityFound = found == HumidityUnit::Unknown ? UnitFound::Default : UnitFound::Plausibility;
    }
    if (layout.hasPressure && layout.pressureScale == 0) {
        if (const auto found = pressureScaleOfValues(column(records, &RawRecord::pressure))) {
            layout.pressureScale = found->first;
            layout.pressureUnit = found->second;
        } else {
            // No magnitude of station pressure: the column is not used.
            layout.hasPressure = false;
            layout.unusedPressureName = layout.pressureName;
        }
    }
}

// The raw records of a file with their units and times settled: each one
// becomes a valid observation or is skipped and counted.
class Observations {
public:
    Observations(ParsedFile& parsed, const WeatherOptions& options) : parsed_(parsed) {
        WeatherFileSummary& summary = parsed.summary;
        settleUnits(summary.layout, parsed.records, options);
        const RecordTimes times(parsed.records.empty() ? nullptr : &parsed.records[0].time, parsed.records.size(),
                                sizeof(RawRecord));
        summary.timing = timeRecords(times, {summary.format->headerLines > 1, options.utcOffset});
        if (summary.timing.offsetStamps && !options.utcOffset && options.askUtcOffset)
            if (const auto offset = options.askUtcOffset())
                summary.timing = timeRecords(times, {summary.format->headerLines > 1, offset});
        if (options.needTimes && !summary.timing.localTime)
            throw InputError(summary.path.string() +
                             ": the times carry UTC offsets; give --utc-offset H for the local standard time that "
                             "--months and --hours mean");
        fallbackPressure_ = standardPressure(summary.elevation);
        humidityScale_ = summary.layout.humidityUnit == HumidityUnit::Fraction ? 100.0 : 1.0;
        summary.rows = static_cast<std::int64_t>(parsed.records.size());
        summary.typicalYear = summary.timing.typicalYear;
    }

    // Counts record i into the summary's figures; its observation when it is valid.
    std::optional<HourlyObservation> tally(std::size_t i, WeatherFileSummary& counts) const {
        Skip why = Skip::None;
        const HourlyObservation hour = at(i, why);
        if (why == Skip::Missing) ++counts.missing;
        if (why == Skip::Impossible) ++counts.impossible;
        if (why != Skip::None) return std::nullopt;
        ++counts.valid;
        if (hasPressure(i)) {
            counts.pressureSum += hour.pressure;
            ++counts.pressureCount;
        } else {
            ++counts.pressureFromElevation;
        }
        counts.validSeconds += hour.seconds;
        if (hour.month >= 1) counts.monthSeconds[static_cast<std::size_t>(hour.month - 1)] += hour.seconds;
        return hour;
    }

    // Adds the figures of a part counted apart.
    static void addCounts(WeatherFileSummary& into, const WeatherFileSummary& part) {
        into.missing += part.missing;
        into.impossible += part.impossible;
        into.valid += part.valid;
        into.pressureSum += part.pressureSum;
        into.pressureCount += part.pressureCount;
        into.pressureFromElevation += part.pressureFromElevation;
        into.validSeconds += part.validSeconds;
        for (std::size_t m = 0; m < 12; ++m) into.monthSeconds[m] += part.monthSeconds[m];
    }

    std::size_t size() const { return parsed_.records.size(); }

private:
    enum class Skip { None, Missing, Impossible };

    bool hasPressure(std::size_t i) const {
        const RowLayout& layout = parsed_.summary.layout;
        const double p = parsed_.records[i].pressure * layout.pressureScale;
        return layout.hasPressure && !std::isnan(p) && p >= kLowestPressure && p <= kHighestPressure;
    }

    HourlyObservation at(std::size_t i, Skip& why) const {
        const RawRecord& r = parsed_.records[i];
        const RowLayout& layout = parsed_.summary.layout;
        const Timing& timing = parsed_.summary.timing;
        if (std::isnan(r.temperature) || std::isnan(r.humidity)) {
            why = Skip::Missing;
            return {0, 0, 0};
        }
        const double t = toCelsius(r.temperature, layout.temperatureUnit);
        const double rh = r.humidity * humidityScale_;
        if (t < kLowestTemperature || t > kHighestTemperature || rh < 0.0 || rh > 100.0) {
            why = Skip::Impossible;
            return {0, 0, 0};
        }
        const double p = hasPressure(i) ? r.pressure * layout.pressureScale : fallbackPressure_;
        const LocalClock clock = localClock(r.time, timing);
        // The dew point tells only how the humidity was found: an impossible one is unknown.
        const double dewPoint = std::isnan(r.dewPoint) ? kNone : toCelsius(r.dewPoint, layout.temperatureUnit);
        const bool dewPointOk = dewPoint >= kLowestTemperature && dewPoint <= kHighestTemperature;
        return {t,
                rh,
                p,
                clock.month,
                clock.hour,
                timing.seconds[i],
                dewPointOk ? dewPoint : kNone};
    }

    ParsedFile& parsed_;
    double fallbackPressure_ = 0;
    double humidityScale_ = 1;
};

unsigned threadCount(unsigned threads) {
    // One per core: on 15 cores a 143 MB file takes a quarter less time than on 8.
    // Each thread adds about 0.8 MiB of counts and buffers, so large machines stop at 32.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostDefaultThreads);
#ifdef TEMBRIX_NO_THREADS
    threads = 1;  // a build without threads (the browser page) reads on its one thread
#endif
    return threads;
}

// The observations binned and counted on up to `threads` threads, each a
// slice into bins and counts of its own, added up in order.
void binObservations(const Observations& hours, WeatherFileSummary& summary, StationBins& bins, const HourKeep& keep,
                     unsigned threads) {
    constexpr std::size_t kLeastSlice = 1 << 16;
    const std::size_t count = std::clamp<std::size_t>(hours.size() / kLeastSlice, 1, threads);
    const auto binSlice = [&](std::size_t i, StationBins& into, WeatherFileSummary& counts) {
        const std::size_t from = hours.size() * i / count, to = hours.size() * (i + 1) / count;
        for (std::size_t k = from; k < to; ++k)
            if (const auto hour = hours.tally(k, counts); hour && (!keep || keep(*hour))) into.add(*hour);
    };
    if (count == 1) {
        binSlice(0, bins, summary);
        return;
    }
    std::vector<StationBins> parts;
    for (std::size_t i = 0; i < count; ++i) parts.push_back(bins.emptyPart());
    std::vector<WeatherFileSummary> counts(count);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([&, i] { binSlice(i, parts[i], counts[i]); });
    for (std::thread& t : workers) t.join();
    for (std::size_t i = 0; i < count; ++i) {
        bins.add(parts[i]);
        Observations::addCounts(summary, counts[i]);
    }
}

// What the summary keeps of the timing: not the per-record steps.
void dropRecordTimes(WeatherFileSummary& summary) { summary.timing.seconds = {}; }

}  // namespace

WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress) {
    LineSource source(path);
    ParsedFile parsed = parseWeather(source, path, options, progress, 1);
    const Observations hours(parsed, options);
    for (std::size_t i = 0; i < hours.size(); ++i)
        if (const auto hour = hours.tally(i, parsed.summary)) sink(*hour);
    dropRecordTimes(parsed.summary);
    return parsed.summary;
}

WeatherFileSummary binWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                  StationBins& bins, const HourKeep& keep, const RowProgress& progress,
                                  unsigned threads) {
    threads = threadCount(threads);
    LineSource source(path);
    ParsedFile parsed = parseWeather(source, path, options, progress, threads);
    binObservations(Observations(parsed, options), parsed.summary, bins, keep, threads);
    dropRecordTimes(parsed.summary);
    return parsed.summary;
}

namespace {

// The records parsed binned as binWeatherReadings bins them.
WeatherFileSummary binParsed(ParsedFile& parsed, const WeatherOptions& options, StationBins& bins,
                             const HourKeep& keep, bool asRecorded, unsigned threads) {
    const Observations hours(parsed, options);
    WeatherFileSummary& summary = parsed.summary;
    StationBins recorded;
    binObservations(hours, summary, recorded, keep, threads);
    summary.resolution = recorded.survey().judge(summary.typicalYear);
    summary.resolution.spread = !asRecorded && summary.resolution.anyCoarse();
    if (!summary.resolution.spread) {
        bins.add(recorded);
    } else {
        StationBins spread(summary.resolution);
        WeatherFileSummary again;  // the same counts a second time
        binObservations(hours, again, spread, keep, threads);
        bins.add(spread);
    }
    dropRecordTimes(summary);
    return summary;
}

constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;

}  // namespace

WeatherFileSummary binWeatherReadings(const std::filesystem::path& path, const WeatherOptions& options,
                                      StationBins& bins, const HourKeep& keep, bool asRecorded,
                                      const RowProgress& progress, unsigned threads) {
    threads = threadCount(threads);
    LineSource source(path);
    ParsedFile parsed = parseWeather(source, path, options, progress, threads);
    return binParsed(parsed, options, bins, keep, asRecorded, threads);
}

WeatherFileSummary binWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                        StationBins& bins, const HourKeep& keep, bool asRecorded,
                                        const RowProgress& progress, const ByteTap& tap, std::uint64_t& digest) {
    digest = kFnvBasis;
    LineSource source(fd, path, [&](const char* bytes, std::size_t n) {
        std::uint64_t h = digest;
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
        digest = h;
        if (tap) tap(bytes, n);
    });
    ParsedFile parsed = parseWeather(source, path, options, progress, 1);
    return binParsed(parsed, options, bins, keep, asRecorded, 1);
}

}  // namespace tembrix
