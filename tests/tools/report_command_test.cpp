#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "files/weather_conversion.h"
#include "support/test_support.h"
#include "tools/prep_command.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
const fs::path kStations = TEMBRIX_STATIONS;
using test::report;
using test::ReportRun;

// ------------------------------------------------------------ csv reading

struct Csv {
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
};

// The report's CSV has no quoted fields for these stations: split at commas.
Csv parseCsv(const std::string& text) {
    Csv csv;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        const std::string line = text.substr(pos, end - pos);
        pos = end == std::string::npos ? text.size() : end + 2;
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        if (first) {
            csv.header = fields;
            first = false;
            continue;
        }
        EXPECT_EQ(fields.size(), csv.header.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < fields.size() && i < csv.header.size(); ++i) row[csv.header[i]] = fields[i];
        csv.rows.push_back(row);
    }
    return csv;
}

double number(const std::map<std::string, std::string>& row, const std::string& column) {
    const auto it = row.find(column);
    if (it == row.end() || it->second.empty()) {
        ADD_FAILURE() << "no value in column " << column;
        return NAN;
    }
    return std::strtod(it->second.c_str(), nullptr);
}

// ------------------------------------------------- station files, read here

// The total of a CRS file's probabilities above 0, from its text: fields
// separated by blanks, commas and line ends, three to a record.
double crsTotal(const fs::path& path) {
    std::string text = test::readFile(path);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
    std::stringstream s(text);
    std::vector<double> v;
    for (std::string f; s >> f;) v.push_back(std::strtod(f.c_str(), nullptr));
    EXPECT_EQ(v.size() % 3, 0u) << path;
    double total = 0;
    for (std::size_t i = 2; i < v.size(); i += 3)
        if (v[i] > 0) total += v[i];
    return total;
}

std::set<std::string> shippedCrsFiles() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(kStations))
        if (e.path().extension() == ".crs") names.insert(e.path().filename().string());
    return names;
}

// ------------------------------------------------------------------ designs

// Stages 1 and 2 overlap from 15 to 20 degrees; stages 2 and 3 are joined
// between 25 and 28 degrees.
constexpr const char* kOverlappingAws =
    " 3 \r\n"
    " 5            95 \r\n 20            95 \r\n 20            40 \r\n 5             40 \r\n"
    " 15           90 \r\n 25            85 \r\n 25            45 \r\n 15            45 \r\n"
    " 28           80 \r\n 34            70 \r\n 34            40 \r\n 28            45 \r\n";

struct Design {
    const char* what;
    std::vector<std::string> args;
};

std::vector<Design> threeDesigns(const test::TempDir& dir) {
    dir.write("overlap.AWS", kOverlappingAws);
    dir.write("none.AWS", " 0 \r\n");
    return {
        {"the shipped defaults (five stages)", {}},
        {"overlapping stages", {"--ps", "12,24,50,80", "--aws", "overlap.AWS"}},
        {"no stages", {"--ps", "18,28,40,90", "--aws", "none"}},
    };
}

std::vector<std::string> with(std::vector<std::string> a, std::initializer_list<std::string> more) {
    a.insert(a.end(), more);
    return a;
}

double shareColumnsSum(const std::map<std::string, std::string>& row, const std::vector<std::string>& header,
                       bool countedOnly) {
    double sum = 0;
    for (const std::string& c : header) {
        if (!c.ends_with("_pct") || c == "total_pct") continue;
        const bool counted = c == "ps_pct" || c.starts_with("stage") || c.starts_with("join");
        if (!countedOnly || counted) sum += number(row, c);
    }
    return sum;
}

// ---------------------------------------------------------------- tests

TEST(ReportAccounting, AddsUpToTheFileTotalForEveryShippedStationAndThreeDesigns) {
    test::TempDir dir;
    const auto shipped = shippedCrsFiles();
    ASSERT_EQ(shipped.size(), 10u);
    bool anyJoin = false;
    for (const Design& d : threeDesigns(dir)) {
        const ReportRun r = report(with(d.args, {"--all", "--format", "csv"}), dir.path());
        ASSERT_EQ(r.status, 0) << d.what << ": " << r.err;
        const Csv csv = parseCsv(r.out);
        int ok = 0;
        for (const auto& row : csv.rows) {
            if (row.at("status") != "ok") continue;
            ++ok;
            const std::string where = std::string(d.what) + ", " + row.at("station");
            const double total = crsTotal(kStations / row.at("file"));
            EXPECT_NEAR(shareColumnsSum(row, csv.header, false), total, 0.001) << where;
            EXPECT_NEAR(number(row, "total_pct"), total, 0.001) << where;
            // The shares inside make up EEI; the PS share is WEI.
            EXPECT_NEAR(shareColumnsSum(row, csv.header, true), number(row, "eei"), 0.001) << where;
            EXPECT_NEAR(number(row, "ps_pct"), number(row, "wei"), 0.001) << where;
            for (const std::string& c : csv.header)
                if (c.ends_with("_pct")) {
                    const std::string h = c.substr(0, c.size() - 4) + "_hours";
                    EXPECT_NEAR(number(row, h), number(row, c) * 87.66, 0.051) << where << " " << h;
                }
            for (const std::string& c : csv.header)
                if (c.starts_with("join") && c.ends_with("_pct") && number(row, c) > 0) anyJoin = true;
        }
        EXPECT_EQ(ok, 10) << d.what;
        if (std::string(d.what) != "no stages") continue;
        EXPECT_EQ(std::count(csv.header.begin(), csv.header.end(), "stage1_pct"), 0);
        for (const auto& row : csv.rows) {
            if (row.at("status") != "ok") continue;
            EXPECT_EQ(row.at("eei"), row.at("wei")) << row.at("station");
        }
    }
    EXPECT_TRUE(anyJoin) << "the overlapping design should put hours in a joining region somewhere";
}

TEST(ReportAll, ListsTheTenShippedStationsRankedAndHengchunAsMissing) {
    test::TempDir dir;
    ASSERT_FALSE(fs::exists(kStations / "r759a28.crs"));
    const ReportRun r = report({"--all", "--format", "csv"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Csv csv = parseCsv(r.out);
    ASSERT_EQ(csv.rows.size(), 11u);
    std::set<std::string> okFiles;
    double lastEei = INFINITY, lastWei = INFINITY;
    int expectedRank = 1;
    for (const auto& row : csv.rows) {
        if (row.at("status") != "ok") continue;
        okFiles.insert(row.at("file"));
        EXPECT_EQ(row.at("rank"), std::to_string(expectedRank++));
        const double eei = number(row, "eei"), wei = number(row, "wei");
        EXPECT_TRUE(eei < lastEei || (eei == lastEei && wei <= lastWei)) << row.at("station");
        lastEei = eei;
        lastWei = wei;
    }
    EXPECT_EQ(okFiles, shippedCrsFiles());
    const auto& last = csv.rows.back();
    EXPECT_EQ(last.at("station"), "Hengchun");
    EXPECT_EQ(last.at("file"), "r759a28.crs");
    EXPECT_EQ(last.at("status"), "missing");
    EXPECT_EQ(last.at("rank"), "");

    const ReportRun text = report({"--all"}, dir.path());
    ASSERT_EQ(text.status, 0);
    const auto ranking = text.out.find("Ranking by EEI, then WEI");
    ASSERT_NE(ranking, std::string::npos);
    const std::string table = text.out.substr(ranking);
    for (int rank = 1; rank <= 10; ++rank) {
        char head[16];
        std::snprintf(head, sizeof head, "\n  %4d  ", rank);
        EXPECT_NE(table.find(head), std::string::npos) << rank;
    }
    EXPECT_EQ(table.find("\n    11  "), std::string::npos);
    EXPECT_NE(text.out.find("Missing: Hengchun (r759a28.crs)"), std::string::npos);
}

TEST(ReportErrors, NameTheStationAndTheReadersMessageAndTheOthersStillRun) {
    test::TempDir dir;
    dir.write("broken.crs", "20 60 .5\r\n21 60\r\n");
    const ReportRun r = report({"--station", "broken.crs", "r692a28.crs", "absent.crs", "--format", "csv"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("broken (broken.crs): Input past end of file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("absent (absent.crs): File not found"), std::string::npos) << r.err;
    const Csv csv = parseCsv(r.out);
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0].at("station"), "Taipei");
    EXPECT_EQ(csv.rows[0].at("status"), "ok");
    EXPECT_EQ(csv.rows[0].at("rank"), "1");
    EXPECT_EQ(csv.rows[1].at("status"), "failed");
    EXPECT_EQ(csv.rows[1].at("message"), "Input past end of file");
    EXPECT_EQ(csv.rows[2].at("status"), "failed");
    EXPECT_EQ(csv.rows[2].at("message"), "File not found");

    // Under --all a damaged catalogue file is a failure; an absent one is not.
    test::TempDir shadow;
    shadow.write("r699a28.crs", "20 60 .5 abc\r\n");
    const ReportRun all = report({"--all"}, shadow.path());
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.err.find("Hualian (r699a28.crs): Input past end of file"), std::string::npos) << all.err;
    EXPECT_EQ(all.err.find("Hengchun"), std::string::npos) << all.err;
    EXPECT_NE(all.out.find("Failed: Hualian (r699a28.crs): Input past end of file"), std::string::npos);
    EXPECT_NE(all.out.find("\nTaipei (r692a28.crs)\n"), std::string::npos);
}

// A FIFO or a device named as a station fails at once with its reason,
// neither waited on nor read for ever, and the other stations still run.
TEST(ReportErrors, SpecialFilesFailAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.crs").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const ReportRun r = report({"--station", "pipe.crs", "/dev/zero", "r692a28.crs", "--format", "csv"}, dir.path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pipe (pipe.crs): pipe.crs is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zero (/dev/zero): zero is not a regular file"), std::string::npos) << r.err;
    const Csv csv = parseCsv(r.out);
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0].at("status"), "ok");
    EXPECT_EQ(csv.rows[1].at("status"), "failed");
    EXPECT_EQ(csv.rows[2].at("status"), "failed");
}

TEST(ReportUsage, RefusesBadArgumentsWithStatus2AndExplainsItself) {
    test::TempDir dir;
    dir.write("other.dft", test::readFile(kStations / "tembrix.dft"));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"r692a28.crs"}, "unexpected argument 'r692a28.crs'"},
        {{"--ps", "10,30,55"}, "--ps wants four numbers"},
        {{"--ps", "10,30,55,85,"}, "--ps wants four numbers"},
        {{"--format", "xml"}, "--format wants text, csv or json"},
        {{"--all", "--station", "r692a28.crs"}, "--all and --station exclude each other"},
        {{"--station"}, "--station needs a value"},
        {{"--png", "", "--station", "r692a28.crs"}, "--png wants the name of a folder, not ''"},
        {{"--defaults", "other.dft"}, "--defaults wants a file named tembrix.dft"},
        {{"--compare", "r692a28.crs"}, "--compare wants a BASE station and at least one OTHER"},
        {{"--compare", "r692a28.crs", "r699a28.crs", "--all"}, "--compare takes the place of --station and --all"},
        {{"--thi-limits", "72,79"}, "--thi-limits wants three ascending numbers"},
    };
    for (const auto& c : cases) {
        const ReportRun r = report(c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
    const ReportRun help = report({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--defaults", "--ps", "--aws", "--station", "--all", "--compare", "--fans", "--thi", "--format", "--png"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(ReportDesign, FailuresOfTheDesignStopTheRunWithTheFileAndMessage) {
    test::TempDir dir;
    dir.write("seven.AWS", " 7 \r\n");
    dir.write("short.AWS", " 2 \r\n 10 90 \r\n");
    const struct {
        std::vector<std::string> args;
        fs::path dataDir;
        const char* message;
    } cases[] = {
        {{"--ps", "10,30,55,85", "--aws", "absent", "--all"}, kStations, "absent.AWS: File not found"},
        {{"--ps", "10,30,55,85", "--aws", "seven.AWS", "--all"},
         kStations,
         "seven.AWS: the number of stages must be 0 to 6"},
        {{"--ps", "10,30,55,85", "--aws", "short.AWS", "--all"}, kStations, "short.AWS: Input past end of file"},
        {{"--all"}, fs::path(), "tembrix.dft: File not found"},
        {{"--defaults", "huge", "--all"}, kStations, "tembrix.dft: the number of stages must be 0 to 6"},
    };
    // The shipped defaults with a stage count of 1e9.
    std::string huge = test::readFile(kStations / "tembrix.dft");
    std::size_t countLine = 0;
    for (int i = 0; i < 5; ++i) countLine = huge.find('\n', countLine) + 1;
    huge.replace(countLine, huge.find('\r', countLine) - countLine, "1e9");
    fs::create_directory(dir.path() / "huge");
    dir.write("huge/tembrix.dft", huge);
    for (const auto& c : cases) {
        const ReportRun r = report(c.args, dir.path(), c.dataDir);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The stages of --aws take the place of the refused ones.
    dir.write("two.AWS",
              " 2 \r\n 10 90 \r\n 20 90 \r\n 20 50 \r\n 10 50 \r\n 20 90 \r\n 25 90 \r\n 25 50 \r\n 20 50 \r\n");
    EXPECT_EQ(report({"--defaults", "huge", "--aws", "two.AWS", "--station", "r692a28.crs"}, dir.path()).status, 0);
}

TEST(ReportDesign, PsAndAwsNeedNoDefaultsFileAndStationsMayLieInOtherFolders) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "sub.d");
    fs::copy_file(kStations / "r741a28.crs", dir.path() / "sub.d" / "r741a28.crs");
    dir.write("none.AWS", " 0 \r\n");
    const ReportRun r =
        report({"--ps", "20,30,50,80", "--aws", "none.AWS", "--station", "sub.d/r741a28.crs", "--format", "json"},
               dir.path(), fs::path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["design"]["ps"]["minTemperature"], 20);
    EXPECT_EQ(j["design"]["ps"]["maxHumidity"], 80);
    EXPECT_TRUE(j["design"]["stages"].empty());
    ASSERT_EQ(j["stations"].size(), 1u);
    const Json& s = j["stations"][0];
    EXPECT_EQ(s["station"], "Tainan");
    EXPECT_EQ(s["file"], "sub.d/r741a28.crs");
    EXPECT_EQ(s["wei"], s["eei"]);
}

TEST(ReportJson, HoldsTheDocumentedFieldsForReadAndMissingStations) {
    test::TempDir dir;
    const ReportRun r = report({"--all", "--format", "json"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["hoursPerYear"], 8766);
    EXPECT_EQ(j["failed"], 0);
    EXPECT_EQ(j["design"]["stages"].size(), 5u);
    const Json& stations = j["stations"];
    ASSERT_EQ(stations.size(), 11u);
    for (std::size_t i = 0; i < 10; ++i) {
        const Json& s = stations[i];
        EXPECT_EQ(s["rank"], i + 1);
        EXPECT_EQ(s["status"], "ok");
        const Json& sh = s["shares"];
        double sum = sh["ps"]["percent"].get<double>() + sh["colder"]["percent"].get<double>() +
                     sh["warmer"]["percent"].get<double>() + sh["tooDry"]["percent"].get<double>() +
                     sh["tooHumid"]["percent"].get<double>() + sh["unread"]["percent"].get<double>();
        ASSERT_EQ(sh["stages"].size(), 5u);
        ASSERT_EQ(sh["joins"].size(), 4u);
        for (const Json& st : sh["stages"]) sum += st["percent"].get<double>();
        for (const Json& jn : sh["joins"]) sum += jn["percent"].get<double>();
        EXPECT_NEAR(sum, crsTotal(kStations / s["file"].get<std::string>()), 0.001) << s["station"];
        EXPECT_NEAR(sh["total"]["hours"].get<double>(), 8766, 0.1);
        EXPECT_EQ(sh["joins"][3]["from"], 4);
        EXPECT_EQ(sh["joins"][3]["to"], 5);
    }
    EXPECT_EQ(stations[10]["station"], "Hengchun");
    EXPECT_EQ(stations[10]["status"], "missing");
    EXPECT_EQ(stations[10]["message"], "File not found");
    EXPECT_TRUE(stations[10]["rank"].is_null());
}

// The rows of an EPW file whose month (field 2) lies in first..last.
int epwHoursOfMonths(const fs::path& file, int first, int last) {
    std::istringstream in(test::readFile(file));
    std::string line;
    int n = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < 8 || line.empty()) continue;
        const int month = std::stoi(line.substr(line.find(',') + 1));
        n += month >= first && month <= last;
    }
    return n;
}

TEST(ReportHours, AStationOfStatedHoursCountsItsOwnHoursAYear) {
    const fs::path houston = fs::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw";
    test::TempDir dir;
    std::ostringstream out, err;
    ASSERT_EQ(
        runPrep({"--station", "summ", "--months", "6-9", "--out", dir.path().string(), houston.string()}, out, err), 0)
        << err.str();
    const int kept = epwHoursOfMonths(houston, 6, 9);
    ASSERT_EQ(kept, 2928);
    dir.write("USA_TX_Houston.epw", test::readFile(houston));
    const ReportRun r =
        report({"--station", "summa28.crs", "USA_TX_Houston.epw", "r692a28.crs", "--format", "json"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json stations = Json::parse(r.out)["stations"];
    std::map<std::string, Json> byFile;
    for (const Json& s : stations) byFile[s["file"].get<std::string>()] = s;

    // Months 6-9: the share of the kept hours, in hours a year.
    const Json& summer = byFile.at("summa28.crs");
    EXPECT_EQ(summer["filter"], "months 6-9");
    EXPECT_EQ(summer["hoursPerYear"], kept);
    const Json& ps = summer["shares"]["ps"];
    EXPECT_NEAR(ps["hours"].get<double>(), ps["percent"].get<double>() * kept / 100, 0.051);
    EXPECT_GT(ps["hours"].get<double>(), 100);

    // A weather file is converted as the program converts it: its hours of time a year.
    const Json& epw = byFile.at("USA_TX_Houston.epw");
    EXPECT_EQ(epw["status"], "ok");
    EXPECT_EQ(epw["hoursPerYear"], 8760);
    test::TempDir program;
    const ConvertedStation converted = convertWeatherFile(houston, program.path());
    const ReportRun direct =
        report({"--station", (program.path() / converted.dataFile).string(), "--format", "json"}, dir.path());
    EXPECT_EQ(Json::parse(direct.out)["stations"][0]["eei"], epw["eei"]);
    EXPECT_EQ(Json::parse(direct.out)["stations"][0]["wei"], epw["wei"]);
    // Nothing of the conversion is left beside the weather file.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"USA_TX_Houston.epw", "summTWB.PRB", "summWBD.PRB", "summa28.PRB",
                                           "summa28.crs", "summa43.PRB"}));

    // A built-in station states no hours: a mean year.
    EXPECT_EQ(byFile.at("r692a28.crs")["hoursPerYear"], 8766);
    EXPECT_FALSE(byFile.at("r692a28.crs").contains("filter"));

    const ReportRun text = report({"--station", "summa28.crs"}, dir.path());
    EXPECT_NE(text.out.find("  months 6-9: 2928 hours a year\n"), std::string::npos) << text.out;
    // A weather file that cannot be converted fails with the reason.
    dir.write("broken.csv", "a,b\n1,2\n");
    const ReportRun broken = report({"--station", "broken.csv"}, dir.path());
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.csv"), std::string::npos) << broken.err;
}

TEST(ReportJson, NamesOfAnyBytesStayValidJsonAndTheTerminalSeesNoControlBytes) {
    test::TempDir dir;
    // A file name with an escape sequence and a Latin-1 e acute, read well
    // and read as a failure; a station of the catalogue keeps its name.
    const std::string odd = "m\x1b[2J\xe9t\xe9o";
    fs::copy_file(kStations / "r741a28.crs", dir.path() / (odd + "a28.crs"));
    dir.write(odd + "bad.crs", "20 60 .5 abc\r\n");
    const ReportRun r =
        report({"--station", odd + "a28.crs", odd + "bad.crs", "r692a28.crs", "--format", "json"}, dir.path());
    EXPECT_EQ(r.status, 1);
    Json j;
    ASSERT_NO_THROW(j = Json::parse(r.out)) << r.out;
    ASSERT_EQ(j["stations"].size(), 3u);
    std::map<std::string, Json> byStatus;
    for (const Json& s : j["stations"]) byStatus[s["station"].get<std::string>()] = s;
    const std::string decoded = "m\x1b[2J\xEF\xBF\xBDt\xEF\xBF\xBDo";  // U+FFFD for each stray byte
    ASSERT_TRUE(byStatus.count(decoded + "a28")) << r.out;
    EXPECT_EQ(byStatus[decoded + "a28"]["file"], decoded + "a28.crs");
    EXPECT_EQ(byStatus[decoded + "a28"]["status"], "ok");
    EXPECT_EQ(byStatus[decoded + "bad"]["status"], "failed");
    EXPECT_EQ(byStatus["Taipei"]["status"], "ok");
    // The escape goes out escaped, never as the raw byte.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_NE(r.out.find("\\u001b[2J"), std::string::npos) << r.out;

    EXPECT_NE(r.err.find("m?[2J?t?obad (m?[2J?t?obad.crs): Input past end of file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    const ReportRun text = report({"--station", odd + "a28.crs"}, dir.path());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
}

// Names holding C1 controls, as UTF-8 (U+009B) and as the raw byte, beside
// letters: the text and CSV reports print '?' for the controls and keep the
// letters; JSON keeps the name whole with the controls escaped.
TEST(ReportText, C1ControlsNeverReachTheTerminalLettersDo) {
    test::TempDir dir;
    const std::string odd =
        "\xC3\x84\xC2\x9B"
        "2J\x9B"
        "2J\xC3\x9F";
    fs::copy_file(kStations / "r741a28.crs", dir.path() / (odd + ".crs"));
    for (const char* format : {"text", "csv"}) {
        const ReportRun r = report({"--station", odd + ".crs", "--format", format}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\xC3\x84?2J?2J\xC3\x9F"), std::string::npos) << format << "\n" << r.out;
        EXPECT_EQ(r.out.find("\x9B"), std::string::npos) << format;
    }
    const ReportRun json = report({"--station", odd + ".crs", "--format", "json"}, dir.path());
    EXPECT_EQ(json.out.find("\x9B"), std::string::npos);
    Json j;
    ASSERT_NO_THROW(j = Json::parse(json.out)) << json.out;
    EXPECT_EQ(j["stations"][0]["station"],
              "\xC3\x84\xC2\x9B"
              "2J\xEF\xBF\xBD"
              "2J\xC3\x9F");
}

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const std::string& bytes) {
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    return {be32(16), be32(20)};
}

TEST(ReportPng, DrawsTheJointMapAndTheFourChartsOfEachStation) {
    test::TempDir dir;
    const ReportRun r = report({"--station", "r692a28.crs", "--png", "charts"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* chart : {"joint", "temperature", "humidity", "wetbulb", "depression", "psychrometric", "dewpoint",
                              "humidityratio", "enthalpy"}) {
        const fs::path p = dir.path() / "charts" / (std::string("Taipei-") + chart + ".png");
        ASSERT_TRUE(fs::exists(p)) << p;
        EXPECT_EQ(pngSize(test::readFile(p)), std::make_pair(640, 480)) << p;
        EXPECT_NE(r.out.find(p.string()), std::string::npos) << "the report names " << p;
    }
}

TEST(ReportPng, AMissingPrbFileFailsItsChartOnly) {
    test::TempDir dir;
    fs::copy_file(kStations / "r692a28.crs", dir.path() / "mine.crs");
    fs::copy_file(kStations / "r692a28.PRB", dir.path() / "mine.PRB");
    const ReportRun r = report({"--station", "mine.crs", "--png", "out", "--format", "csv"}, dir.path());
    EXPECT_EQ(r.status, 1);
    // The derived names of a stem of four letters.
    for (const char* prb : {"mi43.PRB", "mTWB.PRB", "mWBD.PRB"})
        EXPECT_NE(r.err.find(std::string("mine (mine.crs): ") + prb + ": File not found"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "mine-joint.png"));
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "mine-temperature.png"));
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "mine-humidity.png"));
    const Csv csv = parseCsv(r.out);
    ASSERT_EQ(csv.rows.size(), 1u);
    EXPECT_EQ(csv.rows[0].at("status"), "ok");
    EXPECT_NE(csv.rows[0].at("message").find("mi43.PRB: File not found"), std::string::npos);
}

}  // namespace
}  // namespace tembrix
