#include "tools/heat_stress.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <numeric>

#include "support/test_support.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

using Json = nlohmann::json;

TEST(HeatStress, IndexOfDairyCattleByItsFormula) {
    struct Case {
        double t, rh, thi;
    };
    const Case cases[] = {
        {30, 50, 78.2},     // 24 + 0.5 x 15.6 + 46.4
        {14.4, 90, 57.92},  // the humidity term vanishes at 14.4 degC
        {35, 80, 90.88},    // 28 + 0.8 x 20.6 + 46.4
        {0, 100, 32},       // 0 - 14.4 + 46.4
    };
    for (const Case& c : cases) EXPECT_NEAR(temperatureHumidityIndex(c.t, c.rh), c.thi, 1e-9) << c.t << " " << c.rh;
}

TEST(HeatStress, AnIndexOnALimitBelongsToTheClassAboveIt) {
    const std::vector<CellShare> cells{{20, 50, 1}, {25, 60, 2}, {30, 70, 4}, {35, 80, 8}, {10, 10, 16}};
    const auto thi = [](const CellShare& c) { return temperatureHumidityIndex(c.temperature, c.humidity); };
    const ThiLimits limits{thi(cells[1]), thi(cells[2]), thi(cells[3])};
    const ThiShares s = thiShares(cells, limits);
    EXPECT_DOUBLE_EQ(s.none, 1 + 16);
    EXPECT_DOUBLE_EQ(s.mild, 2);
    EXPECT_DOUBLE_EQ(s.moderate, 4);
    EXPECT_DOUBLE_EQ(s.severe, 8);
}

TEST(HeatStress, LimitsAreThreeAscendingNumbers) {
    const ThiLimits l = parseThiLimits("68,72.5,80");
    EXPECT_EQ(l.mild, 68);
    EXPECT_EQ(l.moderate, 72.5);
    EXPECT_EQ(l.severe, 80);
    for (const char* bad : {"", "72,79", "72,79,89,95", "79,72,89", "72,72,89", "72;79;89", "72,79,x", "72,79,inf"})
        EXPECT_THROW(parseThiLimits(bad), ThiLimitsError) << bad;
}

TEST(HeatStress, ClassHoursOfAStationAddUpToItsHoursPerYear) {
    test::TempDir dir;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--station", "r741a28.crs", "--thi", "--format", "json"},
             {"--station", "r741a28.crs", "--thi-limits", "60,70,80", "--format", "json"}}) {
        const test::ReportRun r = test::report(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const Json doc = Json::parse(r.out);
        const Json& thi = doc["stations"][0]["thi"];
        const double sum = thi["none"].get<double>() + thi["mild"].get<double>() + thi["moderate"].get<double>() +
                           thi["severe"].get<double>();
        // Each class rounded to a tenth of an hour.
        EXPECT_NEAR(sum, doc["hoursPerYear"].get<double>(), 0.2) << r.out;
        EXPECT_GT(thi["mild"].get<double>(), 100);
    }
    const test::ReportRun text = test::report({"--station", "r741a28.crs", "--thi-limits", "60,70,80"}, dir.path());
    EXPECT_NE(text.out.find("    mild      60 <= THI < 70 "), std::string::npos) << text.out;
    EXPECT_EQ(test::report({"--station", "r741a28.crs", "--thi-limits", "80,70,60"}, dir.path()).status, 2);
}

TEST(MoistAir, DistributionsHoldEveryShareInWholeUnitClasses) {
    const std::vector<CellShare> cells{{20, 50, 30}, {20, 49, 20}, {30, 80, 50}};
    for (const MoistAirQuantity q :
         {MoistAirQuantity::DewPoint, MoistAirQuantity::HumidityRatio, MoistAirQuantity::Enthalpy}) {
        const auto d = moistAirDistribution(cells, q, 101325);
        const double sum =
            std::accumulate(d.begin(), d.end(), 0.0, [](double a, const auto& e) { return a + e.second; });
        EXPECT_DOUBLE_EQ(sum, 100);
        EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
    }
    // 20 degC at 50 % has its dew point at 9.3 degC, 7.3 g/kg and 38.6 kJ/kg; at 49 % 9.0 degC.
    const auto dew = moistAirDistribution(cells, MoistAirQuantity::DewPoint, 101325);
    ASSERT_EQ(dew.size(), 2u);
    EXPECT_EQ(dew[0], std::make_pair(9, 50.0));
    EXPECT_EQ(dew[1].first, 26);  // 30 degC at 80 %
    const auto ratio = moistAirDistribution(cells, MoistAirQuantity::HumidityRatio, 101325);
    EXPECT_EQ(ratio.front().first, 7);
    const auto enthalpy = moistAirDistribution(cells, MoistAirQuantity::Enthalpy, 101325);
    EXPECT_TRUE(enthalpy.front().first == 38 || enthalpy.front().first == 39);
}

}  // namespace
}  // namespace tembrix
