// Hostile station files and designs through tembrix-report: files that read
// the same as the shipped one give its indices and rank as ok; files that
// read to something else are suspect, ranked after the good ones, and the run
// exits 1; designs the passes answer wrongly for carry their warnings in
// every format.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
const fs::path kStations = TEMBRIX_STATIONS;
using test::report;
using test::ReportRun;

// The shipped Taipei file with its fields joined by `separator`, its lines
// ended by `end` and its shares multiplied by `factor`.
std::string taipei(const std::string& separator, const std::string& end, double factor = 1) {
    return test::rewrittenCrs(test::readFile(kStations / "r692a28.crs"), separator, end, factor);
}

// A station file with the record of line `line` (from 1) replaced.
std::string withRecord(const std::string& crs, int line, const std::string& record) {
    std::istringstream in(crs);
    std::string text, l;
    for (int n = 1; std::getline(in, l); ++n) text += (n == line ? record + "\r" : l) + "\n";
    return text;
}

const Json& stationNamed(const Json& j, const std::string& file) {
    for (const Json& s : j["stations"])
        if (s["file"] == file) return s;
    static const Json none;
    ADD_FAILURE() << "no station " << file;
    return none;
}

TEST(ReportHostile, PlausibleFilesRankOkAndOthersAreSuspect) {
    test::TempDir dir;
    const std::string shipped = test::readFile(kStations / "r692a28.crs");
    const struct {
        const char* file;
        std::string text;
        const char* status;
        std::string message;
    } cases[] = {
        {"crlf.crs", shipped, "ok", ""},
        {"lf.crs", taipei(" ", "\n"), "ok", ""},
        {"tabs.crs", taipei("\t", "\r\n"), "ok", ""},
        {"semi.crs", taipei(";", "\r\n"), "suspect", "Check semi.crs: line 1 holds text where a number belongs"},
        {"empty.crs", "", "suspect", "Check empty.crs: its shares add up to 0.0 %, not 100"},
        {"fold.crs", taipei(" ", "\r\n", 1500), "suspect", "Check fold.crs: its shares add up to 150000.0 %, not 100"},
        {"hot.crs", withRecord(shipped, 3, "999 60 .01"), "suspect",
         "Check hot.crs: line 4 is out of temperature order"},
        {"minus.crs", withRecord(shipped, 5, "4 60 -.5"), "suspect", "Check minus.crs: line 5 holds a negative share"},
    };
    std::vector<std::string> args = {"--format", "json", "--station"};
    for (const auto& c : cases) {
        dir.write(c.file, c.text);
        args.emplace_back(c.file);
    }
    const ReportRun r = report(args, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["suspect"], 5);
    const Json& good = stationNamed(j, "crlf.crs");
    for (const auto& c : cases) {
        const Json& s = stationNamed(j, c.file);
        EXPECT_EQ(s["status"], c.status) << c.file;
        // Only a file in temperature order has its PS share read by the EEI pass whole.
        if (std::string(c.file) != "hot.crs") {
            EXPECT_EQ(s["wei"], s["shares"]["ps"]["percent"]) << c.file;
        }
        if (std::string(c.status) == "ok") {
            EXPECT_EQ(s["eei"], good["eei"]) << c.file;
            EXPECT_EQ(s["wei"], good["wei"]) << c.file;
            EXPECT_LE(s["rank"].get<int>(), 3) << c.file;
        } else {
            EXPECT_EQ(s["message"], c.message) << c.file;
            EXPECT_GT(s["rank"].get<int>(), 3) << c.file << ": ranked after the good ones";
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(good["eei"], 70.44753);
    EXPECT_EQ(good["wei"], 55.49746);

    // Indices of 1000 and more are numbers in CSV too, without the screen's overflow mark.
    EXPECT_EQ(stationNamed(j, "fold.crs")["wei"], 83246.19531);
    const ReportRun csv = report({"--format", "csv", "--station", "fold.crs"}, dir.path());
    EXPECT_NE(csv.out.find(", not 100\",83246.19531,105671.14844,"), std::string::npos) << csv.out;
}

// One number for one quantity: the PS's share is WEI, and EEI is printed as
// the pass sums it, for every shipped station.
TEST(ReportHostile, PsShareIsWeiAndTheAwsLineIsEei) {
    test::TempDir dir;
    const ReportRun r = report({"--all"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, wei, eei;
    int blocks = 0;
    for (std::string l; std::getline(lines, l);) {
        if (l.starts_with("  WEI = ")) {
            std::istringstream w(l.substr(8));
            std::string eq;
            w >> wei >> eq >> eq >> eei;
            ++blocks;
        } else if (l.starts_with("  in the PS ")) {
            EXPECT_EQ(l.substr(l.find_first_not_of(' ', 12)).substr(0, wei.size()), wei) << l;
        } else if (l.starts_with("  in the AWS (EEI) ")) {
            EXPECT_EQ(l.substr(l.find_first_not_of(' ', 19)).substr(0, eei.size()), eei) << l;
        }
    }
    EXPECT_EQ(blocks, 10);
}

TEST(ReportHostile, DesignWarningsInEveryFormatAndAnInvertedPsAccepted) {
    test::TempDir dir;
    dir.write("REV.AWS",
              " 2 \r\n 20 90 \r\n 25 90 \r\n 25 40 \r\n 20 40 \r\n 10 90 \r\n 15 90 \r\n 15 40 \r\n 10 40 \r\n");
    const std::vector<std::string> design = {"--ps", "40,20,60,85", "--aws", "REV", "--station", "r692a28.crs"};
    const std::vector<std::string> warnings = {"PS minimum temperature exceeds its maximum: WEI is 0",
                                               "Stage 2 is colder than stage 1: EEI stops early"};
    std::vector<std::string> args = design;
    args.insert(args.end(), {"--format", "json"});
    const ReportRun json = report(args, dir.path());
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(Json::parse(json.out)["design"]["warnings"], Json(warnings));
    const ReportRun text = report(design, dir.path());
    for (const std::string& w : warnings)
        EXPECT_NE(text.out.find("  warning: " + w + "\n"), std::string::npos) << text.out;
    args = design;
    args.insert(args.end(), {"--format", "csv"});
    const ReportRun csv = report(args, dir.path());
    EXPECT_NE(csv.out.find(",design_warnings\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(warnings[0] + "; " + warnings[1] + "\r\n"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace tembrix
