#include "files/weather_input.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <initializer_list>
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

#include "models/psychrometrics.h"
#include "textio/ascii_case.h"
#include "textio/blanks.h"
#include "textio/float_chars.h"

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
        return len_ > 0;
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::int64_t line_ = 0;
    std::int64_t consumed_ = 0;
};

// Fields and lines lose blanks and tabs at either end.
std::string_view trim(std::string_view s) { return trimmedView(s, " \t"); }

// The first comma or double quote at or after i, or the end: eight bytes a
// step, since the fields before the last one used are skipped this way.
std::size_t commaOrQuote(std::string_view line, std::size_t i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByte = [](std::uint64_t word, std::uint64_t pattern) {
        const std::uint64_t x = word ^ pattern;
        return (x - kOnes) & ~x & kHighs;
    };
    while (std::endian::native == std::endian::little && i + 8 <= line.size()) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        // The lowest flagged byte is the first match (only bytes after a match can be flagged falsely).
        if (const std::uint64_t found = hasByte(word, kOnes * ',') | hasByte(word, kOnes * '"'))
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        i += 8;
    }
    while (i < line.size() && line[i] != ',' && line[i] != '"') ++i;
    return i;
}

// Comma-separated fields, at most `most` of them (the rest of the line is
// not looked at); a field in double quotes may hold commas.
void splitFields(std::string_view line, std::vector<std::string_view>& fields,
                 std::size_t most = std::numeric_limits<std::size_t>::max()) {
    fields.clear();
    std::size_t i = 0;
    while (fields.size() < most) {
        std::size_t start = i;
        // A field without quotes ends at the next comma.
        i = commaOrQuote(line, i);
        if (i < line.size() && line[i] == '"') {
            i = start;
            bool quoted = false;
            while (i < line.size() && (line[i] != ',' || quoted)) {
                if (line[i] == '"') quoted = !quoted;
                ++i;
            }
        }
        std::string_view field = trim(line.substr(start, i - start));
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
        fields.push_back(field);
        if (i >= line.size()) break;
        ++i;
    }
}

// Weather values are short decimals: digits with at most one point. When
// they fit a double's mantissa (15 digits) and the point is at most 22
// places in, one rounded division gives the nearest double, as the exact
// conversion does. Nothing for any other form.
std::optional<double> plainDecimal(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return std::nullopt;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || fraction > 22) return std::nullopt;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    return negative ? -magnitude : magnitude;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (const auto plain = plainDecimal(text)) return plain;
    double value = 0;
    auto [end, ec] = charsToFloat(text.data(), text.data() + text.size(), value);
    // from_chars also takes "nan" and "inf", which no weather value is.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= ' ' && c <= '~') out += c;
    return std::string(trim(out));
}

// The parts of a header's place name that it fills, joined by ", ".
std::string placeName(std::initializer_list<std::string_view> parts) {
    std::string name;
    for (std::string_view part : parts) {
        const std::string text = printable(part);
        if (!text.empty()) name += (name.empty() ? "" : ", ") + text;
    }
    return name;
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
    return field.empty() || equalsIgnoringCase(field, "NA") || equalsIgnoringCase(field, "N/A") || equalsIgnoringCase(field, "NaN");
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
        split_ = std::max(need_, layout_.hasPressure ? layout_.pressure + 1 : 0);
    }

    // Reads the row on the given line of the file; throws RowFault.
    void row(std::string_view line, std::int64_t lineNumber) {
        line_ = lineNumber;
        if (trim(line).empty()) return;
        splitFields(line, fields_, split_);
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
            fail("the month of '" + std::string(date) + "' is not 1 to 12");
        if (!clock) fail("the hour of '" + std::string(time) + "' is not 0 to 24");
        hour.month = *month;
        hour.hour = *clock;
    }

    Value value(std::size_t index, const std::string& name, MissingTest isMissing, double& out) {
        std::string_view field = fields_[index];
        if (isMissing(field, 0.0)) return Value::Missing;
        std::optional<double> number = parseNumber(field);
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
               const HourKeep& keep, std::atomic<std::int64_t>& rowsRead, Chunk& chunk) {
    chunk.bins.emplace();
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
            readChunk(fd, size, i == 0, layout, fallbackPressure, keep, rowsRead, chunks[i]);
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

namespace {

// Where the counts of a file go when its rows may be read on several threads.
struct BinTarget {
    StationBins& bins;
    const HourKeep& keep;
    unsigned threads;
};

WeatherFileSummary readWeather(const std::filesystem::path& path, const WeatherOptions& options,
                               const std::function<void(const HourlyObservation&)>& sink,
                               const RowProgress& progress, const BinTarget* target) {
    WeatherFileSummary summary;
    summary.path = path;
    LineSource source(path);
    std::string first, second, line;
    std::vector<std::string_view> fields;
    if (!source.next(first)) source.fail(1, "the file is empty");
    // A UTF-8 byte order mark, as spreadsheet programs write it, is no part of the header.
    if (first.starts_with("\xEF\xBB\xBF")) first.erase(0, 3);
    const std::int64_t afterFirst = source.offset();
    bool haveSecond = source.next(second);

    RowLayout layout;
    std::optional<std::string> pendingRow;
    if (first.starts_with("LOCATION,")) {
        summary.format = WeatherFormat::Epw;
        splitFields(first, fields);
        if (fields.size() < 10) source.fail(1, "the LOCATION line has fewer than 10 fields");
        summary.location = placeName({fields[1], fields[2], fields[3]});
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
        summary.location = placeName({fields[1], fields[2]});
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

    const double fallbackPressure = standardPressure(summary.elevation);
    // The data rows begin after the header: at line 2 of a CSV, else at the line after the last read.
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
    return readWeather(path, options, sink, progress, nullptr);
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
    return readWeather(
        path, options,
        [&](const HourlyObservation& hour) {
            if (!keep || keep(hour)) bins.add(hour);
        },
        progress, &target);
}

}  // namespace tembrix
