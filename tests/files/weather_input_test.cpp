#include "files/weather_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "files/block_digest.h"
#include "files/prb_file.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

const char* kEpwHeader =
    "LOCATION,HOUSTON,TX,USA,TMY2-12960,722430,29.98,-95.37,-6.0,33.0\n"
    "DESIGN CONDITIONS,0\n"
    "TYPICAL/EXTREME PERIODS,0\n"
    "GROUND TEMPERATURES,0\n"
    "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\n"
    "COMMENTS 1,test\n"
    "COMMENTS 2,test\n"
    "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";

std::string epwRow(const std::string& t, const std::string& rh, const std::string& p) {
    return "1982,1,1,1,60,A7A7," + t + ",10.6," + rh + "," + p + ",0,0,346\r\n";
}

struct Read {
    WeatherFileSummary summary;
    std::vector<HourlyObservation> hours;
};

Read readText(const test::TempDir& dir, const std::string& name, const std::string& text,
              const WeatherOptions& options = {}) {
    Read r;
    r.summary =
        readWeatherFile(dir.write(name, text), options, [&](const HourlyObservation& h) { r.hours.push_back(h); });
    return r;
}

std::string errorOf(const test::TempDir& dir, const std::string& name, const std::string& text,
                    const WeatherOptions& options = {}) {
    try {
        readText(dir, name, text, options);
    } catch (const InputError& e) {
        return e.what();
    }
    return "no error";
}

TEST(WeatherInput, EpwSkipsAndCountsMissingAndImpossibleValues) {
    test::TempDir dir;
    std::string text = kEpwHeader;
    text += epwRow("20.5", "50.5", "101200");  // valid
    text += epwRow("99.9", "50", "101200");    // missing temperature
    text += epwRow("20", "999", "101200");     // missing humidity
    text += epwRow("99.9", "999", "101200");   // both missing: one hour skipped
    text += epwRow("20", "105", "101200");     // impossible humidity
    text += epwRow("20", "-1", "101200");      // impossible humidity
    text += epwRow("-95", "50", "101200");     // impossible temperature
    text += epwRow("-3.5", "100", "999999");   // valid, pressure missing
    text += "\r\n";                            // a blank last line is no hour
    Read r = readText(dir, "h.epw", text);
    EXPECT_STREQ(r.summary.format->name, "EPW");
    EXPECT_EQ(r.summary.location, "HOUSTON, TX, USA");
    EXPECT_EQ(r.summary.rows, 8);
    EXPECT_EQ(r.summary.valid, 2);
    EXPECT_EQ(r.summary.missing, 3);
    EXPECT_EQ(r.summary.impossible, 3);
    EXPECT_EQ(r.summary.pressureFromElevation, 1);
    ASSERT_EQ(r.hours.size(), 2u);
    EXPECT_EQ(r.hours[0].temperature, 20.5);
    EXPECT_EQ(r.hours[0].humidity, 50.5);
    EXPECT_EQ(r.hours[0].pressure, 101200.0);
    EXPECT_EQ(r.hours[1].temperature, -3.5);
    // Standard atmosphere at the file's 33 m: about 12 Pa less per metre.
    EXPECT_NEAR(r.hours[1].pressure, 101325.0 - 33 * 11.95, 5.0);
}

TEST(WeatherInput, PlaceNameLeavesOutEmptyParts) {
    test::TempDir dir;
    const std::string rest = std::string(kEpwHeader).substr(std::string(kEpwHeader).find("\nDESIGN"));
    const struct {
        const char* location;
        const char* name;
    } cases[] = {
        {"LOCATION,,MS,USA", "MS, USA"},
        {"LOCATION, ,,", ""},
        {"LOCATION,GULFPORT,,USA", "GULFPORT, USA"},
    };
    for (const auto& c : cases) {
        const std::string text = c.location + std::string(",src,0,0,0,0,10") + rest + epwRow("20", "50", "101200");
        EXPECT_EQ(readText(dir, "p.epw", text).summary.location, c.name) << c.location;
    }
    EXPECT_EQ(readText(dir, "p.tmy3",
                       "722020,\"\",FL,-5.0,25.817,-80.300,2400\n"
                       "Date (MM/DD/YYYY),Time (HH:MM),RHum (%),Pressure (mbar),Dry-bulb (C)\n"
                       "01/01/1995,01:00,90,1020,19.4\n")
                  .summary.location,
              "FL");
}

TEST(WeatherInput, Tmy3ColumnsFoundByName) {
    test::TempDir dir;
    Read r = readText(dir, "m.tmy3",
                      "722020,\"MIAMI INTL AP\",FL,-5.0,25.817,-80.300,2400\n"
                      "Date (MM/DD/YYYY),Time (HH:MM),RHum (%),Pressure (mbar),Dry-bulb (C)\n"
                      "01/01/1995,01:00,90,1020,19.4\n"
                      "01/01/1995,02:00,90,-9900,18.9\n"
                      "01/01/1995,03:00,-9900,1020,18.9\n"
                      "01/01/1995,04:00,101,1020,18.9\n");
    EXPECT_STREQ(r.summary.format->name, "TMY3");
    EXPECT_EQ(r.summary.location, "MIAMI INTL AP, FL");
    EXPECT_EQ(r.summary.elevation, 2400.0);
    EXPECT_EQ(r.summary.rows, 4);
    EXPECT_EQ(r.summary.missing, 1);
    EXPECT_EQ(r.summary.impossible, 1);
    ASSERT_EQ(r.hours.size(), 2u);
    EXPECT_EQ(r.hours[0].temperature, 19.4);
    EXPECT_EQ(r.hours[0].humidity, 90.0);
    EXPECT_EQ(r.hours[0].pressure, 102000.0);          // mbar to pascal
    EXPECT_NEAR(r.hours[1].pressure, 75600.0, 100.0);  // from the 2400 m elevation
}

TEST(WeatherInput, NamedColumnsWithMissingMarks) {
    test::TempDir dir;
    WeatherOptions o;
    o.columns = {"air temp (C)", "rh", "p"};
    o.elevation = 1000.0;
    Read r = readText(dir, "c.csv",
                      "time,\"air temp (C)\",rh,p\r\n"
                      "0, 21.5 ,60,1000\r\n"
                      "1,NA,60,1000\r\n"
                      "2,21,,1000\r\n"
                      "3,21,nan,1000\r\n"
                      "4,+22,61,\r\n",
                      o);
    EXPECT_STREQ(r.summary.format->name, "CSV");
    EXPECT_EQ(r.summary.rows, 5);
    EXPECT_EQ(r.summary.missing, 3);
    ASSERT_EQ(r.hours.size(), 2u);
    EXPECT_EQ(r.hours[0].temperature, 21.5);
    EXPECT_EQ(r.hours[0].pressure, 100000.0);  // hPa to pascal
    EXPECT_EQ(r.hours[1].temperature, 22.0);
    EXPECT_NEAR(r.hours[1].pressure, 89875.0, 5.0);  // standard atmosphere at 1000 m
}

// A spreadsheet's "CSV UTF-8" begins with a byte order mark: the header's
// first column name is found all the same, and the rows read as without it.
TEST(WeatherInput, ByteOrderMarkBeforeTheHeaderIsSkipped) {
    test::TempDir dir;
    WeatherOptions o;
    o.columns = {"temp", "rh", ""};
    const std::string rows = "temp,rh\r\n20,50\r\n21,55\r\n";
    const Read plain = readText(dir, "plain.csv", rows, o);
    const Read marked = readText(dir, "bom.csv", "\xEF\xBB\xBF" + rows, o);
    EXPECT_STREQ(marked.summary.format->name, "CSV");
    EXPECT_EQ(marked.summary.rows, 2);
    ASSERT_EQ(marked.hours.size(), plain.hours.size());
    for (std::size_t i = 0; i < plain.hours.size(); ++i) {
        EXPECT_EQ(marked.hours[i].temperature, plain.hours[i].temperature);
        EXPECT_EQ(marked.hours[i].humidity, plain.hours[i].humidity);
    }
}

TEST(WeatherInput, MalformedInputNamesFileAndLine) {
    test::TempDir dir;
    const std::string p = dir.path().string() + "/";
    // Named option sets, not {} in the table: GCC 12 at -O3 takes the
    // table's value-initialised members for uninitialised (-Wmaybe-uninitialized).
    const WeatherOptions fromFile;
    WeatherOptions columns;
    columns.columns = {"temp", "rh", ""};
    struct Case {
        const char* name;
        std::string text;
        WeatherOptions options;
        std::string error;
    };
    const Case cases[] = {
        {"a.epw", std::string(kEpwHeader) + epwRow("20", "50", "101200") + epwRow("2O.5", "50", "101200"), fromFile,
         p + "a.epw:10: dry bulb temperature '2O.5' is not a number"},
        {"b.epw", std::string(kEpwHeader) + "1982,1,1,1,60\n", fromFile,
         p + "b.epw:9: expected at least 9 comma-separated fields, found 5"},
        {"c.epw", "LOCATION,X,Y,Z,a,1,2,3,4,5\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\n", fromFile,
         p + "c.epw:3: the file ends inside the EPW header"},
        {"d.epw", "LOCATION,X,Y,Z,a,1,2,3,4,high\nx\n", fromFile, p + "d.epw:1: elevation 'high' is not a number"},
        {"e.csv", "a,b\n20,50\n", fromFile,
         p + "e.csv:1: not an EPW or TMY3 file; for a CSV with named columns give --temp-col and --rh-col"},
        {"f.csv", "t2,rh\n20,50\n", columns, p + "f.csv:1: no column named 'temp' (given by --temp-col)"},
        {"g.csv", "temp,rh\n20,5O\n", columns, p + "g.csv:2: rh '5O' is not a number"},
        {"j.csv", "temp,rh\n20,50\ninf,50\n", columns, p + "j.csv:3: temp 'inf' is not a number"},
        {"k.epw", std::string(kEpwHeader) + epwRow("nan", "50", "101200"), fromFile,
         p + "k.epw:9: dry bulb temperature 'nan' is not a number"},
        {"h.csv", "", columns, p + "h.csv:1: the file is empty"},
        {"i.tmy3", "1,\"X\",FL,-5,1,2,11\nDate (MM/DD/YYYY),Time (HH:MM),Dry-bulb (C)\n", fromFile,
         p + "i.tmy3:2: no column named 'RHum (%)'"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(dir, c.name, c.text, c.options), c.error) << c.name;
}

// Seven years of Houston, about 10 MB: a file read in chunked passes.
std::string severalYears(std::string_view fault = {}, std::string_view later = {}) {
    const std::string year = test::readFile(std::filesystem::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw");
    std::size_t dataAt = 0;
    for (int line = 0; line < 8; ++line) dataAt = year.find('\n', dataAt) + 1;
    std::string text = year;
    for (int y = 1; y < 7; ++y) {
        if (y == 3) text += fault;
        if (y == 5) text += later;
        text.append(year, dataAt);
    }
    return text;
}

struct Binned {
    WeatherFileSummary summary;
    StationBins bins;
    std::uint64_t digest = 0;
    std::int64_t lastBytes = 0;
};

Binned binOpened(const std::filesystem::path& path, unsigned threads, const ByteProgress& more = {},
                 const WeatherOptions& options = {}) {
    Binned b;
    b.summary = binWeatherDescriptor(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC), path, options, b.bins, {}, true, {},
        [&](std::int64_t n) {
            b.lastBytes = n;
            if (more) more(n);
        },
        b.digest, threads);
    return b;
}

// The same rows with CR LF line ends, and with every 997th row's source
// flags in quotes (a row read by splitting), a few blanks before a number
// and a blank line among them.
std::vector<std::string> severalYearsForms() {
    const std::string text = severalYears();
    std::string crlf, mixed;
    std::size_t line = 0;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1, ++line) {
        end = text.find('\n', at);
        std::string row = text.substr(at, end - at);
        crlf += row + "\r\n";
        if (line > 8 && line % 997 == 0) {
            std::size_t flags = 0;  // where field 5 begins
            for (int comma = 0; comma < 5; ++comma) flags = row.find(',', flags) + 1;
            const std::size_t comma = row.find(',', flags);
            row.insert(comma + 1, "  ");
            row.insert(comma, "\"");
            row.insert(flags, "\"");
        }
        mixed += row + (line == 5000 ? "\n \n" : "\n");
    }
    return {text, crlf, mixed};
}

// A large file is read in chunks on threads, twice (times, then bins): on
// any number of threads it gives what one reading of its rows in turn
// gives, and the digest of all its bytes.
TEST(WeatherInput, ChunkedPassesGiveWhatOneReadGives) {
    test::TempDir dir;
    for (const std::string& text : severalYearsForms()) {
        const std::filesystem::path path = dir.write("seven.epw", text);
        StationBins reference;
        const WeatherFileSummary one = readWeatherFile(path, {}, [&](const HourlyObservation& h) { reference.add(h); });
        BlockDigest all;
        all.add(text.data(), text.size());
        for (const unsigned threads : {1u, 3u, 15u}) {
            const Binned b = binOpened(path, threads);
            EXPECT_EQ(b.summary.rows, one.rows) << threads;
            EXPECT_EQ(b.summary.valid, one.valid) << threads;
            EXPECT_EQ(b.summary.validSeconds, one.validSeconds) << threads;
            EXPECT_EQ(b.summary.monthSeconds, one.monthSeconds) << threads;
            EXPECT_EQ(b.bins.cells(), reference.cells()) << threads;
            for (const PrbVariable v : {PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression})
                EXPECT_EQ(b.bins.classes(v).entries(), reference.classes(v).entries()) << threads;
            EXPECT_EQ(b.digest, joinBlockDigests(all.blocks())) << threads;
            EXPECT_EQ(b.lastBytes, static_cast<std::int64_t>(text.size())) << threads;
        }
    }
}

// A fault is named by its line on any number of threads; a file changed
// between the passes is no file of one content.
TEST(WeatherInput, ChunkedPassesNameFaultsAndSeeChanges) {
    test::TempDir dir;
    // The first pass reads the times alone; the first fault is still the
    // first in the file, a value's before a later time's.
    const std::string badValue = "1982,1,1,1,60,A7A7,2O.5,10.6,50,101200\n";
    const std::string badMonth = "1982,13,1,1,60,A7A7,20.5,10.6,50,101200\n";
    const std::filesystem::path faulty = dir.write("faulty.epw", severalYears(badValue, badMonth));
    const std::filesystem::path timeFault = dir.write("month.epw", severalYears({}, badMonth));
    const std::string line = ":" + std::to_string(8 + 3 * 8760 + 1) + ": ";
    WeatherOptions times;
    times.needTimes = true;
    struct Case {
        std::filesystem::path file;
        WeatherOptions options;
        std::string error;
    };
    const Case cases[] = {
        {faulty, {}, faulty.string() + line + "dry bulb temperature '2O.5' is not a number"},
        {faulty, times, faulty.string() + line + "dry bulb temperature '2O.5' is not a number"},
        {timeFault, times,
         timeFault.string() + ":" + std::to_string(8 + 5 * 8760 + 1) + ": the month of '13' is not 1 to 12"},
    };
    for (const Case& c : cases) {
        for (const unsigned threads : {1u, 3u, 15u}) {
            try {
                binOpened(c.file, threads, {}, c.options);
                ADD_FAILURE() << "no fault found on " << threads;
            } catch (const InputError& e) {
                EXPECT_EQ(e.what(), c.error) << threads;
            }
        }
    }
    const std::string text = severalYears();
    const std::filesystem::path path = dir.write("seven.epw", text);
    for (const unsigned threads : {1u, 3u}) {
        bool changed = false;
        const auto change = [&](std::int64_t n) {
            if (changed || n < static_cast<std::int64_t>(text.size())) return;
            changed = true;  // all read once: a temperature is changed in place
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            auto at = text.find('\n', text.size() / 2) + 1;
            for (int comma = 0; comma < 6; ++comma) at = text.find(',', at) + 1;
            f.seekp(static_cast<std::streamoff>(at));
            f.put(text[at] == '9' ? '8' : '9');
        };
        try {
            binOpened(path, threads, change);
            ADD_FAILURE() << "no change seen on " << threads;
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), path.string() + ": changed while it was read") << threads;
        }
        EXPECT_TRUE(changed);
        dir.write("seven.epw", text);
    }
}

// A file's text read from a pipe: held in memory and read once.
Binned binPiped(const std::string& text, const WeatherOptions& options, bool asRecorded) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::signal(SIGPIPE, SIG_IGN);  // a reader that fails closes its end
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    Binned b;
    try {
        b.summary = binWeatherDescriptor(fds[0], "pipe.csv", options, b.bins, {}, asRecorded, {}, {}, b.digest, 1);
    } catch (const InputError& e) {
        ADD_FAILURE() << e.what();
    }
    writer.join();
    return b;
}

// Five years of hourly rows stamped in local time an hour ahead from early
// March to early November (ten hours of 1992 missing), or in UTC; the
// temperature in tenths of a degree, or in whole degF written in degC. A
// long note ends each row, so that few rows make a file read in chunks.
std::string hourlyYears(bool utc, bool wholeFahrenheit) {
    using namespace std::chrono;
    const std::string note(200, 'n');
    std::string text = "time,temperature (C),humidity (%),pressure (hPa),note\n";
    const sys_seconds start = sys_days{year{1990} / 1 / 1};
    for (int h = 0; h < 5 * 8766; ++h) {
        if (h >= 2 * 8766 && h < 2 * 8766 + 10) continue;
        const sys_seconds at = start + hours{h};
        const year_month_day date{floor<days>(at)};
        const auto dayOfYear = (floor<days>(at) - sys_days{date.year() / 1 / 1}).count();
        const auto hour = (at - floor<days>(at)).count() / 3600;
        const bool ahead = !utc && (dayOfYear > 70 || (dayOfYear == 70 && hour >= 2)) &&
                           (dayOfYear < 300 || (dayOfYear == 300 && hour < 1));
        const sys_seconds shown = ahead ? at + hours{1} : at;
        const year_month_day d{floor<days>(shown)};
        const double f = 50 + 30 * std::sin(h * 0.0007) + 10 * std::sin(h * 0.26);
        const double t = wholeFahrenheit ? (std::round(f) - 32) * 5 / 9 : (f - 32) * 5 / 9;
        char row[96];
        std::snprintf(row, sizeof row, "%04d-%02u-%02u%c%02lld:00%s,%.1f,%d,%d,", int(d.year()), unsigned(d.month()),
                      unsigned(d.day()), utc ? 'T' : ' ',
                      static_cast<long long>((shown - floor<days>(shown)).count() / 3600), utc ? "Z" : "", t,
                      40 + h % 53, 1000 + h % 29);
        text += row;
        text += note;
        text += '\n';
    }
    return text;
}

// Large CSV files read in chunks on threads are timed, surveyed and binned
// as when they are held in memory and read once: the steps around each
// chunk's first and last records, daylight-saving time found from the
// whole file, readings spread by the survey of the first pass.
TEST(WeatherInput, ChunkedPassesTimeAndSurveyAsOneRead) {
    test::TempDir dir;
    WeatherOptions local;
    local.columns.time = "time";
    WeatherOptions utc = local;
    utc.utcOffset = -6.0;
    // Offsets leave the survey to a pass of its own; whole degF are spread.
    const struct {
        const char* what;
        std::string text;
        WeatherOptions options;
        bool asRecorded;
        const char* daylightSaving;
        bool spread;
    } cases[] = {
        {"local time", hourlyYears(false, false), local, true, "forward 1990-03-12, back 1990-10-28", false},
        {"UTC", hourlyYears(true, false), utc, false, "", false},
        {"whole degF", hourlyYears(false, true), local, false, "forward 1990-03-12, back 1990-10-28", true},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = dir.write("years.csv", c.text);
        const Binned held = binPiped(c.text, c.options, c.asRecorded);
        EXPECT_EQ(held.summary.timing.daylightSaving, c.daylightSaving) << c.what;
        EXPECT_EQ(held.summary.timing.gaps, 1) << c.what;
        EXPECT_EQ(held.summary.resolution.spread, c.spread) << c.what;
        for (const unsigned threads : {1u, 7u}) {
            StationBins bins;
            const WeatherFileSummary s = binWeatherReadings(path, c.options, bins, {}, c.asRecorded, {}, threads);
            const Timing &t = s.timing, &h = held.summary.timing;
            EXPECT_EQ(t.daylightSaving, h.daylightSaving) << c.what << threads;
            EXPECT_EQ(std::vector<std::int64_t>({t.medianStep, t.gaps, t.longestGap, t.duplicates, t.orderFaults}),
                      std::vector<std::int64_t>({h.medianStep, h.gaps, h.longestGap, h.duplicates, h.orderFaults}))
                << c.what << threads;
            EXPECT_EQ(s.validSeconds, held.summary.validSeconds) << c.what << threads;
            EXPECT_EQ(s.monthSeconds, held.summary.monthSeconds) << c.what << threads;
            EXPECT_EQ(s.resolution.byMonth, held.summary.resolution.byMonth) << c.what << threads;
            EXPECT_EQ(s.resolution.spread, c.spread) << c.what << threads;
            EXPECT_EQ(bins.cells(), held.bins.cells()) << c.what << threads;
            for (const PrbVariable v : {PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression})
                EXPECT_EQ(bins.classes(v).entries(), held.bins.classes(v).entries()) << c.what << threads;
        }
    }
}

TEST(WeatherInput, MissingFileIsAnInputError) {
    EXPECT_THROW(readWeatherFile("/nonexistent/x.epw", {}, [](const HourlyObservation&) {}), InputError);
}

}  // namespace
}  // namespace tembrix
