#include "files/weather_time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "files/weather_fields.h"

namespace tembrix {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;
constexpr std::size_t kStepWindow = 24;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The civil date of days from 1970-01-01.
RecordTime civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    RecordTime t;
    t.day = static_cast<std::int8_t>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<std::int8_t>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<std::int16_t>(yoe + era * 400 + (t.month <= 2));
    return t;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A date at the start of text and where it ends.
std::optional<RecordTime> parseDate(std::string_view text, std::size_t& end) {
    RecordTime t;
    std::optional<int> y, m, d;
    if (text.size() >= 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4]) {
        y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    } else if (text.size() >= 10 && text[2] == '/' && text[5] == '/') {
        m = digits(text, 0, 2), d = digits(text, 3, 2), y = digits(text, 6, 4);
    } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
        d = digits(text, 0, 2), m = digits(text, 3, 2), y = digits(text, 6, 4);
    }
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > daysIn(*y, *m)) return std::nullopt;
    t.year = static_cast<std::int16_t>(*y);
    t.month = static_cast<std::int8_t>(*m);
    t.day = static_cast<std::int8_t>(*d);
    end = 10;
    return t;
}

// "HH", "HH:MM" or "HH:MM:SS" at the start of text (one-digit hours too), up to 24:00; where it ends.
std::optional<int> parseClock(std::string_view text, std::size_t& end) {
    std::size_t i = 0;
    int h = 0;
    while (i < text.size() && i < 2 && text[i] >= '0' && text[i] <= '9') h = h * 10 + (text[i++] - '0');
    if (i == 0) return std::nullopt;
    int m = 0, s = 0;
    if (i < text.size() && text[i] == ':') {
        const auto mm = digits(text, i + 1, 2);
        if (!mm || *mm > 59) return std::nullopt;
        m = *mm;
        i += 3;
        if (i < text.size() && text[i] == ':') {
            const auto ss = digits(text, i + 1, 2);
            if (!ss || *ss > 59) return std::nullopt;
            s = *ss;
            i += 3;
            // Fractions of a second are dropped.
            if (i < text.size() && text[i] == '.')
                for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';) ++i;
        }
    }
    const int seconds = h * 3600 + m * 60 + s;
    if (seconds > kDay) return std::nullopt;
    end = i;
    return seconds;
}

// "Z", "+HH:MM", "+HHMM" or "+HH" filling text; minutes east of UTC.
std::optional<int> parseOffset(std::string_view text) {
    if (text == "Z" || text == "z") return 0;
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const auto h = digits(text, 1, 2);
    std::optional<int> m = 0;
    if (text.size() == 6 && text[3] == ':')
        m = digits(text, 4, 2);
    else if (text.size() == 5)
        m = digits(text, 3, 2);
    else if (text.size() != 3)
        return std::nullopt;
    if (!h || !m || *h > 14 || *m > 59) return std::nullopt;
    return (text[0] == '-' ? -1 : 1) * (*h * 60 + *m);
}

std::int64_t absoluteSeconds(const RecordTime& t, int year) {
    return daysFromCivil(year, t.month, t.day) * kDay + t.seconds;
}

// Whether the year changes only where the month does and no calendar month
// comes back after another: the months of a typical year.
bool monthsOfOneYear(const RecordTimes& times) {
    std::array<bool, 13> done{};
    for (std::size_t i = 1; i < times.size(); ++i) {
        const RecordTime &a = times[i - 1], &b = times[i];
        if (a.month == b.month) {
            if (a.year != b.year) return false;
            continue;
        }
        done[static_cast<std::size_t>(a.month)] = true;
        if (done[static_cast<std::size_t>(b.month)]) return false;
    }
    return true;
}

// A shift of the clock in a file's stamps: where it is seen (the record
// before it and the step around it), and where first.
struct ClockShift {
    static constexpr std::size_t kKept = 1024;  // more than any file has years

    std::int64_t count = 0;
    // What its steps would count as without daylight-saving time.
    std::int64_t duplicates = 0, orderFaults = 0, gaps = 0;
    std::int64_t at = 0;
    RecordTime first;
    std::vector<std::pair<std::size_t, std::int64_t>> records;

    void note(const RecordTime& t, std::int64_t when, std::size_t record, std::int64_t step) {
        if (count++ == 0) first = t, at = when;
        if (records.size() < kKept) records.emplace_back(record, step);
    }
};

// Local stamps in daylight-saving time miss an hour when the clock goes
// forward and repeat one when it goes back, each at most once a year and the
// two months apart; which comes first depends on the hemisphere, so neither
// the order nor the months are asked for.
std::string daylightSaving(const ClockShift& forward, const ClockShift& back, std::int64_t span) {
    constexpr std::int64_t kYear = 365 * kDay;
    const std::int64_t years = std::max<std::int64_t>(1, (span + kYear - 1) / kYear);
    const auto once = [years](const ClockShift& c) {
        return c.count > 0 && c.count <= years && c.records.size() == static_cast<std::size_t>(c.count);
    };
    if (!once(forward) || !once(back)) return {};
    const std::int64_t apart = forward.at > back.at ? forward.at - back.at : back.at - forward.at;
    if (apart < 60 * kDay || apart > 300 * kDay) return {};
    std::string text = "forward ";
    text += dateText(forward.first);
    text += ", back ";
    text += dateText(back.first);
    return text;
}

}  // namespace

std::optional<RecordTime> parseStamp(std::string_view text) {
    text = trimField(text);
    std::size_t end = 0;
    auto t = parseDate(text, end);
    if (!t) return std::nullopt;
    std::string_view rest = text.substr(end);
    if (rest.empty()) return t;
    if (rest[0] != ' ' && rest[0] != 'T') return std::nullopt;
    rest = trimField(rest.substr(1));
    const auto seconds = parseClock(rest, end);
    if (!seconds) return std::nullopt;
    t->seconds = *seconds;
    rest = trimField(rest.substr(end));
    if (rest.empty()) return t;
    const auto offset = parseOffset(rest);
    if (!offset) return std::nullopt;
    t->offsetMinutes = static_cast<std::int16_t>(*offset);
    t->hasOffset = true;
    return t;
}

std::optional<RecordTime> parseDateAndClock(std::string_view date, std::string_view clock) {
    std::size_t end = 0;
    auto t = parseDate(trimField(date), end);
    if (!t) return std::nullopt;
    clock = trimField(clock);
    const auto seconds = parseClock(clock, end);
    if (!seconds || end != clock.size()) return std::nullopt;
    t->seconds = *seconds;
    return t;
}

std::string dateText(const RecordTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
    return text;
}

LocalClock localClock(const RecordTime& t, const Timing& timing) {
    if (!timing.timed) return {};
    if (timing.typicalYear || !t.hasOffset) return {t.month, (t.seconds / 3600) % 24};
    std::int64_t local = absoluteSeconds(t, t.year) - static_cast<std::int64_t>(t.offsetMinutes) * 60 + timing.shift;
    std::int64_t day = local / kDay, second = local % kDay;
    if (second < 0) second += kDay, --day;
    return {civilFromDays(day).month, static_cast<int>(second / 3600)};
}

Timing timeRecords(const RecordTimes& times, const TimingOptions& options) {
    Timing timing;
    const std::size_t n = times.size();
    timing.seconds.assign(n, kHour);
    for (std::size_t i = 0; i < n; ++i)
        if (times[i].month == 0) return timing;
    if (n == 0) return timing;
    timing.timed = true;
    timing.first = times[0];
    timing.last = times[n - 1];
    bool oneYear = true;
    for (std::size_t i = 0; i < n; ++i) {
        timing.offsetStamps |= times[i].hasOffset;
        oneYear &= times[i].year == times[0].year;
    }
    // Months of one source year keep their calendar as any file does.
    timing.typicalYear = !timing.offsetStamps && (options.typicalFormat || (!oneYear && monthsOfOneYear(times)));
    // A typical year of one source year keeps its calendar; months of several take a common year.
    const int nominal = oneYear ? times[0].year : 2001;

    // Each record's time in seconds, found where it is needed rather than held for all.
    const auto at = [&](std::size_t i) {
        const RecordTime& t = times[i];
        const std::int64_t s = absoluteSeconds(t, timing.typicalYear ? nominal : t.year);
        return t.hasOffset ? s - static_cast<std::int64_t>(t.offsetMinutes) * 60 : s;
    };
    timing.localTime = !timing.offsetStamps || options.utcOffsetHours.has_value();
    timing.utcOffsetHours = options.utcOffsetHours.value_or(0);
    timing.shift = timing.offsetStamps && options.utcOffsetHours ? std::llround(*options.utcOffsetHours * 3600) : 0;

    // Steps at(i + 1) - at(i), and their medians over windows of 24; a
    // window of equal steps (most of them) needs no sorting.
    const std::size_t stepCount = n - 1;
    const auto step = [&at](std::size_t i) { return at(i + 1) - at(i); };
    std::vector<std::int64_t> scratch;
    const auto median = [&](std::size_t from, std::size_t to) {
        scratch.clear();
        for (std::size_t i = from; i < to; ++i)
            if (step(i) > 0) scratch.push_back(step(i));
        if (scratch.empty()) return kHour;
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
        std::nth_element(scratch.begin(), middle, scratch.end());
        return *middle;
    };
    // The file's step: the median of up to 65536 steps spread over it.
    {
        const std::size_t stride = std::max<std::size_t>(1, stepCount >> 16);
        for (std::size_t i = 0; i < stepCount; i += stride)
            if (step(i) > 0) scratch.push_back(step(i));
        timing.medianStep = kHour;
        if (!scratch.empty()) {
            const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
            std::nth_element(scratch.begin(), middle, scratch.end());
            timing.medianStep = *middle;
        }
    }
    std::size_t runStart = 0, runEnd = 0;  // steps [runStart, runEnd] are equal
    ClockShift forward, back;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i >= kStepWindow / 2 ? i - kStepWindow / 2 : 0;
        const std::size_t to = std::min(stepCount, from + kStepWindow);
        while (to > 0 && runEnd + 1 < to) {
            ++runEnd;
            if (step(runEnd) != step(runEnd - 1)) runStart = runEnd;
        }
        const std::int64_t local = to > from && runStart <= from && step(from) > 0 ? step(from) : median(from, to);
        std::int64_t stands = local;
        if (i + 1 < n) {
            const std::int64_t s = step(i);
            ClockShift* shift = s == local + kHour ? &forward : s == local - kHour ? &back : nullptr;
            if (shift) shift->note(times[i], at(i), i, local);
            if (s == 0) {
                ++(shift ? shift->duplicates : timing.duplicates);
                stands = 0;
            } else if (s < 0) {
                ++(shift ? shift->orderFaults : timing.orderFaults);
            } else if (s > 3 * local) {
                if (shift) {
                    ++shift->gaps;  // of one hour
                } else {
                    ++timing.gaps;
                    timing.gapSeconds += s - local;
                    timing.longestGap = std::max(timing.longestGap, s - local);
                }
            } else {
                stands = s;
            }
        }
        timing.seconds[i] = static_cast<std::int32_t>(std::min<std::int64_t>(stands, INT32_MAX));
    }
    if (!timing.offsetStamps && !timing.typicalYear)
        timing.daylightSaving = daylightSaving(forward, back, at(n - 1) - at(0));
    // Across a shift of the clock a record stands for its usual step: the
    // hour skipped is no time, the hour repeated is time, and neither is a
    // fault of the file.
    for (const ClockShift* shift : {&forward, &back}) {
        if (!timing.daylightSaving.empty()) {
            for (const auto& [record, local] : shift->records)
                timing.seconds[record] = static_cast<std::int32_t>(local);
            continue;
        }
        timing.duplicates += shift->duplicates;
        timing.orderFaults += shift->orderFaults;
        timing.gaps += shift->gaps;
        timing.gapSeconds += shift->gaps * kHour;
        if (shift->gaps > 0) timing.longestGap = std::max(timing.longestGap, kHour);
    }
    if (timing.typicalYear) {
        for (std::size_t i = 0; i < n; ++i) {
            int& y = timing.sourceYear[static_cast<std::size_t>(times[i].month - 1)];
            y = y == 0 || y == times[i].year ? times[i].year : -1;
        }
    }
    return timing;
}

}  // namespace tembrix
