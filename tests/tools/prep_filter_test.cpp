// Seasonal and daily filters of tembrix-prep, checked against the raw
// weather files counted here.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "files/hour_filter.h"
#include "support/test_support.h"
#include "tools/prep_command.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
const fs::path kWeather = TEMBRIX_WEATHER;
const fs::path kHouston = kWeather / "USA_TX_Houston.epw";
const fs::path kMiami = kWeather / "FL-Miami_Intl_Ap.tmy3";

struct PrepRun {
    int status = 0;
    std::string out, err;
};

PrepRun prep(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runPrep(args, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string x; std::getline(s, x, sep);) f.push_back(x);
    return f;
}

// One raw hour as the file writes it.
struct RawHour {
    int month;
    int stampHour;  // EPW 1-24, TMY3 1-24
    double t, rh;
};

// The valid hours of the Houston EPW: month field 1, hour field 3, dry bulb 6, humidity 8.
std::vector<RawHour> rawEpw(const fs::path& path) {
    std::vector<RawHour> hours;
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < 8; ++i) std::getline(in, line);
    while (std::getline(in, line)) {
        const auto f = split(line, ',');
        const double t = std::stod(f[6]), rh = std::stod(f[8]);
        if (t >= 99.9 || rh >= 999 || rh < 0 || rh > 100) continue;
        hours.push_back({std::stoi(f[1]), std::stoi(f[3]), t, rh});
    }
    return hours;
}

// The valid hours of the Miami TMY3: date MM/DD/YYYY, time HH:MM, the
// columns found by their names in line 2.
std::vector<RawHour> rawTmy3(const fs::path& path) {
    std::vector<RawHour> hours;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    const auto head = split(line, ',');
    std::size_t tCol = 0, rhCol = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == "Dry-bulb (C)") tCol = i;
        if (head[i] == "RHum (%)") rhCol = i;
    }
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto f = split(line, ',');
        const double t = std::stod(f[tCol]), rh = std::stod(f[rhCol]);
        if (t <= -9900 || rh <= -9900 || rh < 0 || rh > 100) continue;
        hours.push_back({std::stoi(f[0].substr(0, 2)), std::stoi(f[1].substr(0, 2)), t, rh});
    }
    return hours;
}

std::vector<std::string> fileLines(const fs::path& path) {
    std::vector<std::string> lines;
    const std::string text = test::readFile(path);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The mean of a PRB distribution: its classes weighted by their shares.
double prbMean(const fs::path& path) {
    const auto lines = fileLines(path);
    double sum = 0, weight = 0;
    for (std::size_t i = 3; i < lines.size() && lines[i].find("----") == std::string::npos; ++i) {
        std::stringstream s(lines[i]);
        double value = 0, p = 0;
        s >> value >> p;
        sum += value * p;
        weight += p;
    }
    EXPECT_NEAR(weight, 100, 0.01) << path;
    return sum / weight;
}

// The hours kept that line 2 of a PRB header names: "...: N hours kept".
long keptInHeader(std::string line) {
    line = line.substr(0, line.find("; suspect: "));
    const auto at = line.rfind(": ");
    if (at == std::string::npos || !line.ends_with(" hours kept")) return -1;
    return std::stol(line.substr(at + 2));
}

const char* kPrbEndings[] = {"a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"};

// Shares per cell from raw hours, rounded to whole degrees and per cents
// with halves to the even neighbour.
std::map<std::pair<int, int>, double> cellShares(const std::vector<RawHour>& hours) {
    std::map<std::pair<int, int>, double> cells;
    for (const RawHour& h : hours) cells[{int(std::nearbyint(h.t)), int(std::nearbyint(h.rh))}] += 1;
    for (auto& [cell, n] : cells) n = 100 * n / double(hours.size());
    return cells;
}

std::map<std::pair<int, int>, double> crsShares(const fs::path& path) {
    std::map<std::pair<int, int>, double> cells;
    for (const std::string& line : fileLines(path)) {
        std::stringstream s(line);
        double t = 0, rh = 0, p = 0;
        if (s >> t >> rh >> p) cells[{int(t), int(rh)}] = p;
    }
    return cells;
}

TEST(PrepFilter, SummerIsWarmerThanTheYearAndKeepsTheHoursOfJuneToSeptember) {
    const struct {
        const char* what;
        fs::path file;
        std::vector<RawHour> (*raw)(const fs::path&);
    } inputs[] = {{"Houston EPW", kHouston, rawEpw}, {"Miami TMY3", kMiami, rawTmy3}};
    for (const auto& in : inputs) {
        test::TempDir dir;
        const PrepRun year = prep({"--station", "year", "--out", dir.path().string(), in.file.string()});
        ASSERT_EQ(year.status, 0) << in.what << ": " << year.err;
        // As recorded, so that the cells are those of the hours' own values.
        const PrepRun summer = prep(
            {"--station", "summ", "--months", "6-9", "--as-recorded", "--out", dir.path().string(), in.file.string()});
        ASSERT_EQ(summer.status, 0) << in.what << ": " << summer.err;

        std::vector<RawHour> june2sept;
        for (const RawHour& h : in.raw(in.file))
            if (h.month >= 6 && h.month <= 9) june2sept.push_back(h);
        ASSERT_GT(june2sept.size(), 2000u) << in.what;

        for (const char* ending : kPrbEndings) {
            const auto lines = fileLines(dir.path() / (std::string("summ") + ending));
            ASSERT_GE(lines.size(), 3u);
            EXPECT_NE(lines[1].find("months 6-9"), std::string::npos) << in.what << " " << ending << ": " << lines[1];
            EXPECT_EQ(keptInHeader(lines[1]), static_cast<long>(june2sept.size())) << in.what << " " << ending;
            const auto whole = fileLines(dir.path() / (std::string("year") + ending));
            EXPECT_EQ(whole[1].find("kept"), std::string::npos) << "no filter, no filter text: " << whole[1];
        }
        EXPECT_GT(prbMean(dir.path() / "summa28.PRB"), prbMean(dir.path() / "yeara28.PRB") + 1) << in.what;

        // The joint distribution is that of the summer hours alone.
        const auto expected = cellShares(june2sept);
        const auto written = crsShares(dir.path() / "summa28.crs");
        ASSERT_EQ(written.size(), expected.size()) << in.what;
        for (const auto& [cell, share] : expected) {
            const auto it = written.find(cell);
            ASSERT_NE(it, written.end()) << in.what << " " << cell.first << "/" << cell.second;
            EXPECT_NEAR(it->second, share, share * 1e-6 + 1e-9) << in.what << " " << cell.first << "/" << cell.second;
        }
    }
}

TEST(PrepFilter, DailyHoursAndMonthListsKeepWhatTheRecordsTimesSay) {
    const auto houston = rawEpw(kHouston);
    const auto miami = rawTmy3(kMiami);
    // The hour of a record is its stamp; 24 (24:00) is midnight.
    auto count = [](const std::vector<RawHour>& hours, const std::set<int>& months, const std::set<int>& clock) {
        long n = 0;
        for (const RawHour& h : hours)
            if ((months.empty() || months.count(h.month)) && (clock.empty() || clock.count(h.stampHour % 24))) ++n;
        return n;
    };
    const struct {
        const char* what;
        fs::path file;
        std::vector<std::string> filter;
        long kept;
        const char* describe;
    } cases[] = {
        {"night hours wrap past midnight",
         kHouston,
         {"--hours", "22-5"},
         count(houston, {}, {22, 23, 0, 1, 2, 3, 4, 5}),
         "hours 22-5"},
        {"summer daytime",
         kHouston,
         {"--months", "6-9", "--hours", "8-17"},
         count(houston, {6, 7, 8, 9}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
         "months 6-9, hours 8-17"},
        {"winter as a list", kMiami, {"--months", "12,1,2"}, count(miami, {12, 1, 2}, {}), "months 12,1,2"},
        {"winter as a wrapping range", kMiami, {"--months", "12-2"}, count(miami, {12, 1, 2}, {}), "months 12-2"},
        {"midnight alone", kMiami, {"--hours", "0"}, count(miami, {}, {0}), "hours 0"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        std::vector<std::string> args = {"--station", "filt", "--out", dir.path().string()};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        args.push_back(c.file.string());
        const PrepRun r = prep(args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const auto lines = fileLines(dir.path() / "filta28.PRB");
        EXPECT_EQ(keptInHeader(lines[1]), c.kept) << c.what << ": " << lines[1];
        EXPECT_NE(lines[1].find(std::string("; ") + c.describe + ": "), std::string::npos)
            << c.what << ": " << lines[1];
        EXPECT_NE(r.out.find("Filter " + std::string(c.describe) + ": " + std::to_string(c.kept) + " of "),
                  std::string::npos)
            << r.out;
    }
    EXPECT_EQ(count(houston, {}, {22, 23, 0, 1, 2, 3, 4, 5}), 365 * 8) << "a full year of the fixture";
}

TEST(PrepFilter, CsvRowsNeedATimeColumnAndAreFilteredByIt) {
    test::TempDir dir;
    const fs::path csv = dir.write("obs.csv",
                                   "when,T,RH\n"
                                   "2020-06-01 07:00,20,80\n"
                                   "2020-06-01 08:00,22,70\n"
                                   "2020-06-01T17:30,30,50\n"
                                   "2020-06-01 18:00,28,60\n"
                                   "07/15/2020 12:00,31,55\n"
                                   "2020-10-01 12:00,25,65\n");
    const std::string out = (dir.path() / "out").string();
    const PrepRun noTime =
        prep({"--station", "csvs", "--out", out, "--temp-col", "T", "--rh-col", "RH", "--months", "6-9", csv.string()});
    EXPECT_EQ(noTime.status, 1);
    EXPECT_NE(noTime.err.find("give --time-col"), std::string::npos) << noTime.err;

    const PrepRun r = prep({"--station", "csvs", "--out", out, "--temp-col", "T", "--rh-col", "RH", "--time-col",
                            "when", "--months", "6-9", "--hours", "8-17", csv.string()});
    // A few rows over four months: written, with the gaps and the part year warned of.
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Warning: a gap of 77.6 days"), std::string::npos) << r.err;
    const auto lines = fileLines(dir.path() / "out" / "csvsa28.PRB");
    // Each row stands for the time until the next: 08:00 for 9.5 hours, 17:30
    // for half an hour; 07/15 12:00 is followed by a gap and stands for the
    // median step, 9.5 hours. 19.5 hours kept.
    EXPECT_EQ(keptInHeader(lines[1]), 20) << lines[1];
    const auto cells = crsShares(dir.path() / "out" / "csvsa28.crs");
    const std::map<std::pair<int, int>, double> expected = {
        {{22, 70}, 100.0 * 9.5 / 19.5}, {{30, 50}, 100.0 * 0.5 / 19.5}, {{31, 55}, 100.0 * 9.5 / 19.5}};
    ASSERT_EQ(cells.size(), expected.size());
    for (const auto& [cell, share] : expected) EXPECT_NEAR(cells.at(cell), share, 1e-4) << cell.first;

    dir.write("bad.csv", "when,T,RH\n2020-13-01 08:00,22,70\n");
    const PrepRun bad = prep({"--station", "csvs", "--out", out, "--temp-col", "T", "--rh-col", "RH", "--time-col",
                              "when", "--hours", "8-17", (dir.path() / "bad.csv").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.csv:2: the month of '2020-13-01 08:00' is not 1 to 12"), std::string::npos) << bad.err;

    const PrepRun none = prep({"--station", "csvs", "--out", out, "--temp-col", "T", "--rh-col", "RH", "--time-col",
                               "when", "--months", "1-3", csv.string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no valid hours in months 1-3"), std::string::npos) << none.err;
}

TEST(PrepFilter, RefusesListsItCannotRead) {
    const struct {
        std::vector<std::string> filter;
        const char* message;
    } cases[] = {
        {{"--months", "0"}, "--months 0: 0 is not a month (1 to 12)"},
        {{"--months", "6-13"}, "--months 6-13: 13 is not a month (1 to 12)"},
        {{"--months", "6-"}, "--months 6-: '6-' is not a month (1 to 12) or a range of them"},
        {{"--hours=-1"}, "--hours -1: '-1' is not an hour (0 to 23) or a range of them"},
        {{"--months", "june"}, "--months june: 'june' is not a number"},
        {{"--months", "6-9-10"}, "--months 6-9-10: '9-10' is not a number"},
        {{"--months", "6,,9"}, "--months 6,,9: '' is not a number"},
        {{"--hours", "24"}, "--hours 24: 24 is not an hour (0 to 23)"},
        {{"--hours", "8-17.5"}, "--hours 8-17.5: '17.5' is not a number"},
        {{"--hours", ""}, "--hours needs a list of hours"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--station", "abcd", "--out", "unused"};
        args.insert(args.end(), c.filter.begin(), c.filter.end());
        args.push_back(kHouston.string());
        const PrepRun r = prep(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tembrix
