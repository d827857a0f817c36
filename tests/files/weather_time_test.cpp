#include "files/weather_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

namespace tembrix {
namespace {

TEST(WeatherTime, StampsAndTheirOffsets) {
    struct Case {
        const char* text;
        int year, month, day, seconds, offset;  // year 0: refused
        bool hasOffset = false;
    };
    const Case cases[] = {
        {"2021-06-01 07:30", 2021, 6, 1, 27000, 0},
        {"2021-06-01T07:30:15", 2021, 6, 1, 27015, 0},
        {"2021/06/01 07:30", 2021, 6, 1, 27000, 0},
        {"06/01/2021 24:00", 2021, 6, 1, 86400, 0},
        {"01.06.2021 7:05", 2021, 6, 1, 25500, 0},
        {"2021-06-01T07:30:00Z", 2021, 6, 1, 27000, 0, true},
        {"2021-06-01T07:30:00+05:30", 2021, 6, 1, 27000, 330, true},
        {"2021-06-01 07:30-0600", 2021, 6, 1, 27000, -360, true},
        {"2021-06-01T07:30:00.250-03", 2021, 6, 1, 27000, -180, true},
        {"2021-02-29 01:00", 0, 0, 0, 0, 0},
        {"2021-13-01 01:00", 0, 0, 0, 0, 0},
        {"2021-06-01 25:00", 0, 0, 0, 0, 0},
        {"2021-06-01 07:30 CET", 0, 0, 0, 0, 0},
        {"1622530800", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto t = parseStamp(c.text);
        if (c.year == 0) {
            EXPECT_FALSE(t) << c.text;
            continue;
        }
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->year, c.year) << c.text;
        EXPECT_EQ(t->month, c.month) << c.text;
        EXPECT_EQ(t->day, c.day) << c.text;
        EXPECT_EQ(t->seconds, c.seconds) << c.text;
        EXPECT_EQ(t->offsetMinutes, c.offset) << c.text;
        EXPECT_EQ(t->hasOffset, c.hasOffset) << c.text;
    }
}

// The stamp of a second of a year, in local time.
RecordTime stampAt(int second, int year = 2021) {
    using namespace std::chrono;
    const auto at = sys_days{std::chrono::year{year} / 1 / 1} + seconds{second};
    const year_month_day d{floor<days>(at)};
    return {static_cast<std::int16_t>(int(d.year())),
            static_cast<std::int8_t>(unsigned(d.month())),
            static_cast<std::int8_t>(unsigned(d.day())),
            static_cast<std::int32_t>((at - floor<days>(at)).count()),
            0,
            false};
}

// Records every `step` seconds of 2021 local time from a day of the year, as stamps.
std::vector<RecordTime> every(int step, int fromSecond, int toSecond, int year = 2021) {
    std::vector<RecordTime> times;
    for (int s = fromSecond; s < toSecond; s += step) times.push_back(stampAt(s, year));
    return times;
}

std::int64_t total(const Timing& t) { return std::accumulate(t.seconds.begin(), t.seconds.end(), std::int64_t{0}); }

TEST(WeatherTime, RecordsStandForTheirStepsAndGapsForTheStepsAround) {
    constexpr int kYear = 365 * 86400;
    // Ten months of 10-minute records and two of hourly ones: 8760 hours.
    const int november = (365 - 61) * 86400;
    std::vector<RecordTime> mixed = every(600, 0, november);
    const auto hourly = every(3600, november, kYear);
    mixed.insert(mixed.end(), hourly.begin(), hourly.end());
    const Timing m = timeRecords(mixed, {});
    EXPECT_EQ(total(m), std::int64_t{8760} * 3600);
    EXPECT_EQ(m.gaps, 0);
    EXPECT_FALSE(m.typicalYear);

    // A gap of 10 hours in hourly records stands for one hour, once.
    std::vector<RecordTime> gap = every(3600, 0, 100 * 3600);
    gap.erase(gap.begin() + 50, gap.begin() + 59);
    const Timing g = timeRecords(gap, {});
    EXPECT_EQ(g.gaps, 1);
    EXPECT_EQ(g.longestGap, 9 * 3600);
    EXPECT_EQ(total(g), std::int64_t{91} * 3600);

    // A repeated time counts once; a step back is an ordering fault.
    std::vector<RecordTime> faults = every(3600, 0, 48 * 3600);
    faults.insert(faults.begin() + 10, faults[10]);
    std::swap(faults[30], faults[31]);
    const Timing f = timeRecords(faults, {});
    EXPECT_EQ(f.duplicates, 1);
    EXPECT_EQ(f.orderFaults, 1);
    EXPECT_EQ(f.seconds[10], 0);
}

TEST(WeatherTime, TypicalYearsTakeTheirMonthsFromSeveralYears) {
    // January of 1990 and February of 1985, then March of 2001.
    std::vector<RecordTime> t = every(3600, 0, 31 * 86400, 1990);
    for (const RecordTime& r : every(3600, 31 * 86400, 59 * 86400, 1985)) t.push_back(r);
    for (const RecordTime& r : every(3600, 59 * 86400, 90 * 86400, 2001)) t.push_back(r);
    const Timing typical = timeRecords(t, {});
    EXPECT_TRUE(typical.typicalYear);
    EXPECT_EQ(typical.sourceYear[0], 1990);
    EXPECT_EQ(typical.sourceYear[1], 1985);
    EXPECT_EQ(typical.sourceYear[2], 2001);
    EXPECT_EQ(typical.sourceYear[3], 0);
    EXPECT_EQ(typical.gaps, 0);
    EXPECT_EQ(total(typical), std::int64_t{90} * 86400);
    // Years in a row come back to January: no typical year.
    std::vector<RecordTime> twoYears = every(3600, 0, 365 * 86400, 2019);
    for (const RecordTime& r : every(3600, 0, 365 * 86400, 2021)) twoYears.push_back(r);
    EXPECT_FALSE(timeRecords(twoYears, {}).typicalYear);
}

// A year of records every `step` seconds whose clock runs an hour ahead of
// standard time from `forward` to `back` (seconds of standard time in the
// year; with back before forward, the hour ahead spans the turn of the year).
std::vector<RecordTime> clockAhead(int step, int forward, int back) {
    std::vector<RecordTime> times;
    for (int s = 0; s < 365 * 86400; s += step) {
        const bool ahead = forward < back ? s >= forward && s < back : s < back || s >= forward;
        times.push_back(stampAt(ahead ? s + 3600 : s));
    }
    return times;
}

constexpr int at(int dayOfYear, int hour) { return dayOfYear * 86400 + hour * 3600; }

TEST(WeatherTime, DaylightSavingInEitherHemisphere) {
    // 2021: 14 March is day 72, 7 November 310, 4 April 93, 3 October 275.
    std::vector<RecordTime> stray = every(3600, 0, 365 * 86400);
    stray.insert(stray.begin() + 2400, stray[2400]);
    stray.erase(stray.begin() + 2600);
    std::vector<RecordTime> duplicates = clockAhead(3600, at(72, 2), at(310, 1));
    for (int i = 1; i <= 5; ++i) duplicates.insert(duplicates.begin() + i * 1000, duplicates[i * 1000]);
    const struct {
        const char* what;
        std::vector<RecordTime> times;
        const char* daylightSaving;
        std::int64_t duplicates = 0, orderFaults = 0, gaps = 0;
    } cases[] = {
        {"north, hourly", clockAhead(3600, at(72, 2), at(310, 1)), "forward 2021-03-14, back 2021-11-07"},
        {"north, 10 minutes", clockAhead(600, at(72, 2), at(310, 1)), "forward 2021-03-14, back 2021-11-07"},
        {"south, hourly", clockAhead(3600, at(275, 2), at(93, 2)), "forward 2021-10-03, back 2021-04-04"},
        {"south, 30 minutes", clockAhead(1800, at(275, 2), at(93, 2)), "forward 2021-10-03, back 2021-04-04"},
        {"standard time all year", every(3600, 0, 365 * 86400), ""},
        {"a repeated and a missing hour a week apart", stray, "", 1},
        {"more repeated hours than years", duplicates, "", 6},
        {"10 minutes, an hour skipped and none repeated", clockAhead(600, at(72, 2), 365 * 86400), "", 0, 0, 1},
        {"10 minutes, an hour repeated and none skipped", clockAhead(600, 0, at(310, 1)), "", 0, 1},
    };
    for (const auto& c : cases) {
        const Timing t = timeRecords(c.times, {});
        EXPECT_EQ(t.daylightSaving, c.daylightSaving) << c.what;
        EXPECT_EQ(t.duplicates, c.duplicates) << c.what;
        EXPECT_EQ(t.orderFaults, c.orderFaults) << c.what;
        EXPECT_EQ(t.gaps, c.gaps) << c.what;
        EXPECT_EQ(t.gapSeconds, c.gaps * 3600) << c.what;
        // The clock's shifts neither add time nor lose it.
        EXPECT_EQ(total(t), std::int64_t{8760} * 3600) << c.what;
    }
}

// Times records as a file read in chunks is timed: the facts of each part
// joined, each part weighed apart with the times on either side of it, the
// tallies joined, and a record at a shift of the clock standing for its
// usual step once the file is found in daylight-saving time.
Timing timeInParts(const std::vector<RecordTime>& times, const std::vector<std::size_t>& cuts) {
    std::vector<std::size_t> bounds{0};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(times.size());
    std::vector<TimeFacts> facts(bounds.size() - 1);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        for (std::size_t i = bounds[k]; i < bounds[k + 1]; ++i) facts[k].add(times[i]);
    TimeFacts all;
    for (const TimeFacts& f : facts) all.join(f);
    Timing timing = settleTiming(all, {});
    timing.seconds.assign(times.size(), 3600);
    if (!timing.timed) return timing;
    const auto n = static_cast<std::int64_t>(times.size());
    StepTally tally;
    std::vector<WeighedRecord> weighed;
    TimeFacts before;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        TimeFacts after;
        for (std::size_t j = k + 1; j < facts.size(); ++j) after.join(facts[j]);
        const auto from = static_cast<std::int64_t>(bounds[k]), to = static_cast<std::int64_t>(bounds[k + 1]);
        StepWalk walk(timing.scale, n, from, to);
        const std::vector<RecordTime> head = before.tail();
        const auto take = [&](const WeighedRecord& w) { weighed.push_back(w); };
        for (std::int64_t i = walk.firstNeeded(); i < from; ++i)
            walk.push(head.at(head.size() - static_cast<std::size_t>(from - i)), take);
        for (std::int64_t i = from; i < to; ++i) walk.push(times[static_cast<std::size_t>(i)], take);
        for (std::int64_t i = to; i <= walk.lastNeeded(); ++i)
            walk.push(after.head().at(static_cast<std::size_t>(i - to)), take);
        tally.join(walk.tally());
        before.join(facts[k]);
    }
    finishTiming(timing, tally);
    EXPECT_EQ(weighed.size(), times.size());
    for (const WeighedRecord& w : weighed)
        timing.seconds[static_cast<std::size_t>(w.index)] =
            !timing.daylightSaving.empty() && w.shift != WeighedRecord::Shift::None ? static_cast<std::int32_t>(w.usual)
                                                                                    : w.seconds;
    return timing;
}

TEST(WeatherTime, PartsAreTimedAsTheWhole) {
    std::vector<RecordTime> faults = every(3600, 0, 400 * 3600);
    faults.insert(faults.begin() + 30, faults[30]);
    std::swap(faults[200], faults[201]);
    faults.erase(faults.begin() + 300, faults.begin() + 320);
    std::vector<RecordTime> typical = every(1800, 0, 31 * 86400, 1990);
    for (const RecordTime& r : every(1800, 31 * 86400, 59 * 86400, 1985)) typical.push_back(r);
    std::vector<RecordTime> utc = every(600, 0, 20 * 86400);
    for (RecordTime& r : utc) r.hasOffset = true;
    std::vector<RecordTime> untimed = every(3600, 0, 100 * 3600);
    untimed[70].month = 0;
    const struct {
        const char* what;
        std::vector<RecordTime> times;
    } cases[] = {
        {"daylight-saving time, north", clockAhead(3600, at(72, 2), at(310, 1))},
        {"daylight-saving time, south", clockAhead(1800, at(275, 2), at(93, 2))},
        {"an hour skipped, none repeated", clockAhead(600, at(72, 2), 365 * 86400)},
        {"a duplicate, a step back, a gap", faults},
        {"a typical year", typical},
        {"stamps in UTC", utc},
        {"a record without time", untimed},
        {"three records", every(3600, 0, 3 * 3600)},
    };
    for (const auto& c : cases) {
        const Timing whole = timeRecords(c.times, {});
        const std::size_t n = c.times.size();
        const std::vector<std::vector<std::size_t>> cutSets = {
            {},
            {n / 3, n / 3},
            {std::min<std::size_t>(n, 7)},
            {n - std::min<std::size_t>(n, 7)},
            {std::min<std::size_t>(n, 12), std::min<std::size_t>(n, 25), std::min<std::size_t>(n, 26)},
        };
        for (const auto& cuts : cutSets) {
            const Timing t = timeInParts(c.times, cuts);
            const std::string at = std::string(c.what) + ", cut at " + std::to_string(cuts.empty() ? 0 : cuts[0]);
            EXPECT_EQ(t.seconds, whole.seconds) << at;
            EXPECT_EQ(t.daylightSaving, whole.daylightSaving) << at;
            EXPECT_EQ(t.medianStep, whole.medianStep) << at;
            EXPECT_EQ(t.typicalYear, whole.typicalYear) << at;
            EXPECT_EQ(t.sourceYear, whole.sourceYear) << at;
            EXPECT_EQ(std::vector<std::int64_t>({t.duplicates, t.orderFaults, t.gaps, t.longestGap, t.gapSeconds}),
                      std::vector<std::int64_t>(
                          {whole.duplicates, whole.orderFaults, whole.gaps, whole.longestGap, whole.gapSeconds}))
                << at;
        }
    }
}

TEST(WeatherTime, UtcOffsets) {
    // Stamps in UTC: the hour of local standard time comes from the offset given.
    std::vector<RecordTime> utc = every(3600, 0, 48 * 3600);
    for (RecordTime& r : utc) r.hasOffset = true;
    const Timing asUtc = timeRecords(utc, {});
    EXPECT_TRUE(asUtc.offsetStamps);
    EXPECT_FALSE(asUtc.localTime);
    const Timing houston = timeRecords(utc, {false, -6.0});
    EXPECT_EQ(localClock(utc[6], houston).hour, 0);
    EXPECT_EQ(localClock(utc[0], houston).month, 12);  // 00:00 UTC on 1 January is 18:00 on 31 December
    EXPECT_EQ(localClock(utc[0], houston).hour, 18);
}

}  // namespace
}  // namespace tembrix
