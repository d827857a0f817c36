// The shipped Houston EPW and Miami TMY3 files rewritten in the forms that
// users' files take (other units, separators, column names, time steps,
// time zones, half a year): each converts to the clean file's indices, or
// gives the warning or refusal its row names.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/prb_file.h"
#include "support/test_support.h"
#include "tools/prep_command.h"
#include "tools/report_accounting.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

const fs::path kWeather = TEMBRIX_WEATHER;

// One hour of a clean file, read here straight from its fields.
struct Hour {
    int month, day, hour;      // hour 1-24, ending at hour:00
    std::string t, rh, p, td;  // as written: degC, %, Pa, degC
};


std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<Hour> houstonHours() {
    std::vector<Hour> hours;
    const auto lines = linesOf(kWeather / "USA_TX_Houston.epw");
    for (std::size_t i = 8; i < lines.size(); ++i) {
        const auto f = test::commaFields(lines[i]);
        hours.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), f[6], f[8], f[9], f[7]});
    }
    return hours;
}

std::vector<Hour> miamiHours() {
    std::vector<Hour> hours;
    const auto lines = linesOf(kWeather / "FL-Miami_Intl_Ap.tmy3");
    const auto names = test::commaFields(lines[1]);
    const auto at = [&](const char* name) {
        return std::size_t(std::find(names.begin(), names.end(), name) - names.begin());
    };
    const std::size_t t = at("Dry-bulb (C)"), rh = at("RHum (%)"), p = at("Pressure (mbar)"), td = at("Dew-point (C)");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto f = test::commaFields(lines[i]);
        const double pa = std::stod(f[p]) * 100;
        hours.push_back({std::stoi(f[0].substr(0, 2)), std::stoi(f[0].substr(3, 2)), std::stoi(f[1].substr(0, 2)), f[t],
                         f[rh], std::to_string(std::lround(pa)), f[td]});
    }
    return hours;
}

std::string number(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// "2021-MM-DD HH:MM" of a minute within an hour, stamped at its start, as
// records that stand for the time until the next one are.
std::string stamp(const Hour& h, int minute = 0, const char* sep = " ") {
    char text[32];
    std::snprintf(text, sizeof text, "2021-%02d-%02d%s%02d:%02d", h.month, h.day, sep, h.hour - 1, minute);
    return text;
}

using Row = std::function<std::string(const Hour&)>;

std::string csv(const std::vector<Hour>& hours, const std::string& header, const Row& row, std::size_t count = 0) {
    std::string text = header + "\n";
    for (std::size_t i = 0; i < (count ? count : hours.size()); ++i) text += row(hours[i]);
    return text;
}

double hpa(const Hour& h) { return std::stod(h.p) / 100; }

struct Indices {
    int status = 0;
    std::string err;
    float wei = 0, eei = 0;
};

ProductionSpace kPs{10, 30, 55, 85};

AcceptableWeatherSpace awsOf() {
    AcceptableWeatherSpace aws;
    const float corners[5][8] = {{8, 95, 13, 95, 13, 45, 8, 45},
                                 {14, 95, 18, 92, 18, 45, 14, 45},
                                 {19, 90, 23, 86, 23, 45, 19, 45},
                                 {24, 84, 28, 78, 28, 45, 24, 45},
                                 {29, 75, 33, 65, 33, 40, 29, 42}};
    aws.stageCount = 5;
    for (int s = 0; s < 5; ++s) {
        const float* c = corners[s];
        aws.stages[static_cast<std::size_t>(s)] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
    }
    return aws;
}

// Prepares a station from one file with tembrix-prep and reads its indices.
Indices prepared(const test::TempDir& dir, const std::string& code, const fs::path& input,
                 std::vector<std::string> extra = {}) {
    // As recorded: the forms' values are not all on whole degrees as the clean file's are.
    std::vector<std::string> args{"--station", code, "--out", dir.path().string(), "--as-recorded"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(input.string());
    std::ostringstream out, err;
    Indices r;
    r.status = runPrep(args, out, err, std::chrono::hours(1));
    r.err = err.str();
    if (!fs::exists(dir.path() / (code + "a28.crs"))) return r;
    const EeiAccounting a = accountForEei(FileContext{dir.path(), {}}, code + "a28.crs", kPs, awsOf());
    r.wei = a.wei;
    r.eei = a.eei;
    return r;
}

struct Form {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    const char* warning;                        // in the summary; null: none
    bool sameIndices;                           // WEI and EEI within 0.05 point of the clean file's
    const char* time = "8760.0 hours of time";  // in the summary
};

std::vector<Form> formsOf(const std::vector<Hour>& hours) {
    const Row fahrenheit = [](const Hour& h) {
        return stamp(h) + "," + number(std::stod(h.t) * 1.8 + 32, 2) + "," + h.rh + "," + number(hpa(h), 2) + "\n";
    };
    const Row tenMinutes = [](const Hour& h) {
        std::string rows;
        for (int m = 0; m < 60; m += 10) rows += stamp(h, m) + "," + h.t + "," + h.rh + "," + number(hpa(h), 2) + "\n";
        return rows;
    };
    const Row hourly = [](const Hour& h) { return stamp(h) + "," + h.t + "," + h.rh + "," + number(hpa(h), 2) + "\n"; };
    const std::string plain = "time,temperature,humidity,pressure";
    const auto comma = [](std::string s) {
        for (char& c : s)
            if (c == '.') c = ',';
        return s;
    };
    return {
        {"degF found from the values",
         csv(hours, plain, fahrenheit),
         {},
         "temperature taken in \xC2\xB0"
         "F",
         true},
        {"degF named", csv(hours, "time,Temp (F),RH (%),P (hPa)", fahrenheit), {}, nullptr, true},
        {"degF given", csv(hours, plain, fahrenheit), {"--temp-unit", "F"}, nullptr, true},
        {"kelvin found from the values",
         csv(hours, plain,
             [](const Hour& h) {
                 return stamp(h) + "," + number(std::stod(h.t) + 273.15, 2) + "," + h.rh + "," + number(hpa(h), 2) +
                        "\n";
             }),
         {},
         "temperature taken in K",
         true},
        {"humidity as a fraction",
         csv(hours, plain,
             [](const Hour& h) {
                 return stamp(h) + "," + h.t + "," + number(std::stod(h.rh) / 100, 2) + "," + number(hpa(h), 2) + "\n";
             }),
         {},
         "humidity taken as a fraction",
         true},
        {"semicolons and decimal commas",
         csv(hours, "time;temperature;humidity;pressure",
             [&](const Hour& h) {
                 return stamp(h) + ";" + comma(h.t) + ";" + h.rh + ";" + comma(number(hpa(h), 1)) + "\n";
             }),
         {},
         nullptr,
         true},
        {"tabs",
         csv(hours, "time\ttemperature\thumidity\tpressure",
             [](const Hour& h) { return stamp(h) + "\t" + h.t + "\t" + h.rh + "\t" + number(hpa(h), 2) + "\n"; }),
         {},
         nullptr,
         true},
        {"synonyms, a byte order mark, quotes, separate date and time",
         csv(hours,
             "\xEF\xBB\xBF\"Date\",\"Time\",\"Temp_C\",\"Relative Humidity\",\"Station Pressure (hPa)\",\"SLP (hPa)\"",
             [](const Hour& h) {
                 const std::string s = stamp(h);
                 return "\"" + s.substr(5, 2) + "/" + s.substr(8, 2) + "/2021\",\"" + s.substr(11) + "\",\"" + h.t +
                        "\"," + h.rh + "," + number(hpa(h), 2) + ",1013.2\n";
             }),
         {},
         nullptr,
         true},
        {"ten months of 10-minute and two of hourly records",
         csv(hours, plain, [&](const Hour& h) { return h.month <= 10 ? tenMinutes(h) : hourly(h); }),
         {},
         nullptr,
         true},
        {"10-minute records", csv(hours, plain, tenMinutes), {}, nullptr, true},
        {"cut in half",
         csv(hours, plain, hourly, 4276),
         {},
         "the data cover 0.49 years",
         false,
         "4276.0 hours of time"},
    };
}

// The clean file gives no warning and names each month's source year.
void expectForms(const std::vector<Hour>& hours, const fs::path& clean, const std::string& sourceYears) {
    test::TempDir dir;
    const Indices base = prepared(dir, "base", clean);
    ASSERT_EQ(base.status, 0) << base.err;
    EXPECT_EQ(base.err.find("Warning"), std::string::npos) << base.err;
    EXPECT_NE(base.err.find(sourceYears), std::string::npos) << base.err;
    ASSERT_GT(base.wei, 1.0f);
    for (const Form& form : formsOf(hours)) {
        SCOPED_TRACE(form.what);
        const fs::path file = dir.write("form.csv", form.text);
        const Indices r = prepared(dir, "form", file, form.options);
        if (form.warning) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(std::string("Warning: ") + form.warning), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
        }
        EXPECT_NE(r.err.find(form.time), std::string::npos) << r.err;
        if (form.sameIndices) {
            EXPECT_NEAR(r.wei, base.wei, 0.05);
            EXPECT_NEAR(r.eei, base.eei, 0.05);
        }
    }
}

TEST(WeatherForms, HoustonInEveryFormGivesItsIndices) {
    expectForms(houstonHours(), kWeather / "USA_TX_Houston.epw",
                "Source year by month: Jan 1982 Feb 1980 Mar 1988 Apr 1990 May 1981 Jun 1971\n"
                "   Jul 1987 Aug 1989 Sep 1968 Oct 1974 Nov 1990 Dec 1978\n");
}

TEST(WeatherForms, MiamiInEveryFormGivesItsIndices) {
    expectForms(miamiHours(), kWeather / "FL-Miami_Intl_Ap.tmy3",
                "Source year by month: Jan 1995 Feb 1981 Mar 1988 Apr 2001 May 1990 Jun 1978\n"
                "   Jul 1990 Aug 1994 Sep 1978 Oct 1994 Nov 1977 Dec 2004\n");
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// "YYYY-MM-DDTHH:00:00Z" of an hour's start in local standard time hoursEast of UTC.
std::string utcStamp(const Hour& h, int hoursEast) {
    using namespace std::chrono;
    const sys_days day{year{2021} / h.month / h.day};
    const auto at = day + hours{h.hour - 1 - hoursEast};
    const year_month_day d{floor<days>(at)};
    const auto hour = duration_cast<hours>(at - floor<days>(at)).count();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:00:00Z", int(d.year()), unsigned(d.month()),
                  unsigned(d.day()), static_cast<long long>(hour));
    return text;
}

TEST(WeatherForms, UtcStampsNeedTheLocalOffsetForHoursOfTheDay) {
    test::TempDir dir;
    const std::vector<Hour> hours = houstonHours();
    const fs::path local = dir.write("local.csv", csv(hours, "time,temperature,humidity,pressure", [](const Hour& h) {
                                         return stamp(h) + "," + h.t + "," + h.rh + "," + number(hpa(h), 2) + "\n";
                                     }));
    const fs::path utc = dir.write("utc.csv", csv(hours, "time,temperature,humidity,pressure", [](const Hour& h) {
                                       return utcStamp(h, -6) + "," + h.t + "," + h.rh + "," + number(hpa(h), 2) + "\n";
                                   }));
    const std::vector<std::string> day{"--hours", "8-17"};
    const Indices base = prepared(dir, "locl", local, day);
    ASSERT_EQ(base.status, 0) << base.err;

    const Indices refused = prepared(dir, "utc1", utc, day);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the times carry UTC offsets; give --utc-offset H"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir.path() / "utc1a28.crs"));

    std::vector<std::string> offset = day;
    offset.insert(offset.end(), {"--utc-offset", "-6"});
    const Indices r = prepared(dir, "utc2", utc, offset);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(r.wei, base.wei, 0.05);
    EXPECT_NEAR(r.eei, base.eei, 0.05);
    // Taken as UTC the same hours are six hours off.
    const Indices wrong = prepared(dir, "utc3", utc, {"--hours", "8-17", "--utc-offset", "0"});
    EXPECT_GT(std::abs(wrong.wei - base.wei), 1.0f);
}

// The classes of a PRB file, by class value.
std::map<int, double> prbClasses(const fs::path& file) {
    std::map<int, double> classes;
    const auto lines = linesOf(file);
    for (std::size_t i = 3; i < lines.size() && lines[i].find("---") == std::string::npos; ++i)
        classes[std::stoi(lines[i].substr(0, 6))] = std::stod(lines[i].substr(6));
    return classes;
}

void expectSameClasses(const fs::path& a, const fs::path& b, double within) {
    SCOPED_TRACE(b.filename().string());
    const auto x = prbClasses(a), y = prbClasses(b);
    ASSERT_GT(x.size(), 10u);
    for (const auto& [k, share] : x) EXPECT_NEAR(y.count(k) ? y.at(k) : 0.0, share, within) << k;
    for (const auto& [k, share] : y) EXPECT_TRUE(x.count(k) || share < within) << k;
}

TEST(WeatherForms, PressureInKilopascalOrFromTheElevationGivesTheWetBulbs) {
    test::TempDir dir;
    const std::vector<Hour> hours = houstonHours();
    ASSERT_EQ(prepared(dir, "base", kWeather / "USA_TX_Houston.epw").status, 0);
    const fs::path kpa = dir.write("kpa.csv", csv(hours, "time,temperature,humidity,pressure (kPa)", [](const Hour& h) {
                                       return stamp(h) + "," + h.t + "," + h.rh + "," + number(hpa(h) / 10, 3) + "\n";
                                   }));
    const fs::path none = dir.write("none.csv", csv(hours, "time,temperature,humidity", [](const Hour& h) {
                                        return stamp(h) + "," + h.t + "," + h.rh + "\n";
                                    }));
    const Indices k = prepared(dir, "kpa0", kpa);
    EXPECT_NE(k.err.find("Pressure: 'pressure (kPa)', kPa from the column's name"), std::string::npos) << k.err;
    const Indices n = prepared(dir, "none", none, {"--elevation", "33"});
    EXPECT_NE(n.err.find("Pressure: none, the standard atmosphere at 33 m (given)"), std::string::npos) << n.err;
    const Indices seaLevel = prepared(dir, "sea0", none);
    EXPECT_NE(seaLevel.err.find("Pressure: none, the standard atmosphere at 0 m (none given)"), std::string::npos)
        << seaLevel.err;
    // The standard pressure at 0 m written in every record.
    const fs::path standard =
        dir.write("standard.csv", csv(hours, "time,temperature,humidity,pressure (Pa)",
                                      [](const Hour& h) { return stamp(h) + "," + h.t + "," + h.rh + ",101325\n"; }));
    ASSERT_EQ(prepared(dir, "std0", standard).status, 0);
    const auto file = [&](const char* code, const char* ending) { return dir.path() / (std::string(code) + ending); };
    for (const char* ending : {"TWB.PRB", "WBD.PRB"}) {
        expectSameClasses(file("base", ending), file("kpa0", ending), 0.0);
        // Without pressure the wet bulb is the one at the standard pressure of the elevation, exactly.
        expectSameClasses(file("std0", ending), file("sea0", ending), 0.0);
        // Houston's pressure varies from hour to hour (99.0 to 103.4 kPa): at
        // any one pressure, even its mean of 101.37 kPa, some wet bulbs move
        // by a few hundredths of a degC, and as whole degF and whole % its
        // readings repeat, so the hours of a reading near a class edge move
        // together: up to 8 hours (0.09 point) at 0 m, 19 (0.22) at its 33 m,
        // whose standard pressure is 0.44 % below its mean.
        expectSameClasses(file("base", ending), file("sea0", ending), 0.1);
        expectSameClasses(file("base", ending), file("none", ending), 0.25);
    }
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// Half a year converted in the program: the summary warns in colour 12,
// the joint map says so on row 30, and tembrix-report calls the station suspect.
TEST(WeatherForms, HalfAYearIsSuspectOnTheSummaryTheMapAndTheReport) {
    test::TempDir dir;
    std::string corners;
    for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
    dir.write("tembrix.dft",
              "r699a28.crs\r\n[Hualian]\r\n10@30@55@85@>>>@\r\n>>>@1@1@0@0@1@>>>@\r\n"
              "10 30 55 85\r\n0\r\n" +
                  corners);
    dir.write(
        "half.csv",
        csv(
            houstonHours(), "time,temperature,humidity,pressure",
            [](const Hour& h) { return stamp(h) + "," + h.t + "," + h.rh + "," + number(hpa(h), 2) + "\n"; }, 4276));
    const ScriptOutcome out =
        test::run(dir.path(), "{Enter}{Enter}l{Enter}half.csv{Enter}{Enter}{Enter}{snap} 5{Enter}a{Enter}1{Enter}");
    ASSERT_EQ(out.snaps.size(), 1u) << out.error;
    int warningRow = 0;
    for (int row = 1; row <= 25; ++row)
        if (test::rowBytes(out.snaps[0], row).find("Warning: the data cover 0.49 years") != std::string::npos)
            warningRow = row;
    ASSERT_GT(warningRow, 0) << test::rowBytes(out.snaps[0], 4);
    EXPECT_EQ(test::attrAt(out.snaps[0], warningRow, 3), "0c.");
    EXPECT_TRUE(test::rowBytes(out.snaps[0], 4).find("half.csv: CSV, 4276 records read") != std::string::npos);
    EXPECT_EQ(test::attrAt(out.snaps[0], 4, 3), "0b.");

    ASSERT_EQ(out.screen.mode, 12) << out.error;
    EXPECT_TRUE(test::rowBytes(out.screen, 30).starts_with("Suspect: the data cover 0.49 years"))
        << test::rowBytes(out.screen, 30);

    const test::ReportRun report = test::report({"--station", "halfa28.crs"}, dir.path());
    EXPECT_EQ(report.status, 1) << report.err;
    EXPECT_NE(report.out.find("suspect: the data cover 0.49 years"), std::string::npos) << report.out;
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// Prepared with the default binning, which spreads coarse readings.
Indices spreadIndices(const test::TempDir& dir, const std::string& code, const fs::path& input) {
    std::ostringstream out, err;
    Indices r;
    r.status =
        runPrep({"--station", code, "--out", dir.path().string(), input.string()}, out, err, std::chrono::hours(1));
    r.err = err.str();
    if (r.status != 0) return r;
    const EeiAccounting a = accountForEei(FileContext{dir.path(), {}}, code + "a28.crs", kPs, awsOf());
    r.wei = a.wei;
    r.eei = a.eei;
    return r;
}

TEST(WeatherForms, WholeFahrenheitWrittenAsSuchSpreadsAsTheCleanFileDoes) {
    // Miami's readings are whole degF written in tenths of a degC: written in
    // whole degF they are the same readings, spread over the same steps.
    test::TempDir dir;
    const Indices clean = spreadIndices(dir, "base", kWeather / "FL-Miami_Intl_Ap.tmy3");
    ASSERT_EQ(clean.status, 0) << clean.err;
    const auto wholeF = [](const std::string& c) { return number(std::nearbyint(std::stod(c) * 1.8 + 32), 0); };
    const fs::path file = dir.write(
        "wholef.csv", csv(miamiHours(), "time,Temp (F),Dew Point (F),RH (%),P (hPa)", [&](const Hour& h) {
            return stamp(h) + "," + wholeF(h.t) + "," + wholeF(h.td) + "," + h.rh + "," + number(hpa(h), 2) + "\n";
        }));
    const Indices r = spreadIndices(dir, "whf0", file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("whole \xC2\xB0"
                         "F"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("spread"), std::string::npos) << r.err;
    EXPECT_NEAR(r.wei, clean.wei, 0.05);
    EXPECT_NEAR(r.eei, clean.eei, 0.05);
}

}  // namespace
}  // namespace tembrix
