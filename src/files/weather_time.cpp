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

// The years a span of seconds reaches into, at least one.
std::int64_t yearsOf(std::int64_t span) {
    constexpr std::int64_t kYear = 365 * kDay;
    return std::max<std::int64_t>(1, (span + kYear - 1) / kYear);
}

// Local stamps in daylight-saving time miss an hour when the clock goes
// forward and repeat one when it goes back, each at most once a year and the
// two months apart; which comes first depends on the hemisphere, so neither
// the order nor the months are asked for.
std::string daylightSaving(const ClockShift& forward, const ClockShift& back, std::int64_t span) {
    const std::int64_t years = yearsOf(span);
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
    if (timing.typicalYear || !t.hasOffset) return writtenClock(t);
    std::int64_t local = absoluteSeconds(t, t.year) - static_cast<std::int64_t>(t.offsetMinutes) * 60 + timing.shift;
    std::int64_t day = local / kDay, second = local % kDay;
    if (second < 0) second += kDay, --day;
    return {civilFromDays(day).month, static_cast<int>(second / 3600)};
}

std::int64_t TimeScale::seconds(const RecordTime& t) const {
    const std::int64_t s = absoluteSeconds(t, typicalYear ? commonYear : t.year);
    return t.hasOffset ? s - static_cast<std::int64_t>(t.offsetMinutes) * 60 : s;
}

void TimeFacts::add(const RecordTime& t) {
    if (head_.size() < kEnds) head_.push_back(t);
    tail_[tailNext_] = t;
    tailNext_ = tailNext_ + 1 == kEnds ? 0 : tailNext_ + 1;
    ++count_;
    if (t.month == 0) {
        untimed_ = true;
        return;
    }
    offsetStamps_ |= t.hasOffset;
    // Most records go on with the month and year of the one before.
    if (t.month == last_.month && t.year == last_.year) return;
    last_ = {t.month, t.year};
    addRun(last_);
    int& y = sourceYear_[static_cast<std::size_t>(t.month - 1)];
    y = y == 0 || y == t.year ? t.year : -1;
}

// The months of a typical year change year only where the month changes,
// and no calendar month comes back once another has followed it.
void TimeFacts::addRun(MonthRun run) {
    if (months_.empty() && !monthsRepeat_) {
        months_.push_back(run);
        return;
    }
    if (!severalYears_ && !months_.empty()) severalYears_ = run.year != months_.front().year;
    if (monthsRepeat_) return;
    const MonthRun& last = months_.back();
    if (run.month == last.month) {
        monthsRepeat_ = run.year != last.year;
        return;
    }
    for (const MonthRun& m : months_) monthsRepeat_ |= m.month == run.month;
    if (!monthsRepeat_) months_.push_back(run);
}

std::vector<RecordTime> TimeFacts::tail() const {
    const auto kept = static_cast<std::size_t>(std::min<std::int64_t>(count_, kEnds));
    std::vector<RecordTime> t;
    for (std::size_t i = 0; i < kept; ++i) t.push_back(tail_[(tailNext_ + kEnds - kept + i) % kEnds]);
    return t;
}

void TimeFacts::join(const TimeFacts& next) {
    if (next.count_ == 0) return;
    if (count_ == 0) {
        *this = next;
        return;
    }
    std::vector<RecordTime> ends = tail();
    const std::vector<RecordTime> nextTail = next.tail();
    ends.insert(ends.end(), nextTail.begin(), nextTail.end());
    const std::size_t kept = std::min(ends.size(), kEnds);
    std::copy(ends.end() - static_cast<std::ptrdiff_t>(kept), ends.end(), tail_.begin());
    tailNext_ = kept % kEnds;
    for (std::size_t i = 0; head_.size() < kEnds && i < next.head_.size(); ++i) head_.push_back(next.head_[i]);
    count_ += next.count_;
    untimed_ |= next.untimed_;
    offsetStamps_ |= next.offsetStamps_;
    // The next run's months follow on from these, as its records would.
    for (const MonthRun& m : next.months_) addRun(m);
    severalYears_ |= next.severalYears_;
    monthsRepeat_ |= next.monthsRepeat_;
    if (next.last_.month != 0) last_ = next.last_;
    for (std::size_t m = 0; m < 12; ++m) {
        int& y = sourceYear_[m];
        const int n = next.sourceYear_[m];
        y = y == 0 ? n : n == 0 || n == y ? y : -1;
    }
}

Timing settleTiming(const TimeFacts& facts, const TimingOptions& options) {
    Timing timing;
    if (facts.untimed_ || facts.count_ == 0) return timing;
    timing.timed = true;
    timing.first = facts.head_.front();
    timing.last = facts.tail().back();
    timing.offsetStamps = facts.offsetStamps_;
    const bool oneYear = !facts.severalYears_;
    // Months of one source year keep their calendar as any file does.
    timing.typicalYear = !timing.offsetStamps && (options.typicalFormat || (!oneYear && !facts.monthsRepeat_));
    // A typical year of one source year keeps its calendar; months of several take a common year.
    timing.scale = {timing.typicalYear, oneYear ? timing.first.year : 2001};
    timing.localTime = !timing.offsetStamps || options.utcOffsetHours.has_value();
    timing.utcOffsetHours = options.utcOffsetHours.value_or(0);
    timing.shift = timing.offsetStamps && options.utcOffsetHours ? std::llround(*options.utcOffsetHours * 3600) : 0;
    if (timing.typicalYear) timing.sourceYear = facts.sourceYear_;
    return timing;
}

void ClockShift::note(const RecordTime& t, std::int64_t when, std::int64_t record, std::int64_t step) {
    if (count++ == 0) first = t, at = when;
    if (records.size() < kKept) records.emplace_back(record, step);
}

void ClockShift::join(const ClockShift& next) {
    if (count == 0) first = next.first, at = next.at;
    count += next.count;
    duplicates += next.duplicates;
    orderFaults += next.orderFaults;
    gaps += next.gaps;
    for (std::size_t i = 0; records.size() < kKept && i < next.records.size(); ++i) records.push_back(next.records[i]);
}

void StepTally::join(const StepTally& next) {
    duplicates += next.duplicates;
    orderFaults += next.orderFaults;
    gaps += next.gaps;
    longestGap = std::max(longestGap, next.longestGap);
    gapSeconds += next.gapSeconds;
    forward.join(next.forward);
    back.join(next.back);
    for (const auto& [step, count] : next.sampledSteps) sampledSteps[step] += count;
}

StepWalk::StepWalk(const TimeScale& scale, std::int64_t records, std::int64_t from, std::int64_t to)
    : scale_(scale),
      records_(records),
      from_(from),
      to_(to),
      first_(from >= static_cast<std::int64_t>(kStepWindow / 2) ? from - static_cast<std::int64_t>(kStepWindow / 2)
                                                                : 0),
      next_(from),
      pushed_(first_ - 1),
      // The file's step is the median of up to 65536 steps spread over it.
      sampleStride_(std::max<std::int64_t>(1, (records - 1) >> 16)) {}

// The last record whose time the steps around record i reach.
std::int64_t StepWalk::reach(std::int64_t i) const {
    const std::int64_t from = std::max<std::int64_t>(0, i - static_cast<std::int64_t>(kStepWindow / 2));
    return std::min(records_ - 1, from + static_cast<std::int64_t>(kStepWindow));
}

void StepWalk::store(const RecordTime& t) {
    ++pushed_;
    // Records of one date share its start, most records a day.
    const int year = scale_.typicalYear ? scale_.commonYear : t.year;
    if (year != dayYear_ || t.month != dayMonth_ || t.day != dayDay_ || pushed_ == first_) {
        dayYear_ = year, dayMonth_ = t.month, dayDay_ = t.day;
        dayStart_ = daysFromCivil(year, t.month, t.day) * kDay;
    }
    const std::int64_t at = dayStart_ + t.seconds - (t.hasOffset ? static_cast<std::int64_t>(t.offsetMinutes) * 60 : 0);
    const auto slot = static_cast<std::size_t>(pushed_ % static_cast<std::int64_t>(kRing));
    if (pushed_ > first_) {
        const std::int64_t s = at - at_[static_cast<std::size_t>((pushed_ - 1) % static_cast<std::int64_t>(kRing))];
        runLength_ = runLength_ > 0 && s == runStep_ ? runLength_ + 1 : 1;
        runStep_ = s;
    }
    at_[slot] = at;
    times_[slot] = t;
}

// The median of the positive steps [from, to); an hour when there is none.
// A window of equal steps (most of them) needs no sorting.
std::int64_t StepWalk::usualStep(std::int64_t from, std::int64_t to) const {
    if (to > from && to == pushed_ && runLength_ >= to - from && runStep_ > 0) return runStep_;
    std::array<std::int64_t, kStepWindow> steps{};
    std::size_t n = 0;
    for (std::int64_t i = from; i < to; ++i)
        if (step(i) > 0) steps[n++] = step(i);
    if (n == 0) return kHour;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(steps.begin(), middle, steps.begin() + static_cast<std::ptrdiff_t>(n));
    return *middle;
}

WeighedRecord StepWalk::weigh(std::int64_t i) {
    const std::int64_t from = std::max<std::int64_t>(0, i - static_cast<std::int64_t>(kStepWindow / 2));
    const std::int64_t local = usualStep(from, reach(i));
    WeighedRecord w{i, 0, local, WeighedRecord::Shift::None};
    std::int64_t stands = local;
    if (i + 1 < records_) {
        const std::int64_t s = step(i);
        if (i % sampleStride_ == 0 && s > 0) ++tally_.sampledSteps[s];
        ClockShift* shift = nullptr;
        if (s == local + kHour) shift = &tally_.forward, w.shift = WeighedRecord::Shift::Forward;
        if (s == local - kHour) shift = &tally_.back, w.shift = WeighedRecord::Shift::Back;
        const auto slot = static_cast<std::size_t>(i % static_cast<std::int64_t>(kRing));
        if (shift) shift->note(times_[slot], at_[slot], i, local);
        if (s == 0) {
            ++(shift ? shift->duplicates : tally_.duplicates);
            stands = 0;
        } else if (s < 0) {
            ++(shift ? shift->orderFaults : tally_.orderFaults);
        } else if (s > 3 * local) {
            if (shift) {
                ++shift->gaps;  // of one hour
            } else {
                ++tally_.gaps;
                tally_.gapSeconds += s - local;
                tally_.longestGap = std::max(tally_.longestGap, s - local);
            }
        } else {
            stands = s;
        }
    }
    w.seconds = static_cast<std::int32_t>(std::min<std::int64_t>(stands, INT32_MAX));
    return w;
}

void finishTiming(Timing& timing, const StepTally& tally) {
    timing.duplicates += tally.duplicates;
    timing.orderFaults += tally.orderFaults;
    timing.gaps += tally.gaps;
    timing.gapSeconds += tally.gapSeconds;
    timing.longestGap = std::max(timing.longestGap, tally.longestGap);
    std::int64_t samples = 0;
    for (const auto& [step, count] : tally.sampledSteps) samples += count;
    timing.medianStep = kHour;
    for (const auto& [step, count] : tally.sampledSteps) {
        samples -= 2 * count;  // the middle one of those sorted is under this one
        if (samples < 0) {
            timing.medianStep = step;
            break;
        }
    }
    if (!timing.offsetStamps && !timing.typicalYear)
        timing.daylightSaving = daylightSaving(tally.forward, tally.back,
                                               timing.scale.seconds(timing.last) - timing.scale.seconds(timing.first));
    // Across a shift of the clock a record stands for its usual step: the
    // hour skipped is no time, the hour repeated is time, and neither is a
    // fault of the file.
    if (!timing.daylightSaving.empty()) return;
    for (const ClockShift* shift : {&tally.forward, &tally.back}) {
        timing.duplicates += shift->duplicates;
        timing.orderFaults += shift->orderFaults;
        timing.gaps += shift->gaps;
        timing.gapSeconds += shift->gaps * kHour;
        if (shift->gaps > 0) timing.longestGap = std::max(timing.longestGap, kHour);
    }
}

std::int64_t clockShiftsAtMost(const Timing& timing) {
    if (!timing.timed || timing.offsetStamps || timing.typicalYear) return 0;
    const std::int64_t span = timing.scale.seconds(timing.last) - timing.scale.seconds(timing.first);
    return std::min<std::int64_t>(yearsOf(span), ClockShift::kKept);
}

Timing timeRecords(const RecordTimes& times, const TimingOptions& options) {
    TimeFacts facts;
    for (std::size_t i = 0; i < times.size(); ++i) facts.add(times[i]);
    Timing timing = settleTiming(facts, options);
    const auto n = static_cast<std::int64_t>(times.size());
    timing.seconds.assign(times.size(), kHour);
    if (!timing.timed) return timing;
    StepWalk walk(timing.scale, n, 0, n);
    for (std::size_t i = 0; i < times.size(); ++i)
        walk.push(times[i],
                  [&](const WeighedRecord& w) { timing.seconds[static_cast<std::size_t>(w.index)] = w.seconds; });
    finishTiming(timing, walk.tally());
    if (!timing.daylightSaving.empty())
        for (const ClockShift* shift : {&walk.tally().forward, &walk.tally().back})
            for (const auto& [record, usual] : shift->records)
                timing.seconds[static_cast<std::size_t>(record)] = static_cast<std::int32_t>(usual);
    return timing;
}

}  // namespace tembrix
