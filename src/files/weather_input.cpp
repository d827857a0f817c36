#include "files/weather_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "files/block_digest.h"
#include "files/record_parser.h"
#include "models/psychrometrics.h"

namespace tembrix {

namespace {

constexpr std::size_t kReadBuffer = 1 << 16;
constexpr std::size_t kLongestLine = 1 << 20;
constexpr std::int64_t kProgressEvery = 4096;

// The bytes of a file as its reader takes them: each once, in file order.
using ByteTap = std::function<void(const char* bytes, std::size_t size)>;

// Weather outside these limits has never been measured: such a value is a fault.
constexpr double kLowestTemperature = -90.0;
constexpr double kHighestTemperature = 70.0;
constexpr double kLowestPressure = 30000.0;  // Pa, above the highest stations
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
    // Every byte read from now on is appended to kept (none when null).
    void keepBytes(std::string* kept) { kept_ = kept; }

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
        if (kept_) kept_->append(buffer_.data(), len_);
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
    std::string* kept_ = nullptr;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Settles the units the header left open: the options first, then the
// values, which are needed only then (valuesNeeded).
bool valuesNeeded(const RowLayout& layout, const WeatherOptions& options) {
    return (!options.temperatureUnit && layout.temperatureUnit == TemperatureUnit::Unknown) ||
           (!options.humidityUnit && layout.humidityUnit == HumidityUnit::Unknown) ||
           (layout.hasPressure && layout.pressureScale == 0);
}

std::vector<double> column(const std::vector<RawRecord>& records, double RawRecord::*field) {
    std::vector<double> values;
    values.reserve(records.size());
    for (const RawRecord& r : records) values.push_back(r.*field);
    return values;
}

void settleUnits(RowLayout& layout, const std::vector<RawRecord>& records, const WeatherOptions& options) {
    if (options.temperatureUnit) {
        layout.temperatureUnit = *options.temperatureUnit;
        layout.temperatureFound = UnitFound::Option;
    } else if (layout.temperatureUnit == TemperatureUnit::Unknown) {
        const TemperatureUnit found =
            temperatureUnitOfValues(column(records, &RawRecord::temperature), column(records, &RawRecord::humidity),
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

// Settles the times of a file's `records` records, which timeThem(options)
// times, asking for the UTC offset where the stamps carry offsets.
template <class TimeThem>
void settleTimes(WeatherFileSummary& summary, const WeatherOptions& options, std::int64_t records,
                 const TimeThem& timeThem) {
    summary.timing = timeThem(TimingOptions{summary.format->headerLines > 1, options.utcOffset});
    if (summary.timing.offsetStamps && !options.utcOffset && options.askUtcOffset)
        if (const auto offset = options.askUtcOffset())
            summary.timing = timeThem(TimingOptions{summary.format->headerLines > 1, offset});
    if (options.needTimes && !summary.timing.localTime)
        throw InputError(summary.path.string() +
                         ": the times carry UTC offsets; give --utc-offset H for the local standard time that "
                         "--months and --hours mean");
    summary.rows = records;
    summary.typicalYear = summary.timing.typicalYear;
}

// How a file's raw records become observations once their units are
// settled: each one becomes a valid observation or is skipped and counted.
class Observations {
public:
    // Settles the units: from values, the records of the file when the
    // header left units open, else none.
    Observations(WeatherFileSummary& summary, const WeatherOptions& options, const std::vector<RawRecord>& values)
        : summary_(summary) {
        settleUnits(summary.layout, values, options);
        fallbackPressure_ = standardPressure(summary.elevation);
        humidityScale_ = summary.layout.humidityUnit == HumidityUnit::Fraction ? 100.0 : 1.0;
    }

    // Counts record r into the summary's figures; its observation when it
    // is valid. With clock, the record's local month and hour, and the
    // seconds it stands for.
    std::optional<HourlyObservation> tally(const RawRecord& r, LocalClock clock, std::int64_t seconds,
                                           WeatherFileSummary& counts) const {
        Skip why = Skip::None;
        const HourlyObservation hour = at(r, clock, seconds, why);
        if (why == Skip::Missing) ++counts.missing;
        if (why == Skip::Impossible) ++counts.impossible;
        if (why != Skip::None) return std::nullopt;
        ++counts.valid;
        if (hasPressure(r)) {
            counts.pressureSum += hour.pressure;
            ++counts.pressureCount;
        } else {
            ++counts.pressureFromElevation;
        }
        counts.validSeconds += hour.seconds;
        if (hour.month >= 1) counts.monthSeconds[static_cast<std::size_t>(hour.month - 1)] += hour.seconds;
        return hour;
    }

    // The local month and hour of a record read with its time.
    LocalClock clockOf(const RawRecord& r) const { return localClock(r.time, summary_.timing); }
    // The time the file's record i stands for, of a file timed as a whole.
    std::int64_t weight(std::size_t i) const { return summary_.timing.seconds[i]; }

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

private:
    enum class Skip { None, Missing, Impossible };

    bool hasPressure(const RawRecord& r) const {
        const RowLayout& layout = summary_.layout;
        const double p = r.pressure * layout.pressureScale;
        return layout.hasPressure && !std::isnan(p) && p >= kLowestPressure && p <= kHighestPressure;
    }

    HourlyObservation at(const RawRecord& r, LocalClock clock, std::int64_t seconds, Skip& why) const {
        const RowLayout& layout = summary_.layout;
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
        const double p = hasPressure(r) ? r.pressure * layout.pressureScale : fallbackPressure_;
        // The dew point tells only how the humidity was found: an impossible one is unknown.
        const double dewPoint = std::isnan(r.dewPoint) ? kNone : toCelsius(r.dewPoint, layout.temperatureUnit);
        const bool dewPointOk = dewPoint >= kLowestTemperature && dewPoint <= kHighestTemperature;
        return {t, rh, p, clock.month, clock.hour, seconds, dewPointOk ? dewPoint : kNone};
    }

    const WeatherFileSummary& summary_;
    double fallbackPressure_ = 0;
    double humidityScale_ = 1;
};

// Where the data rows begin, after the header.
struct DataStart {
    std::int64_t offset = 0;                // of the first byte
    std::int64_t line = 0;                  // lines before them
    std::optional<std::string> pendingRow;  // line 2, read already when the header is one line
};

// Reads the header: the file's format, layout and elevation.
DataStart readHeader(LineSource& source, const WeatherOptions& options, WeatherFileSummary& summary) {
    HeaderLines header(1);
    std::string line;
    if (!source.next(header[0])) source.fail(1, "the file is empty");
    // A UTF-8 byte order mark, as spreadsheet programs write it, is no part of the header.
    if (header[0].starts_with("\xEF\xBB\xBF")) header[0].erase(0, 3);
    const std::int64_t afterFirst = source.offset();
    DataStart start;
    if (source.next(line)) start.pendingRow = line;
    const WeatherFormat& format = recogniseWeatherFormat(header[0], start.pendingRow.value_or(""));
    summary.format = &format;
    const auto headerLines = static_cast<std::size_t>(format.headerLines);
    if (headerLines > 1) {
        if (start.pendingRow) header.push_back(*start.pendingRow);
        start.pendingRow.reset();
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
    // The data rows begin at line 2 when the header is one line, else at the line after the last read.
    start.offset = start.pendingRow ? afterFirst : source.offset();
    start.line = start.pendingRow ? 1 : source.lineNumber();
    return start;
}

// The raw records of the rest of the file, read line by line.
std::vector<RawRecord> readRows(LineSource& source, DataStart& start, const RowLayout& layout, bool needTimes,
                                const RowProgress& progress) {
    std::vector<RawRecord> records;
    RecordParser rows(layout, needTimes);
    const auto take = [&](std::string_view line, std::int64_t number) {
        RawRecord r;
        if (!rows.row(line, number, r)) return;
        records.push_back(r);
        if (progress && records.size() % kProgressEvery == 0) progress(static_cast<std::int64_t>(records.size()));
    };
    try {
        if (start.pendingRow) take(*start.pendingRow, 2);
        std::string line;
        while (source.next(line)) take(line, source.lineNumber());
    } catch (const RowFault& f) {
        source.fail(f.line, f.what);
    }
    return records;
}

constexpr unsigned kMostDefaultThreads = 32;

unsigned threadCount(unsigned threads) {
    // One per core: on 15 cores a 143 MB file takes a quarter less time than on 8.
    // Each thread adds about 0.8 MiB of counts and buffers, so large machines stop at 32.
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostDefaultThreads);
#ifdef TEMBRIX_NO_THREADS
    threads = 1;  // a build without threads (the browser page) reads on its one thread
#endif
    return threads;
}

// An empty part of bins or of a survey of readings, filled apart on a
// thread and then added to the whole.
StationBins partOf(const StationBins& whole) { return whole.emptyPart(); }
ResolutionSurvey partOf(const ResolutionSurvey&) { return {}; }

// The records held in memory added to bins (StationBins, or a
// ResolutionSurvey alone) and counted on up to `threads` threads, each a
// slice into a part and counts of its own, added up in order.
template <class Bins>
void binRecords(const std::vector<RawRecord>& records, const Observations& hours, WeatherFileSummary& summary,
                Bins& bins, const HourKeep& keep, unsigned threads) {
    constexpr std::size_t kLeastSlice = 1 << 16;
    const std::size_t count = std::clamp<std::size_t>(records.size() / kLeastSlice, 1, threads);
    const auto binSlice = [&](std::size_t i, Bins& into, WeatherFileSummary& counts) {
        const std::size_t from = records.size() * i / count, to = records.size() * (i + 1) / count;
        for (std::size_t k = from; k < to; ++k)
            if (const auto hour = hours.tally(records[k], hours.clockOf(records[k]), hours.weight(k), counts);
                hour && (!keep || keep(*hour)))
                into.add(*hour);
    };
    if (count == 1) {
        binSlice(0, bins, summary);
        return;
    }
    std::vector<Bins> parts;
    for (std::size_t i = 0; i < count; ++i) parts.push_back(partOf(bins));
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

// Records binned as binWeatherReadings bins them, by pass(bins, counts)
// over all of them. As recorded, the survey of their readings comes with
// the binning; else a survey without wet bulbs comes first (`surveyed`,
// when an earlier pass made it, or a pass of its own), so that the records
// are binned once: spread when it finds coarse months.
template <class Pass>
WeatherFileSummary binInTurn(WeatherFileSummary& summary, bool asRecorded, const Pass& pass, StationBins& bins,
                             const ResolutionSurvey* surveyed = nullptr) {
    if (asRecorded) {
        StationBins recorded;
        pass(recorded, summary);
        summary.resolution = recorded.survey().judge(summary.typicalYear);
        summary.resolution.spread = false;
        bins.add(recorded);
    } else {
        ResolutionSurvey survey;
        if (surveyed) {
            survey = *surveyed;
        } else {
            WeatherFileSummary again;  // the counts come with the binning
            pass(survey, again);
        }
        summary.resolution = survey.judge(summary.typicalYear);
        summary.resolution.spread = summary.resolution.anyCoarse();
        StationBins binned = summary.resolution.spread ? StationBins(summary.resolution) : StationBins();
        pass(binned, summary);
        bins.add(binned);
    }
    dropRecordTimes(summary);
    return summary;
}

// Bins a file whose records are held in memory: one read after the header.
WeatherFileSummary binHeld(LineSource& source, DataStart& start, WeatherFileSummary& summary,
                           const WeatherOptions& options, StationBins& bins, const HourKeep& keep, bool asRecorded,
                           const RowProgress& progress, unsigned threads) {
    const std::vector<RawRecord> records = readRows(source, start, summary.layout, options.needTimes, progress);
    const RecordTimes times(records.empty() ? nullptr : &records[0].time, records.size(), sizeof(RawRecord));
    const Observations hours(summary, options, records);
    settleTimes(summary, options, static_cast<std::int64_t>(records.size()),
                [&](const TimingOptions& o) { return timeRecords(times, o); });
    return binInTurn(
        summary, asRecorded,
        [&](auto& into, WeatherFileSummary& counts) { binRecords(records, hours, counts, into, keep, threads); }, bins);
}

// The data rows of a large regular file are read in chunks, each holding the
// lines that begin in its byte range, on a thread each: once for what
// settling the units and times needs (facts of each chunk's times; the
// values only when the header leaves units open), then again to weigh and
// bin them, so memory does not grow with the file.
constexpr std::int64_t kChunkedFrom = 8 << 20;  // bytes of data rows
constexpr std::int64_t kLeastChunk = 2 << 20;
// A chunk's read buffer, one a thread: 64 KiB cost one thread 4 % more CPU in
// reads, 256 KiB a further 128 KiB of memory a thread.
constexpr std::size_t kChunkBuffer = 128 << 10;

// A line longer than the limit, or a read that failed, in a chunk.
struct ChunkReadError {
    std::string what;
};

// Reads the lines of one chunk through a buffer of its own. The bytes of
// the chunk's range it reads (the last chunk: all to the end) are counted
// and, when a digest is kept, digested.
class ChunkLines {
public:
    ChunkLines(int fd, std::int64_t begin, std::int64_t end, bool last, std::int64_t size, bool firstChunk,
               BlockDigest* digest)
        : fd_(fd),
          end_(end),
          size_(size),
          countTo_(last ? INT64_MAX : end),
          digest_(digest),
          buffer_(kChunkBuffer),
          at_(begin),
          fileAt_(begin),
          countFrom_(begin) {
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

    // What the next line of the chunk held.
    enum class Row { End, Blank, Record };

    // Reads the row of the next line of the chunk into r, straight from the
    // buffer when it is plain. Throws RowFault for a line over 1 MiB, with
    // the chunk's line number, and for a faulty row.
    Row next(RecordParser& parser, std::int64_t lineNumber, RawRecord& r) {
        if (at_ >= end_) return Row::End;
        for (;;) {
            const char* start = buffer_.data() + pos_;
            const char* stop = buffer_.data() + len_;
            const bool atEnd = fileAt_ >= size_;
            const char* plainEnd = parser.plainRow(start, stop, atEnd, r);
            const char* nl = plainEnd ? (plainEnd < stop ? plainEnd : nullptr)
                                      : static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
            const std::size_t n = nl ? static_cast<std::size_t>(nl - start) : len_ - pos_;
            if (n > kLongestLine) throw RowFault{lineNumber, "line longer than 1 MiB"};
            if (nl || atEnd) {
                if (!nl && n == 0) return Row::End;
                skip(static_cast<std::ptrdiff_t>(n + (nl ? 1 : 0)));
                if (plainEnd) return Row::Record;
                std::string_view line(start, n);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return parser.splitRow(line, lineNumber, r) ? Row::Record : Row::Blank;
            }
            if (!more()) fileAt_ = size_;  // the file ended early: take what there is
        }
    }

    // Bytes of the chunk's range read so far.
    std::int64_t counted() const { return counted_; }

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
        if (got < 0) throw ChunkReadError{std::strerror(errno)};
        const std::int64_t from = std::max(fileAt_, countFrom_), to = std::min(fileAt_ + got, countTo_);
        if (to > from) {
            if (digest_) digest_->add(buffer_.data() + len_ + (from - fileAt_), static_cast<std::size_t>(to - from));
            counted_ += to - from;
        }
        fileAt_ += got;
        len_ += static_cast<std::size_t>(got);
        return got > 0;
    }

    int fd_;
    std::int64_t end_, size_, countTo_;
    BlockDigest* digest_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, len_ = 0;
    std::int64_t at_;      // file offset of buffer_[pos_]
    std::int64_t fileAt_;  // file offset of buffer_[len_]
    std::int64_t countFrom_;
    std::int64_t counted_ = 0;
};

// One chunk: its byte range and what a pass over it found.
struct Chunk {
    std::int64_t begin = 0, end = 0;  // byte range of the line starts
    std::int64_t lines = 0, records = 0;
    std::optional<RowFault> fault;  // the first, with the line counted within the chunk
    std::string readError;
    std::optional<BlockDigest> digest;
};

// What the passes over a chunked file share.
class ChunkedFile {
public:
    ChunkedFile(LineSource& source, const DataStart& start, std::int64_t size, const RowLayout& layout, bool needTimes,
                unsigned threads, const std::string* head)
        : source_(source), start_(start), size_(size), layout_(layout), needTimes_(needTimes), head_(head) {
        const std::int64_t bytes = size - start.offset;
        const auto count = static_cast<std::size_t>(
            std::clamp<std::int64_t>(bytes / kLeastChunk, 1, static_cast<std::int64_t>(threads)));
        chunks_.resize(count);
        // Chunks begin on digest blocks, so each thread digests whole blocks.
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t share = bytes * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
            chunks_[i].begin = i == 0 ? start.offset : (start.offset + share) / kDigestBlock * kDigestBlock;
            if (i > 0) chunks_[i - 1].end = chunks_[i].begin;
        }
        chunks_.back().end = size;
    }

    std::size_t size() const { return chunks_.size(); }
    std::int64_t recordsBefore(std::size_t chunk) const { return firstRecord_[chunk]; }

    // Reads every chunk, handing each record to take(chunk, record, index
    // in the chunk) and then calling end(chunk) once the chunk is read
    // whole, on a thread a chunk (threads see their own chunk only);
    // progress hears the rows and bytes read on the calling thread.
    template <class Take, class End>
    void pass(const Take& take, const End& end, const RowProgress& rows, const std::function<void(std::int64_t)>& bytes,
              RecordParser::Parts parts) {
        for (Chunk& c : chunks_) c = Chunk{c.begin, c.end, 0, 0, {}, {}, {}};
        if (head_) {
            chunks_[0].digest.emplace(0);
            chunks_[0].digest->add(head_->data(), static_cast<std::size_t>(start_.offset));
            for (std::size_t i = 1; i < chunks_.size(); ++i) chunks_[i].digest.emplace(chunks_[i].begin);
        }
        std::atomic<std::int64_t> rowsRead{0}, bytesRead{start_.offset};
        std::atomic<bool> stop{false};
        const auto work = [&](std::size_t i, const std::function<void()>& tick) {
            readChunk(i, take, end, parts, rowsRead, bytesRead, stop, tick);
        };
        const auto report = [&] {
            if (rows) rows(rowsRead);
            if (bytes) bytes(bytesRead);
        };
        if (chunks_.size() == 1) {
            work(0, report);
        } else {
            runOnThreads(work, report, stop);
        }
        report();
        firstRecord_.assign(chunks_.size(), 0);
        std::int64_t line = start_.line, records = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            if (!c.readError.empty()) throw InputError(source_.name() + ": read error: " + c.readError);
            if (c.fault) source_.fail(line + c.fault->line, c.fault->what);
            line += c.lines;
            firstRecord_[i] = records;
            records += c.records;
        }
        records_ = records;
    }

    std::int64_t records() const { return records_; }
    // The records of each chunk in the last pass.
    std::vector<std::int64_t> counts() const {
        std::vector<std::int64_t> n;
        for (const Chunk& c : chunks_) n.push_back(c.records);
        return n;
    }

    // The digest of the bytes of the last pass (header and data).
    std::uint64_t digest() const {
        std::vector<std::uint64_t> blocks;
        for (const Chunk& c : chunks_) {
            const std::vector<std::uint64_t> b = c.digest->blocks();
            blocks.insert(blocks.end(), b.begin(), b.end());
        }
        return joinBlockDigests(blocks);
    }

private:
    template <class Take, class End>
    void readChunk(std::size_t i, const Take& take, const End& end, RecordParser::Parts parts,
                   std::atomic<std::int64_t>& rowsRead, std::atomic<std::int64_t>& bytesRead,
                   const std::atomic<bool>& stop, const std::function<void()>& tick) {
        Chunk& c = chunks_[i];
        RecordParser rows(layout_, needTimes_, parts);
        std::int64_t rowsTold = 0, bytesTold = 0;
        std::optional<ChunkLines> lines;
        const auto tell = [&] {
            rowsRead += c.records - rowsTold;
            bytesRead += lines->counted() - bytesTold;
            rowsTold = c.records;
            bytesTold = lines->counted();
        };
        try {
            lines.emplace(::fileno(source_.file()), c.begin, c.end, i + 1 == chunks_.size(), size_, i == 0,
                          c.digest ? &*c.digest : nullptr);
            RawRecord r;
            for (;;) {
                const ChunkLines::Row got = lines->next(rows, c.lines + 1, r);
                if (got == ChunkLines::Row::End) break;
                ++c.lines;
                if (got == ChunkLines::Row::Blank) continue;
                take(i, r, c.records++);
                if (c.records % kProgressEvery == 0) {
                    tell();
                    if (tick) tick();
                    if (stop) return;
                }
            }
            end(i);
        } catch (const RowFault& f) {
            c.fault = f;
        } catch (const ChunkReadError& e) {
            c.readError = e.what;
        }
        if (lines) tell();
    }

    // Runs a chunk a thread while the calling thread reports progress every
    // 50 ms; what a report throws stops the threads and is thrown on.
    void runOnThreads(const std::function<void(std::size_t, const std::function<void()>&)>& work,
                      const std::function<void()>& report, std::atomic<bool>& stop) {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t running = chunks_.size();
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            workers.emplace_back([&, i] {
                work(i, {});
                const std::lock_guard lock(mutex);
                if (--running == 0) done.notify_one();
            });
        }
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex);
            while (!done.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; })) {
                lock.unlock();
                try {
                    report();
                } catch (...) {
                    failure = std::current_exception();
                    stop = true;
                }
                lock.lock();
                if (failure) break;
            }
        }
        for (std::thread& t : workers) t.join();
        if (failure) std::rethrow_exception(failure);
    }

    LineSource& source_;
    const DataStart& start_;
    std::int64_t size_;
    const RowLayout& layout_;
    bool needTimes_;
    const std::string* head_;  // the header's bytes, when the passes are digested
    std::vector<Chunk> chunks_;
    std::vector<std::int64_t> firstRecord_;
    std::int64_t records_ = 0;
};

// Nothing to do at the end of a chunk.
constexpr auto kNoChunkEnd = [](std::size_t) {};

// The records of one chunk weighed and binned as they are read, on its
// thread: each waits in a ring until the steps around it are known (the
// times on either side of the chunk come from the first pass); one at a
// shift of the clock waits until the whole file tells whether that is
// daylight-saving time (a few a year, else none waits).
class ChunkBinning {
public:
    ChunkBinning(const WeatherFileSummary& summary, const Observations& hours, const HourKeep& keep, StationBins part,
                 std::int64_t from, std::int64_t to, std::vector<RecordTime> before, std::vector<RecordTime> after)
        : timing_(summary.timing),
          hours_(hours),
          keep_(keep),
          part_(std::move(part)),
          from_(from),
          to_(to),
          before_(std::move(before)),
          after_(std::move(after)),
          shiftsAtMost_(clockShiftsAtMost(summary.timing)) {
        if (!timing_.timed || to <= from) return;
        walk_.emplace(timing_.scale, summary.rows, from, to);
        for (std::int64_t i = walk_->firstNeeded(); i < from; ++i)
            walk_->push(before_[before_.size() - static_cast<std::size_t>(from - i)], [](const WeighedRecord&) {});
    }

    // The chunk's next record.
    void take(const RawRecord& r) {
        if (!walk_) {
            bin(r, {}, 3600);  // an untimed file: an hour a record
            return;
        }
        const auto slot = static_cast<std::size_t>((from_ + taken_++) % kWaiting);
        waiting_[slot] = {r, localClock(r.time, timing_)};
        walk_->push(r.time, [this](const WeighedRecord& w) { weighed(w); });
    }

    // After the chunk's last record: the times after it weigh its last ones.
    void end() {
        if (!walk_ || taken_ != to_ - from_) return;  // a file changed since the first pass
        for (std::int64_t i = to_; i <= walk_->lastNeeded(); ++i)
            walk_->push(after_[static_cast<std::size_t>(i - to_)], [this](const WeighedRecord& w) { weighed(w); });
    }

    const StepTally* tally() const { return walk_ ? &walk_->tally() : nullptr; }

    // Bins the records that waited for the file's daylight-saving time, and the hours held.
    void finish() {
        const bool daylightSaving = !timing_.daylightSaving.empty();
        for (const Waiting& w : atShifts_) bin(w.record, w.clock, daylightSaving ? w.usual : w.seconds);
        atShifts_.clear();
        addHeld();
    }

    StationBins& part() { return part_; }
    const WeatherFileSummary& counts() const { return counts_; }

private:
    static constexpr std::size_t kWaiting = 32;  // more than the records a walk holds back

    struct Waiting {
        RawRecord record;
        LocalClock clock;
        std::int64_t seconds = 0, usual = 0;
    };

    void weighed(const WeighedRecord& w) {
        const Waiting& record = waiting_[static_cast<std::size_t>(w.index) % kWaiting];
        if (w.shift != WeighedRecord::Shift::None && waitAtShifts_) {
            std::int64_t& seen = w.shift == WeighedRecord::Shift::Forward ? forward_ : back_;
            if (++seen <= shiftsAtMost_) {
                atShifts_.push_back({record.record, record.clock, w.seconds, w.usual});
                return;
            }
            // More shifts than daylight-saving time has: they are what their steps say.
            waitAtShifts_ = false;
            finish();
        }
        bin(record.record, record.clock, w.seconds);
    }

    void bin(const RawRecord& r, LocalClock clock, std::int64_t seconds) {
        if (const auto hour = hours_.tally(r, clock, seconds, counts_); hour && (!keep_ || keep_(*hour))) {
            held_[heldCount_++] = *hour;
            if (heldCount_ == held_.size()) addHeld();
        }
    }

    // The kept hours go to the bins in groups: they fetch what they remember of a group side by side.
    void addHeld() {
        part_.add(std::span<const HourlyObservation>(held_.data(), heldCount_));
        heldCount_ = 0;
    }

    const Timing& timing_;
    const Observations& hours_;
    const HourKeep& keep_;
    StationBins part_;
    WeatherFileSummary counts_;
    std::int64_t from_, to_, taken_ = 0;
    std::vector<RecordTime> before_, after_;
    std::optional<StepWalk> walk_;
    std::array<Waiting, kWaiting> waiting_{};
    std::int64_t shiftsAtMost_, forward_ = 0, back_ = 0;
    bool waitAtShifts_ = true;
    std::vector<Waiting> atShifts_;
    std::array<HourlyObservation, 64> held_{};
    std::size_t heldCount_ = 0;
};

// The times just before and just after each chunk, from the facts of the first pass.
struct ChunkEnds {
    std::vector<std::vector<RecordTime>> before, after;

    explicit ChunkEnds(const std::vector<TimeFacts>& facts) : before(facts.size()), after(facts.size()) {
        TimeFacts run;
        for (std::size_t k = 0; k < facts.size(); ++k) {
            before[k] = run.tail();
            run.join(facts[k]);
        }
        run = {};
        for (std::size_t k = facts.size(); k-- > 0;) {
            after[k] = run.head();
            TimeFacts joined = facts[k];
            joined.join(run);
            run = std::move(joined);
        }
    }
};

// Bins a large regular file in chunked passes: the first keeps what
// settling the units and times needs (and, unless as recorded, surveys
// the readings where the units and the records' months are known then),
// the next weigh and bin. With a digest wanted, every pass digests the
// bytes it parses and all must agree, so the file cannot change between
// them unseen.
WeatherFileSummary binChunked(ChunkedFile& file, WeatherFileSummary& summary, const WeatherOptions& options,
                              StationBins& bins, const HourKeep& keep, bool asRecorded, const RowProgress& progress,
                              const std::function<void(std::int64_t)>& bytes, std::uint64_t* digest) {
    const std::size_t chunks = file.size();
    const bool keepValues = valuesNeeded(summary.layout, options);
    std::optional<Observations> hours;
    if (!keepValues) hours.emplace(summary, options, std::vector<RawRecord>{});
    const bool surveyFirst = hours && !asRecorded;
    std::vector<TimeFacts> facts(chunks);
    std::vector<std::vector<RawRecord>> values(keepValues ? chunks : 0);
    std::vector<ResolutionSurvey> surveys(surveyFirst ? chunks : 0);
    std::vector<WeatherFileSummary> surveyCounts(surveyFirst ? chunks : 0);  // the binning counts them again
    const auto first = [&](std::size_t chunk, const RawRecord& r, std::int64_t) {
        facts[chunk].add(r.time);
        if (keepValues) values[chunk].push_back(r);
        if (!surveyFirst) return;
        // The month as written is the local month of a file whose stamps carry no offsets.
        if (const auto hour = hours->tally(r, writtenClock(r.time), 0, surveyCounts[chunk]);
            hour && (!keep || keep(*hour)))
            surveys[chunk].add(*hour);
    };
    const RecordParser::Parts firstParts =
        keepValues || surveyFirst ? RecordParser::Parts::All : RecordParser::Parts::Times;
    try {
        file.pass(first, kNoChunkEnd, progress, bytes, firstParts);
    } catch (const InputError&) {
        // A pass over the times alone finds only their faults: the first
        // fault of all is found by reading the values too.
        if (firstParts == RecordParser::Parts::Times)
            file.pass([](std::size_t, const RawRecord&, std::int64_t) {}, kNoChunkEnd, {}, {},
                      RecordParser::Parts::All);
        throw;
    }
    if (digest) *digest = file.digest();
    if (!hours) {
        std::vector<RawRecord> allValues;
        allValues.reserve(static_cast<std::size_t>(file.records()));
        for (std::vector<RawRecord>& part : values) {
            allValues.insert(allValues.end(), part.begin(), part.end());
            part = {};
        }
        hours.emplace(summary, options, allValues);
    }
    TimeFacts all;
    for (const TimeFacts& f : facts) all.join(f);
    settleTimes(summary, options, file.records(), [&](const TimingOptions& o) { return settleTiming(all, o); });
    std::optional<ResolutionSurvey> surveyed;
    if (surveyFirst && summary.timing.timed && !summary.timing.offsetStamps) {
        surveyed.emplace();
        for (const ResolutionSurvey& part : surveys) surveyed->add(part);
    }
    const ChunkEnds ends(facts);
    facts = {};
    const std::vector<std::int64_t> counted = file.counts();
    // The later passes go on counting rows where the earlier ones stopped, so
    // whoever listens (a key poll) hears from them as often.
    std::int64_t rowsBefore = file.records();
    const auto readAgain = [&](const auto& take, const auto& end) {
        std::atomic<bool> changed{false};
        file.pass(
            [&](std::size_t chunk, const RawRecord& r, std::int64_t k) {
                if (k >= counted[chunk])
                    changed = true;  // more records than before
                else
                    take(chunk, r);
            },
            end,
            progress ? RowProgress([&progress, earlier = rowsBefore](std::int64_t n) { progress(earlier + n); })
                     : RowProgress{},
            {}, RecordParser::Parts::All);
        rowsBefore += file.records();
        if (changed || file.counts() != counted || (digest && file.digest() != *digest))
            throw InputError(summary.path.string() + ": changed while it was read");
    };
    const auto surveyPass = [&](ResolutionSurvey& into, WeatherFileSummary&) {
        std::vector<ResolutionSurvey> parts(chunks);
        std::vector<WeatherFileSummary> counts(chunks);
        readAgain(
            [&](std::size_t chunk, const RawRecord& r) {
                if (const auto hour = hours->tally(r, localClock(r.time, summary.timing), 0, counts[chunk]);
                    hour && (!keep || keep(*hour)))
                    parts[chunk].add(*hour);
            },
            kNoChunkEnd);
        for (const ResolutionSurvey& part : parts) into.add(part);
    };
    const auto binPass = [&](StationBins& into, WeatherFileSummary& counts) {
        std::vector<ChunkBinning> parts;
        parts.reserve(chunks);
        for (std::size_t k = 0; k < chunks; ++k) {
            const std::int64_t from = file.recordsBefore(k);
            parts.emplace_back(summary, *hours, keep, into.emptyPart(), from, from + counted[k], ends.before[k],
                               ends.after[k]);
        }
        readAgain([&](std::size_t chunk, const RawRecord& r) { parts[chunk].take(r); },
                  [&](std::size_t chunk) { parts[chunk].end(); });
        StepTally tally;
        for (const ChunkBinning& part : parts)
            if (part.tally()) tally.join(*part.tally());
        if (summary.timing.timed) finishTiming(summary.timing, tally);
        for (ChunkBinning& part : parts) {
            part.finish();
            into.add(part.part());
            Observations::addCounts(counts, part.counts());
        }
    };
    return binInTurn(
        summary, asRecorded,
        [&](auto& into, WeatherFileSummary& counts) {
            if constexpr (std::is_same_v<std::decay_t<decltype(into)>, ResolutionSurvey>)
                surveyPass(into, counts);
            else
                binPass(into, counts);
        },
        bins, surveyed ? &*surveyed : nullptr);
}

}  // namespace

namespace {

// Whether the data rows are read in chunked passes: a regular file with
// enough of them; its size then.
std::optional<std::int64_t> chunkedSize(LineSource& source, const DataStart& start) {
    struct stat info {};
    if (::fstat(::fileno(source.file()), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_size - start.offset < kChunkedFrom) return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace

WeatherFileSummary readWeatherFile(const std::filesystem::path& path, const WeatherOptions& options,
                                   const std::function<void(const HourlyObservation&)>& sink,
                                   const RowProgress& progress) {
    LineSource source(path);
    WeatherFileSummary summary;
    summary.path = path;
    DataStart start = readHeader(source, options, summary);
    const std::vector<RawRecord> records = readRows(source, start, summary.layout, options.needTimes, progress);
    const RecordTimes times(records.empty() ? nullptr : &records[0].time, records.size(), sizeof(RawRecord));
    const Observations hours(summary, options, records);
    settleTimes(summary, options, static_cast<std::int64_t>(records.size()),
                [&](const TimingOptions& o) { return timeRecords(times, o); });
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const auto hour = hours.tally(records[i], hours.clockOf(records[i]), hours.weight(i), summary)) sink(*hour);
    dropRecordTimes(summary);
    return summary;
}

WeatherFileSummary binWeatherReadings(const std::filesystem::path& path, const WeatherOptions& options,
                                      StationBins& bins, const HourKeep& keep, bool asRecorded,
                                      const RowProgress& progress, unsigned threads) {
    threads = threadCount(threads);
    LineSource source(path);
    WeatherFileSummary summary;
    summary.path = path;
    DataStart start = readHeader(source, options, summary);
    if (const auto size = chunkedSize(source, start)) {
        ChunkedFile file(source, start, *size, summary.layout, options.needTimes, threads, nullptr);
        return binChunked(file, summary, options, bins, keep, asRecorded, progress, {}, nullptr);
    }
    return binHeld(source, start, summary, options, bins, keep, asRecorded, progress, threads);
}

WeatherFileSummary binWeatherDescriptor(int fd, const std::filesystem::path& path, const WeatherOptions& options,
                                        StationBins& bins, const HourKeep& keep, bool asRecorded,
                                        const RowProgress& progress, const ByteProgress& bytes, std::uint64_t& digest,
                                        unsigned threads) {
    threads = threadCount(threads);
    BlockDigest whole;
    std::int64_t bytesRead = 0;
    std::string head;
    LineSource source(fd, path, [&](const char* data, std::size_t n) {
        whole.add(data, n);
        bytesRead += static_cast<std::int64_t>(n);
        if (bytes) bytes(bytesRead);
    });
    WeatherFileSummary summary;
    summary.path = path;
    source.keepBytes(&head);
    DataStart start = readHeader(source, options, summary);
    source.keepBytes(nullptr);
    if (const auto size = chunkedSize(source, start)) {
        ChunkedFile file(source, start, *size, summary.layout, options.needTimes, threads, &head);
        return binChunked(file, summary, options, bins, keep, asRecorded, progress, bytes, &digest);
    }
    WeatherFileSummary binned = binHeld(source, start, summary, options, bins, keep, asRecorded, progress, threads);
    digest = joinBlockDigests(whole.blocks());
    return binned;
}

}  // namespace tembrix
