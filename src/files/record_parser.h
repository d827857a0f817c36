#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/weather_format.h"
#include "files/weather_time.h"

namespace tembrix {

// One data row's values as the file writes them (NaN: missing or no such
// column) and its time.
struct RawRecord {
    double temperature, humidity, pressure, dewPoint;
    RecordTime time;
};

// A fault of one data row: its line and what is wrong.
struct RowFault {
    std::int64_t line;
    std::string what;
};

// Reads data rows into raw records. A plain row (its fields used hold
// short decimals or whole numbers and times, with no quotes before the last
// of them) is read in one walk from its first byte to its last field used,
// the other fields only counted; any other row is split into fields, each
// read in full, which also names its faults. Both give the same record.
class RecordParser {
public:
    // A row's values and time, or only one of them (the other left NaN or
    // none, and neither looked at nor its faults found): what each pass over a
    // large file needs.
    enum class Parts { All, Times, Values };

    RecordParser(const RowLayout& layout, bool needTimes, Parts parts = Parts::All);

    // Reads the row on the given line (without its end) into r; false for a
    // blank line. Throws RowFault.
    bool row(std::string_view line, std::int64_t lineNumber, RawRecord& r);

    // Reads the row of the line at begin into r when it is plain. The line
    // ends at the first LF, or at end when atEnd (a CR just before either is
    // no part of it). Returns where it ends (its LF, or end); null when the
    // row is not plain or its line does not end before end: read it by
    // splitRow then. Reads nothing at or past end.
    const char* plainRow(const char* begin, const char* end, bool atEnd, RawRecord& r);

    // Reads any row by splitting its fields, as row does.
    bool splitRow(std::string_view line, std::int64_t lineNumber, RawRecord& r);

private:
    // A used field, for the plain reading: what it holds, and where it goes
    // (the temperature, humidity, pressure or dew point; the year, month, day
    // or hour; the date or stamp, or the clock).
    enum class Kind : std::uint8_t { Number, Whole, Text };
    struct Step {
        std::size_t field;
        Kind kind;
        std::uint8_t slot;
    };

    std::optional<RecordTime> dateAndClock(std::string_view date, std::string_view clock);
    const char* separatorName() const;
    RecordTime readTime() const;
    RecordTime timeFault(std::string what) const;
    double dewPoint() const;
    double value(std::size_t index, const std::string& name, MissingTest isMissing) const;
    [[noreturn]] void fail(std::string what) const;
    void planPlainRows();

    const RowLayout& layout_;
    bool needTimes_;
    bool timesOnly_;
    bool withTimes_;
    std::vector<std::string_view> fields_;
    std::size_t need_ = 0;
    std::size_t split_ = 0;
    std::vector<std::size_t> wanted_;  // the indices of the fields used, ascending
    std::int64_t line_ = 0;
    // The plain reading: the fields used in order, and the last field a row
    // must have; no steps when no row is read that way.
    std::vector<Step> steps_;
    std::size_t lastField_ = 0;
    MissingTest missing_[4] = {};  // of each number's slot
    char point_ = '.';             // the other decimal point besides '.'
    // The leading whole numbers of the last row but its last one (an EPW
    // row's year, month and day), as bytes with their separators and as
    // read: read once for the rows that begin with the same bytes.
    std::size_t prefixSteps_ = 0;
    std::string prefix_;
    int prefixWhole_[4] = {};
    // The last date read with a clock, and what it gave: read once for the rows of its day.
    std::string lastDate_;
    std::optional<RecordTime> lastDay_;
};

}  // namespace tembrix
