#include "files/record_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/weather_fields.h"

namespace tembrix {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The month of "MM/DD/YYYY" or "YYYY-MM-DD" at the start of text, for the
// message about a time that cannot be read.
std::optional<int> dateMonth(std::string_view text) {
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') return wholeNumber(text.substr(5, 2));
    if (text.size() >= 10 && text[2] == '/' && text[5] == '/') return wholeNumber(text.substr(0, 2));
    return std::nullopt;
}

// A plain row being read: where, and where its line ends once a field ended it.
struct Cursor {
    const char* p;
    const char* end;
    bool atEnd;
    char separator;
    const char* lineEnd = nullptr;
    bool anyText = false;  // a field read was not empty
};

const char* skipBlanks(const char* q, const Cursor& c) {
    while (q < c.end && (*q == ' ' || *q == '\t') && *q != c.separator) ++q;
    return q;
}

// Ends the field whose text (blanks after it included) ends at q: past its
// separator, or at the end of the line (noted). False when anything else follows.
bool closeField(Cursor& c, const char* q) {
    if (q < c.end && *q == c.separator) {
        c.p = q + 1;
        return true;
    }
    // The line's end: an LF, or the end of the data; a CR just before either is the line's too.
    if (q < c.end && *q == '\r') ++q;
    if (q == c.end ? !c.atEnd : *q != '\n') return false;
    c.p = c.lineEnd = q;
    return true;
}

#if defined(__SSE2__)
// Bit i for each byte i of the 16 at p that is the separator, and for each
// that stops the fields (a double quote or an LF).
struct Marks {
    unsigned separators, stops;
};

Marks marks(const char* p, char separator) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(separator)))),
            static_cast<unsigned>(_mm_movemask_epi8(stops))};
}

// How many bits of a 16-bit mask are set, by table: not every machine counts them in one instruction.
std::size_t bitsOf(unsigned mask) {
    static constexpr auto kBits = [] {
        std::array<std::uint8_t, 256> bits{};
        for (std::size_t i = 1; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(bits[i / 2] + (i & 1));
        return bits;
    }();
    return kBits[mask & 0xFF] + kBits[mask >> 8];
}
#endif

// The first separator, double quote or LF at or after p, or end.
const char* findStop(const char* p, const char* end, char separator) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (const Marks m = marks(p, separator); m.separators | m.stops)
            return p + std::countr_zero(m.separators | m.stops);
#endif
    while (p < end && *p != separator && *p != '"' && *p != '\n') ++p;
    return p;
}

// Passes n separators from p: the start of the field n after the one at p,
// or null when a double quote or the line's end comes first. The fields
// passed are only counted, sixteen bytes a step where the machine can.
const char* passFields(const char* p, const char* end, char separator, std::size_t n) {
    while (n > 0) {
#if defined(__SSE2__)
        if (end - p >= 16) {
            const Marks m = marks(p, separator);
            unsigned found = m.stops ? m.separators & ((m.stops & (~m.stops + 1)) - 1) : m.separators;
            if (const std::size_t count = bitsOf(found); count < n) {
                if (m.stops) return nullptr;
                n -= count;
                p += 16;
                continue;
            }
            for (; n > 1; --n) found &= found - 1;
            return p + std::countr_zero(found) + 1;
        }
#endif
        if (p == end || *p == '"' || *p == '\n') return nullptr;
        if (*p++ == separator) --n;
    }
    return p;
}

// A short decimal: blanks, an optional '-', at most 15 digits with at most
// one point ('.' or the other one), blanks. Such a number is a whole
// mantissa over a power of ten that both fit a double exactly, so one
// rounded division gives the nearest double, as the exact conversion does.
// An empty field is read as missing when isMissing says so.
bool plainNumber(Cursor& c, char point, MissingTest isMissing, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = skipBlanks(c.p, c);
    const char* text = q;
    const bool negative = q < c.end && *q == '-';
    q += negative;
    std::uint64_t mantissa = 0;
    int digits = 0, pointAt = -1;
    for (; q < c.end; ++q) {
        const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
        if (digit <= 9) {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + digit;
        } else if ((*q == '.' || *q == point) && *q != c.separator && pointAt < 0) {
            pointAt = digits;
        } else {
            break;
        }
    }
    const std::string_view field(text, static_cast<std::size_t>(q - text));
    if (digits == 0) {
        if (!field.empty() || !isMissing(field, 0.0)) return false;
        value = kNone;
        return closeField(c, q);
    }
    c.anyText = true;
    const double magnitude = static_cast<double>(mantissa) / kPowers[pointAt < 0 ? 0 : digits - pointAt];
    value = negative ? -magnitude : magnitude;
    if (isMissing(field, value)) value = kNone;
    return closeField(c, skipBlanks(q, c));
}

// A whole number of at most nine characters ('-' and digits) between blanks.
bool plainWhole(Cursor& c, int& value) {
    const char* q = skipBlanks(c.p, c);
    const char* text = q;
    const bool negative = q < c.end && *q == '-';
    q += negative;
    const char* digits = q;
    int n = 0;
    for (; q < c.end; ++q) {
        const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
        if (digit > 9) break;
        if (q - text >= 9) return false;
        n = n * 10 + static_cast<int>(digit);
    }
    if (q == digits) return false;
    c.anyText = true;
    value = negative ? -n : n;
    return closeField(c, skipBlanks(q, c));
}

// A field taken as text (a date or a clock), without blanks at either end.
bool plainText(Cursor& c, std::string_view& text) {
    const char* from = c.p;
    const char* q = findStop(from, c.end, c.separator);
    if (q < c.end && *q == '"') return false;
    const bool endsLine = q == c.end || *q == '\n';
    if (!closeField(c, q)) return false;
    if (endsLine && q > from && q[-1] == '\r') --q;
    text = trimField(std::string_view(from, static_cast<std::size_t>(q - from)));
    c.anyText |= !text.empty();
    return true;
}

}  // namespace

RecordParser::RecordParser(const RowLayout& layout, bool needTimes, Parts parts)
    : layout_(layout),
      needTimes_(needTimes),
      timesOnly_(parts == Parts::Times),
      withTimes_(parts != Parts::Values && layout.time != TimeForm::None) {
    need_ = std::max(layout_.temperature, layout_.humidity) + 1;
    if (layout_.time != TimeForm::None) need_ = std::max({need_, layout_.dateField + 1, layout_.timeField + 1});
    if (layout_.time == TimeForm::EpwFields) need_ = std::max({need_, layout_.yearField + 1, layout_.dayField + 1});
    // No field after the last one used is split off, and only those used are looked at.
    split_ = std::max(
        {need_, layout_.hasPressure ? layout_.pressure + 1 : 0, layout_.hasDewPoint ? layout_.dewPoint + 1 : 0});
    if (!timesOnly_) wanted_ = {layout_.temperature, layout_.humidity};
    if (layout_.hasPressure && !timesOnly_) wanted_.push_back(layout_.pressure);
    if (layout_.hasDewPoint && !timesOnly_) wanted_.push_back(layout_.dewPoint);
    if (withTimes_) wanted_.insert(wanted_.end(), {layout_.dateField, layout_.timeField});
    if (withTimes_ && layout_.time == TimeForm::EpwFields)
        wanted_.insert(wanted_.end(), {layout_.yearField, layout_.dayField});
    fields_.resize(split_);
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
    planPlainRows();
}

void RecordParser::planPlainRows() {
    point_ = layout_.decimalComma ? ',' : '.';
    missing_[0] = layout_.temperatureMissing;
    missing_[1] = layout_.humidityMissing;
    missing_[2] = layout_.pressureMissing;
    missing_[3] = layout_.dewPointMissing;
    std::vector<Step> steps;
    steps.reserve(8);
    const auto use = [&](std::size_t field, Kind kind, int slot) {
        steps.push_back({field, kind, static_cast<std::uint8_t>(slot)});
    };
    if (!timesOnly_) {
        use(layout_.temperature, Kind::Number, 0);
        use(layout_.humidity, Kind::Number, 1);
        if (layout_.hasPressure) use(layout_.pressure, Kind::Number, 2);
        if (layout_.hasDewPoint) use(layout_.dewPoint, Kind::Number, 3);
    }
    if (withTimes_ && layout_.time == TimeForm::EpwFields) {
        use(layout_.yearField, Kind::Whole, 0);
        use(layout_.dateField, Kind::Whole, 1);
        use(layout_.dayField, Kind::Whole, 2);
        use(layout_.timeField, Kind::Whole, 3);
    }
    if (withTimes_ && layout_.time == TimeForm::DateAndClock) {
        use(layout_.dateField, Kind::Text, 0);
        use(layout_.timeField, Kind::Text, 1);
    }
    if (withTimes_ && layout_.time == TimeForm::Stamp) use(layout_.dateField, Kind::Text, 0);
    std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.field < b.field; });
    // A field of two uses is read by splitting; so is every row of a layout
    // of one field, where a blank line would pass for a row.
    const auto sameField = [](const Step& a, const Step& b) { return a.field == b.field; };
    if (steps.empty() || std::adjacent_find(steps.begin(), steps.end(), sameField) != steps.end()) return;
    lastField_ = std::max(need_ - 1, steps.back().field);
    if (lastField_ == 0) return;
    steps_ = std::move(steps);
    std::size_t leading = 0;
    while (leading < steps_.size() && steps_[leading].kind == Kind::Whole && steps_[leading].field == leading)
        ++leading;
    prefixSteps_ = leading > 1 ? leading - 1 : 0;
}

bool RecordParser::row(std::string_view line, std::int64_t lineNumber, RawRecord& r) {
    // A CR left at the end is the row's own, which the plain reading would take for the line's end.
    const char* end = line.data() + line.size();
    if ((line.empty() || line.back() != '\r') && plainRow(line.data(), end, true, r) == end) return true;
    return splitRow(line, lineNumber, r);
}

const char* RecordParser::plainRow(const char* begin, const char* end, bool atEnd, RawRecord& r) {
    if (steps_.empty()) return nullptr;
    Cursor c{begin, end, atEnd, layout_.separator};
    double values[4] = {kNone, kNone, kNone, kNone};
    int whole[4] = {};
    std::string_view texts[2];
    std::size_t at = 0;  // the field c.p is at
    std::size_t first = 0;
    const auto size = static_cast<std::size_t>(end - begin);
    if (!prefix_.empty() && size >= prefix_.size() && std::memcmp(begin, prefix_.data(), prefix_.size()) == 0) {
        std::copy(std::begin(prefixWhole_), std::end(prefixWhole_), whole);
        c.p = begin + prefix_.size();
        c.anyText = true;
        first = prefixSteps_;
        at = steps_[first - 1].field + 1;
    }
    for (std::size_t i = first; i < steps_.size(); ++i) {
        const Step& s = steps_[i];
        if (i == prefixSteps_ && i > 0 && first == 0) {
            // Kept only while it is short, as such fields are.
            if (!c.lineEnd && c.p - begin <= 15)
                prefix_.assign(begin, c.p);
            else
                prefix_.clear();
            std::copy(whole, whole + 4, prefixWhole_);
        }
        if (c.lineEnd) return nullptr;
        if (s.field > at) {
            c.p = passFields(c.p, end, c.separator, s.field - at);
            if (!c.p) return nullptr;
        }
        bool read = false;
        switch (s.kind) {
        case Kind::Number: read = plainNumber(c, point_, missing_[s.slot], values[s.slot]); break;
        case Kind::Whole: read = plainWhole(c, whole[s.slot]); break;
        case Kind::Text: read = plainText(c, texts[s.slot]); break;
        }
        if (!read) return nullptr;
        at = s.field + 1;
    }
    // The row must reach its last field needed, even when it is not read.
    if (lastField_ >= at) {
        if (c.lineEnd) return nullptr;
        if (lastField_ > at) {
            c.p = passFields(c.p, end, c.separator, lastField_ - at);
            if (!c.p) return nullptr;
        }
    }
    RecordTime time;
    if (withTimes_) {
        std::optional<RecordTime> t;
        switch (layout_.time) {
        case TimeForm::None: break;
        case TimeForm::EpwFields: {
            const int m = whole[1], d = whole[2], h = whole[3];
            if (m < 1 || m > 12 || h < 1 || h > 24 || d < 1 || d > 31) return nullptr;
            t = RecordTime{static_cast<std::int16_t>(whole[0]),
                           static_cast<std::int8_t>(m),
                           static_cast<std::int8_t>(d),
                           h * 3600,
                           0,
                           false};
            break;
        }
        case TimeForm::DateAndClock: t = dateAndClock(texts[0], texts[1]); break;
        case TimeForm::Stamp: t = parseStamp(texts[0]); break;
        }
        if (!t) return nullptr;
        time = *t;
    }
    const char* lineEnd = c.lineEnd;
    if (!lineEnd) {
        lineEnd =
            c.p < end ? static_cast<const char*>(std::memchr(c.p, '\n', static_cast<std::size_t>(end - c.p))) : nullptr;
        if (!lineEnd && !atEnd) return nullptr;
        if (!lineEnd) lineEnd = end;
    }
    // Empty fields alone may be a line of blanks (with tabs between fields), which is no row.
    if (!c.anyText) {
        const char* last = lineEnd > begin && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        if (std::all_of(begin, last, [](char b) { return b == ' ' || b == '\t'; })) return nullptr;
    }
    if (timesOnly_) {
        r = {kNone, kNone, kNone, kNone, time};
    } else {
        r = {values[0], values[1], layout_.hasPressure ? values[2] : kNone, layout_.hasDewPoint ? values[3] : kNone,
             time};
    }
    return lineEnd;
}

// What parseDateAndClock gives, with the date read only when it differs
// from the last row's and a clock "HH:MM" read here.
std::optional<RecordTime> RecordParser::dateAndClock(std::string_view date, std::string_view clock) {
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(clock[i]) - '0'); };
    if (clock.size() != 5 || clock[2] != ':' || digit(0) > 9 || digit(1) > 9 || digit(3) > 9 || digit(4) > 9)
        return parseDateAndClock(date, clock);
    const auto minutes = static_cast<int>(digit(3) * 10 + digit(4));
    const int seconds = static_cast<int>(digit(0) * 10 + digit(1)) * 3600 + minutes * 60;
    if (minutes > 59 || seconds > 86400) return parseDateAndClock(date, clock);
    if (date != lastDate_) {
        lastDate_.assign(date);
        lastDay_ = parseDateAndClock(date, "00:00");
    }
    if (!lastDay_) return std::nullopt;
    RecordTime t = *lastDay_;
    t.seconds = seconds;
    return t;
}

bool RecordParser::splitRow(std::string_view line, std::int64_t lineNumber, RawRecord& r) {
    line_ = lineNumber;
    if (trimField(line).empty()) return false;
    const std::size_t found = pickFields(line, layout_.separator, wanted_, fields_);
    if (found < need_)
        fail("expected at least " + std::to_string(need_) + " " + separatorName() + "-separated fields, found " +
             std::to_string(found));
    if (timesOnly_) {
        r = {kNone, kNone, kNone, kNone, withTimes_ ? readTime() : RecordTime{}};
        return true;
    }
    r = {value(layout_.temperature, layout_.temperatureName, layout_.temperatureMissing),
         value(layout_.humidity, layout_.humidityName, layout_.humidityMissing),
         layout_.hasPressure && layout_.pressure < found
             ? value(layout_.pressure, layout_.pressureName, layout_.pressureMissing)
             : kNone,
         layout_.hasDewPoint && layout_.dewPoint < found ? dewPoint() : kNone,
         {}};
    if (withTimes_) r.time = readTime();
    return true;
}

const char* RecordParser::separatorName() const {
    return layout_.separator == ';' ? "semicolon" : layout_.separator == '\t' ? "tab" : "comma";
}

// The row's time; a time that cannot be read leaves the record without
// one, or is a fault when times are needed.
RecordTime RecordParser::readTime() const {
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
        if (!y || !d || *d < 1 || *d > 31)
            return timeFault("the day of '" + std::string(fields_[layout_.dayField]) + "' is not 1 to 31");
        t = RecordTime{static_cast<std::int16_t>(*y),
                       static_cast<std::int8_t>(*m),
                       static_cast<std::int8_t>(*d),
                       *h * 3600,
                       0,
                       false};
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

RecordTime RecordParser::timeFault(std::string what) const {
    if (needTimes_) fail(std::move(what));
    return {};
}

// The dew point tells only how the humidity was found: one that is
// missing or not a number leaves it unknown (NaN).
double RecordParser::dewPoint() const {
    const std::string_view field = fields_[layout_.dewPoint];
    const std::optional<double> number = parseNumber(field, layout_.decimalComma);
    return !number || layout_.dewPointMissing(field, *number) ? kNone : *number;
}

double RecordParser::value(std::size_t index, const std::string& name, MissingTest isMissing) const {
    const std::string_view field = fields_[index];
    const std::optional<double> number = parseNumber(field, layout_.decimalComma);
    if (!number && isMissing(field, 0.0)) return kNone;
    if (!number) fail(name + " '" + std::string(field) + "' is not a number");
    return isMissing(field, *number) ? kNone : *number;
}

void RecordParser::fail(std::string what) const { throw RowFault{line_, std::move(what)}; }

}  // namespace tembrix
