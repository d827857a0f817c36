// tembrix-report --compare: the shipped Houston weather file against a copy
// warmed by 2 degC with its relative humidity kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/drawing_host.h"
#include "screen/console.h"
#include "screen/font.h"
#include "support/test_support.h"
#include "tools/difference_map.h"
#include "tools/prep_command.h"
#include "tools/report_accounting.h"
#include "tools/report_output.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The EPW file with 2 added to each record's dry bulb (field 7), the header's
// eight lines and every other field as they are.
std::string warmedEpw(const std::string& epw) {
    std::istringstream in(epw);
    std::string out, line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n > 8) {
            std::size_t start = 0;
            for (int f = 1; f < 7; ++f) start = line.find(',', start) + 1;
            const std::size_t end = line.find(',', start);
            const double t = std::stod(line.substr(start, end - start)) + 2;
            std::ostringstream v;
            v << t;
            line = line.substr(0, start) + v.str() + line.substr(end);
        }
        out += line + "\n";
    }
    return out;
}

// Both station sets in one folder: housa28.crs and warma28.crs.
class HoustonWarmed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        const fs::path epw = fs::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw";
        dir_->write("warm.epw", warmedEpw(test::readFile(epw)));
        std::ostringstream out, err;
        ASSERT_EQ(runPrep({"--station", "hous", "--out", dir_->path().string(), epw.string()}, out, err), 0)
            << err.str();
        ASSERT_EQ(runPrep({"--station", "warm", "--out", dir_->path().string(), (dir_->path() / "warm.epw").string()},
                          out, err),
                  0)
            << err.str();
    }
    static void TearDownTestSuite() { delete dir_; }
    const fs::path& path() const { return dir_->path(); }

    // A station's report as the tool makes it, with its cells.
    StationReport station(const std::string& file) const {
        StationReport s;
        s.name = file;
        s.dataFile = file;
        s.accounting = accountForEei(FileContext{path(), {}}, file, design().ps, design().aws);
        s.wei = s.accounting.wei;
        s.eei = s.accounting.eei;
        CrsRecords records(FileContext{path(), {}}, file);
        s.cells = cellShares(records);
        return s;
    }
    static ReportDesign design() {
        ReportDesign d;
        d.ps = {10, 30, 55, 85};
        d.aws.stageCount = 2;
        d.aws.stage(1) = {{8, 95}, {20, 95}, {20, 45}, {8, 45}};
        d.aws.stage(2) = {{22, 90}, {33, 65}, {33, 40}, {22, 42}};
        return d;
    }

    static test::TempDir* dir_;
};

test::TempDir* HoustonWarmed::dir_ = nullptr;

TEST_F(HoustonWarmed, ChangesOfEveryRegionAddUpToNothingAndMatchTheTwoStations) {
    const StationReport base = station("housa28.crs"), other = station("warma28.crs");
    const StationDifference d{&other, &base, double(other.wei) - base.wei, double(other.eei) - base.eei};
    const std::vector<AccountLine> lines = differenceLines(d);
    ASSERT_EQ(lines.back().key, "total");
    double hours = 0, percent = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        hours += lines[i].hours;
        percent += lines[i].percent;
    }
    EXPECT_NEAR(hours, 0, 0.01);
    EXPECT_NEAR(percent, 0, 0.01 / kHoursPerYear * 100);
    EXPECT_NEAR(lines.back().hours, 0, 0.01);
    // Warmer air: fewer hours colder than the design, more warmer than it.
    const auto line = [&](const std::string& key) {
        for (const AccountLine& l : lines)
            if (l.key == key) return l;
        ADD_FAILURE() << key;
        return AccountLine{};
    };
    EXPECT_LT(line("colder").hours, -100);
    EXPECT_GT(line("warmer").hours, 100);
    EXPECT_DOUBLE_EQ(line("warmer").percent, other.accounting.warmer - base.accounting.warmer);
}

TEST_F(HoustonWarmed, JsonAndCsvCarryTheChangesOfEachOtherAgainstTheBase) {
    const test::ReportRun j = test::report(
        {"--compare", "housa28.crs", "warma28.crs", "--ps", "10,30,55,85", "--aws", "two.AWS", "--format", "json"},
        path());
    // No AWS file yet: the design stops the run.
    EXPECT_EQ(j.status, 1);
    std::ofstream(path() / "two.AWS") << " 2 \r\n 8 95 \r\n 20 95 \r\n 20 45 \r\n 8 45 \r\n"
                                         " 22 90 \r\n 33 65 \r\n 33 40 \r\n 22 42 \r\n";
    const test::ReportRun r = test::report(
        {"--compare", "housa28.crs", "warma28.crs", "--ps", "10,30,55,85", "--aws", "two.AWS", "--format", "json"},
        path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    ASSERT_EQ(doc["differences"].size(), 1u);
    const Json& d = doc["differences"][0];
    EXPECT_EQ(d["station"], "warma28");
    EXPECT_EQ(d["against"], "housa28");
    const Json& base = doc["stations"][0]["station"] == "housa28" ? doc["stations"][0] : doc["stations"][1];
    const Json& other = doc["stations"][0]["station"] == "warma28" ? doc["stations"][0] : doc["stations"][1];
    EXPECT_NEAR(d["wei"].get<double>(), other["wei"].get<double>() - base["wei"].get<double>(), 2e-5);
    EXPECT_NEAR(d["eei"].get<double>(), other["eei"].get<double>() - base["eei"].get<double>(), 2e-5);
    for (const char* key : {"ps", "colder", "warmer", "tooDry", "tooHumid", "total"})
        EXPECT_NEAR(d["shares"][key]["hours"].get<double>(),
                    other["shares"][key]["hours"].get<double>() - base["shares"][key]["hours"].get<double>(), 0.11)
            << key;
    ASSERT_EQ(d["shares"]["stages"].size(), 2u);
    EXPECT_EQ(d["shares"]["joins"][0]["from"], 1);

    const test::ReportRun c = test::report(
        {"--compare", "housa28.crs", "warma28.crs", "--ps", "10,30,55,85", "--aws", "two.AWS", "--format", "csv"},
        path());
    ASSERT_EQ(c.status, 0) << c.err;
    const std::vector<std::string> rows = test::crlfLines(c.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].starts_with("rank,station,against,file,status,message,wei,eei,ps_pct,ps_hours,"));
    EXPECT_TRUE(rows[3].starts_with(",warma28,housa28,warma28.crs,difference,,")) << rows[3];
}

// The pixels of the map area in one of the colours.
int pixelsIn(const PcScreen& screen, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = 40; y <= 400; ++y)
        for (int x = 50; x <= 560; ++x)
            for (int c : colours) n += screen.pixel(x, y) == c;
    return n;
}

TEST_F(HoustonWarmed, DifferenceMapShowsGainsOnTheWarmSideAndLossesOnTheCold) {
    const StationReport base = station("housa28.crs"), other = station("warma28.crs");
    DrawingHost host{"01-01-2000"};
    Console con(host, defaultFont(), FileContext{path(), {}});
    drawDifferenceMap(con, "warma28.crs", design(), other, base);
    const PcScreen& screen = con.screen();
    EXPECT_GT(pixelsIn(screen, {4, 12, 14}), 1000);
    EXPECT_GT(pixelsIn(screen, {1, 9, 11}), 1000);
    // The cells that lost and gained the most hours, in the strongest colours of their side.
    const std::vector<CellShare> changes =
        cellChanges(base.cells, kHoursPerYear / 100, other.cells, kHoursPerYear / 100);
    const auto [lost, gained] = std::minmax_element(
        changes.begin(), changes.end(), [](const CellShare& a, const CellShare& b) { return a.share < b.share; });
    ASSERT_LT(lost->share, -10);
    ASSERT_GT(gained->share, 10);
    // The map's world window, -15..45 degC by -5..105 %, on the pixels 50..600 by 400..40;
    // 3 pixels right of the centre, clear of the frame at -10 degC.
    const auto at = [&](const CellShare& c) {
        return screen.pixel(static_cast<int>(std::lround(50 + (c.temperature + 15) * 550 / 60)) + 3,
                            static_cast<int>(std::lround(400 - (c.humidity + 5) * 360 / 110)));
    };
    EXPECT_EQ(at(*lost), 1) << lost->temperature << " " << lost->humidity;
    EXPECT_EQ(at(*gained), 4) << gained->temperature << " " << gained->humidity;
    EXPECT_NE(test::rowText(screen, 1).find("Weather of [warma28.crs] against [housa28.crs]"), std::string::npos);
}

TEST(ChangeColour, DivergesFromGreyByTheLegendsBounds) {
    struct Case {
        double hours;
        int colour;
    };
    const Case cases[] = {{0, 8},  {0.49, 8}, {-0.49, 8}, {0.5, 14}, {2.49, 14}, {2.5, 12}, {9.9, 12},
                          {10, 4}, {500, 4},  {-0.5, 11}, {-2.5, 9}, {-10, 1},   {-1e6, 1}};
    for (const Case& c : cases) EXPECT_EQ(changeColour(c.hours), c.colour) << c.hours;
}

}  // namespace
}  // namespace tembrix
