#include "data/weather_input.h"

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

#include "data/weather_fields.h"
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

enum class Value { Ok, Missing };

// A fault of one data row: its line and what is wrong.
struct RowFault {
    std::int64_t line;
    std::string what;
};

class RowReader {
public:
    RowReader(WeatherFileSummary& summary, const RowLayout& layout, double fallbackPressure,
              const std::function<void(const HourlyObservation&)>& sink, const RowProgress& progress)
        : summary_(summary), layout_(layout), fallbackPressure_(fallbackPressure), sink_(sink), progress_(progress) {
        need_ = std::max(layout_.temperature, layout_.humidity) + 1;
        if (layout_.time != TimeForm::None) need_ = std::max({need_, layout_.dateField + 1, layout_.timeField + 1});
        // No field after the last one used is split off.
        split_ = std::max({need_, layout_.hasPressure ? layout_.pressure + 1 : 0,
                           layout_.hasDewPoint ? layout_.dewPoint + 1 : 0});
    }

    // Reads the row on the given line of the file; throws RowFault.
    void row(std::string_view line, std::int64_t lineNumber) {
        line_ = lineNumber;
        if (trim(line).empty()) return;
        splitFields(line, layout_.separator, fields_, split_);
        if (fields_.size() < need_)
            fail("expected at least " + std::to_string(need_) + " comma-separated fields, found " +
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
        if (layout_.hasDewPoint && layout_.dewPoint < fields_.size()) hour.dewPoint = dewPoint();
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
        const bool monthOk = month && *month >= 1 && *month <= 12;
        if (!layout_.strictTimes && (!monthOk || !clock)) return;
        if (!monthOk) fail("the month of '" + std::string(date) + "' is not 1 to 12");
        if (!clock) fail("the hour of '" + std::string(time) + "' is not 0 to 24");
        hour.month = *month;
        hour.hour = *clock;
    }

    // The dew point tells only how the humidity was found: one that is
    // missing, not a number or impossible leaves it unknown (NaN).
    double dewPoint() const {
        const std::string_view field = fields_[layout_.dewPoint];
        const std::optional<double> number =
            layout_.dewPointMissing(field, 0.0) ? std::nullopt : parseNumber(field, layout_.decimalComma);
        if (!number || layout_.dewPointMissing(field, *number) || *number < kLowestTemperature ||
            *number > kHighestTemperature)
            return std::numeric_limits<double>::quiet_NaN();
        return *number;
    }

    Value value(std::size_t index, const std::string& name, MissingTest isMissing, double& out) {
        std::string_view field = fields_[index];
        if (isMissing(field, 0.0)) return Value::Missing;
        std::optional<double> number = parseNumber(field, layout_.decimalComma);
        if (!number) fail(name + " '" + std::string(field) + "' is not a number");
        if (isMissing(field, *number)) return Value::Missing;
        out = *number;
        return Value::Ok;
    }

    [[noreturn]] void fail(std::string what) const { throw RowFault{line_, std::move(what)}; }

    WeatherFileSummary& summary_;
    const RowLayout& layout_;
    double fallbackPressure_;
    const std::function<void(const HourlyObservation&)>& sink_;
    const RowProgress& progress_;
    std::vector<std::string_view> fields_;
    std::size_t need_ = 0;
    std::size_t split_ = 0;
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
    WeatherFileSummary summary;       // its counts
    std::optional<StationBins> bins;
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

void readChunk(int fd, std::int64_t size, bool firstChunk, const RowLayout& layout, double fallbackPressure,
               const HourKeep& keep, const ReadingResolution& resolution, std::atomic<std::int64_t>& rowsRead,
               Chunk& chunk) {
    chunk.bins.emplace(resolution);
    StationBins& bins = *chunk.bins;
    const std::function<void(const HourlyObservation&)> sink = [&](const HourlyObservation& hour) {
        if (!keep || keep(hour)) bins.add(hour);
    };
    std::int64_t reported = 0;
    const RowProgress progress = [&](std::int64_t rows) {
        rowsRead += rows - reported;
        reported = rows;
    };
    RowReader rows(chunk.summary, layout, fallbackPressure, sink, progress);
    try {
        ChunkLines lines(fd, chunk.begin, chunk.end, size, firstChunk);
        std::string_view line;
        while (lines.next(line, chunk.lines + 1)) rows.row(line, ++chunk.lines);
    } catch (const RowFault& f) {
        chunk.fault = f;
    } catch (const std::runtime_error& e) {
        chunk.readError = e.what();
    }
    progress(chunk.summary.rows);
}

// Reads the data rows from byte dataStart (line dataLine + 1) on in chunks,
// one thread each, and adds their counts up in file order.
void readChunks(LineSource& source, std::int64_t dataStart, std::int64_t dataLine, std::int64_t size,
                unsigned threads, const RowLayout& layout, double fallbackPressure, WeatherFileSummary& summary,
                StationBins& bins, const HourKeep& keep, const RowProgress& progress) {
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
            readChunk(fd, size, i == 0, layout, fallbackPressure, keep, bins.resolution(), rowsRead, chunks[i]);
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

    std::int64_t line = dataLine;
    for (Chunk& c : chunks) {
        if (!c.readError.empty()) throw InputError(source.name() + ": read error");
        if (c.fault) source.fail(line + c.fault->line, c.fault->what);
        line += c.lines;
        summary.rows += c.summary.rows;
        summary.valid += c.summary.valid;
        summary.missing += c.summary.missing;
        summary.impossible += c.summary.impossible;
        summary.pressureFromElevation += c.summary.pressureFromElevation;
        bins.add(*c.bins);
    }
}

}  // namespace

namespace {

// Where the counts of a file go when its rows may be read on several threads.
struct BinTarget {
    StationBins& bins;
    const HourKeep& keep;
    unsigned threads;
};

WeatherFileSummary readWeather(LineSource& source, const std::filesystem::path& path, const WeatherOptions& options,
                               const std::function<void(const HourlyObservation&)>& sink,
                               const RowProgress& progress, const BinTarget* target) {
    WeatherFileSummary summary;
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
    RowLayout layout;
    try {
        layout = format.layout(header, options, summary);
    } catch (const HeaderFault& f) {
        if (f.line <= static_cast<std::int64_t>(present)) source.fail(f.line, f.what);
    }
    if (present < headerLines) source.fail(std::string("the file ends inside the ") + format.name + " header");
    if (options.elevation) summary.elevation = *options.elevation;
    summary.typicalYear = layout.time == TimeForm::EpwFields || layout.time == TimeForm::Tmy3Fields;
    // A typical year's months are each a source of their own for the readings' resolution.
    if (!options.needTimes) {
        layout.strictTimes = false;
        if (!options.typicalYearMonths || !summary.typicalYear) layout.time = TimeForm::None;
    }

    const double fallbackPressure = standardPressure(summary.elevation);
    // The data rows begin after the header: at line 2 when it is one line, else at the line after the last read.
    const std::int64_t dataStart = pendingRow ? afterFirst : source.offset();
    const std::int64_t dataLine = pendingRow ? 1 : source.lineNumber();
    struct stat info {};
    if (target && target->threads > 1 && ::fstat(::fileno(source.file()), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size - dataStart >= kChunkedFrom) {
        readChunks(source, dataStart, dataLine, info.st_size, target->threads, layout, fallbackPressure, summary,
                   target->bins, target->keep, progress);
        return summary;
    }
    RowReader rows(summary, layout, fallbackPressure, sink, progress);
    try {
        if (pendingRow) rows.row(*pendingRow, 2);
        while (source.next(line)) rows.row(line, source.lineNumber());
    } catch (const RowFault& f) {
        source.fail(f.line, f.what);
    }
    return summary;
}

}  // namespace

WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress) {
    LineSource source(path);
    return readWeather(source, path, options, sink, progress, nullptr);
}

WeatherFileSummary readWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                         const std::function<void(const HourlyObservation&)>& sink,
                                         const RowProgress& progress, const ByteTap& tap) {
    LineSource source(fd, path, tap);
    return readWeather(source, path, options, sink, progress, nullptr);
}

WeatherFileSummary binWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                  StationBins& bins, const HourKeep& keep, const RowProgress& progress,
                                  unsigned threads) {
    // One per core: on 15 cores a 143 MB file takes a quarter less time than on 8.
    // Each thread adds about 0.8 MiB of counts and buffers, so large machines stop at 32.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostDefaultThreads);
#ifdef TEMBRIX_NO_THREADS
    threads = 1;  // a build without threads (the browser page) reads on its one thread
#endif
    const BinTarget target{bins, keep, threads};
    LineSource source(path);
    return readWeather(
        source, path, options,
        [&](const HourlyObservation& hour) {
            if (!keep || keep(hour)) bins.add(hour);
        },
        progress, &target);
}

WeatherFileSummary binWeatherReadings(const std::filesystem::path& path, const WeatherOptions& options,
                                      StationBins& bins, const HourKeep& keep, bool asRecorded,
                                      const RowProgress& progress, unsigned threads) {
    WeatherOptions withMonths = options;
    withMonths.typicalYearMonths = true;
    StationBins recorded;
    WeatherFileSummary summary = binWeatherFile(path, withMonths, recorded, keep, progress, threads);
    summary.resolution = recorded.survey().judge(summary.typicalYear);
    summary.resolution.spread = !asRecorded && summary.resolution.anyCoarse();
    if (!summary.resolution.spread) {
        bins.add(recorded);
        return summary;
    }
    // A FIFO or a pipe gives its bytes once: a second open would wait for a writer that never comes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw InputError(path.string() +
                         ": its coarse readings are spread by reading it twice, which a pipe cannot be read; "
                         "give --as-recorded or a regular file");
    StationBins spread(summary.resolution);
    binWeatherFile(path, withMonths, spread, keep, {}, threads);
    bins.add(spread);
    return summary;
}

namespace {

constexpr std::uint64_t kFnvBasis = 0xCBF29CE484222325ull;

std::uint64_t fnv1a(std::uint64_t h, const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
    return h;
}

}  // namespace

WeatherFileSummary binWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                        StationBins& bins, bool asRecorded, const RowProgress& progress,
                                        const ByteTap& tap, std::uint64_t& digest) {
    // A second descriptor of the same open file, for a second reading: a
    // file renamed over the path meanwhile cannot reach it.
    const int again = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (again < 0) {
        const int err = errno;
        ::close(fd);
        throw InputError(path.string() + ": cannot be read: " + std::strerror(err));
    }
    WeatherOptions withMonths = options;
    withMonths.typicalYearMonths = true;
    StationBins recorded;
    digest = kFnvBasis;
    WeatherFileSummary summary;
    try {
        summary = readWeatherDescriptor(
            fd, path, withMonths, [&](const HourlyObservation& hour) { recorded.add(hour); }, progress,
            [&](const char* bytes, std::size_t n) {
                digest = fnv1a(digest, bytes, n);
                if (tap) tap(bytes, n);
            });
    } catch (...) {
        ::close(again);
        throw;
    }
    summary.resolution = recorded.survey().judge(summary.typicalYear);
    summary.resolution.spread = !asRecorded && summary.resolution.anyCoarse();
    if (!summary.resolution.spread) {
        ::close(again);
        bins.add(recorded);
        return summary;
    }
    // The two descriptors share one offset, which the first reading left at the end.
    ::lseek(again, 0, SEEK_SET);
    StationBins spread(summary.resolution);
    std::uint64_t second = kFnvBasis;
    readWeatherDescriptor(
        again, path, withMonths, [&](const HourlyObservation& hour) { spread.add(hour); }, {},
        [&](const char* bytes, std::size_t n) { second = fnv1a(second, bytes, n); });
    if (second != digest) throw InputError(path.string() + ": the file changed while it was read");
    bins.add(spread);
    return summary;
}

}  // namespace tembrix
