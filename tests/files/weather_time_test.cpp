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

// Records every `step` seconds of 2021 local time from a day of the year, as stamps.
std::vector<RecordTime> every(int step, int fromSecond, int toSecond, int year = 2021) {
    using namespace std::chrono;
    std::vector<RecordTime> times;
    for (int s = fromSecond; s < toSecond; s += step) {
        const sys_days start{std::chrono::year{year} / 1 / 1};
        const auto at = start + seconds{s};
        const year_month_day d{floor<days>(at)};
        times.push_back({static_cast<std::int16_t>(int(d.year())), static_cast<std::int8_t>(unsigned(d.month())),
                         static_cast<std::int8_t>(unsigned(d.day())),
                         static_cast<std::int32_t>((at - floor<days>(at)).count()), 0, false});
    }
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

TEST(WeatherTime, DaylightSavingAndUtcOffsets) {
    // 2021 in local time with DST: 02:00 on 14 March missing, 01:00 on 7 November twice.
    std::vector<RecordTime> t = every(3600, 0, 365 * 86400);
    const auto at = [&](int month, int day, int hour) {
        return std::find_if(t.begin(), t.end(), [&](const RecordTime& r) {
            return r.month == month && r.day == day && r.seconds == hour * 3600;
        });
    };
    t.erase(at(3, 14, 2));
    t.insert(at(11, 7, 1), *at(11, 7, 1));
    const Timing dst = timeRecords(t, {});
    EXPECT_EQ(dst.daylightSaving, "forward 2021-03-14, back 2021-11-07");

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
