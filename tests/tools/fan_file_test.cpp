#include "tools/fan_file.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "tools/report_run.h"

namespace tembrix {
namespace {

using Json = nlohmann::json;

// PS 20-24 degC, 40-60 %RH; stage 1 at 10-15 degC and stage 2 at 26-30
// degC, both 20-90 %RH, joined between 15 and 26 degC.
constexpr const char* kTwoStages =
    " 2 \r\n 10 90 \r\n 15 90 \r\n 15 20 \r\n 10 20 \r\n 26 90 \r\n 30 90 \r\n 30 20 \r\n 26 20 \r\n";

// Each record, where the rules put it, and the stage whose fans run then (0: none).
struct Placed {
    int temperature, humidity;
    double share;
    int stage;
};
constexpr Placed kRecords[] = {
    {5, 50, 10, 0},   // colder
    {12, 50, 10, 1},  // in stage 1
    {18, 50, 20, 2},  // joining stage 1 to stage 2
    {22, 50, 30, 0},  // in the PS
    {22, 95, 10, 0},  // too humid
    {28, 50, 15, 2},  // in stage 2
    {35, 50, 5, 2},   // warmer than the AWS: the last stage
};

TEST(Fans, RunHoursEnergyAndAirOfEachStageAddUpAsTheRulesPlaceTheHours) {
    test::TempDir dir;
    std::string crs;
    for (const Placed& p : kRecords)
        crs += " " + std::to_string(p.temperature) + " " + std::to_string(p.humidity) + " " + std::to_string(p.share) +
               " \r\n";
    dir.write("six.crs", crs);
    dir.write("two.AWS", kTwoStages);
    dir.write("fans.csv", "stage, airflow m3/h, power kW\n# the two fan groups\n1, 1000, 2\n\n2,3000,5.5\n");
    const test::ReportRun r = test::report(
        {"--station", "six.crs", "--ps", "20,24,40,60", "--aws", "two.AWS", "--fans", "fans.csv", "--format", "json"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json s = Json::parse(r.out)["stations"][0];

    // The expectation from the table above, record by record.
    const double power[] = {0, 2, 5.5}, airflow[] = {0, 1000, 3000};
    double hours[3] = {}, kwh = 0, m3 = 0;
    for (const Placed& p : kRecords) {
        const double h = p.share * 8766 / 100;
        hours[p.stage] += h;
        kwh += h * power[p.stage];
        m3 += h * airflow[p.stage];
    }
    ASSERT_EQ(s["fans"].size(), 2u);
    for (int i = 1; i <= 2; ++i) {
        const Json& f = s["fans"][static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(f["stage"], i);
        EXPECT_NEAR(f["hours"].get<double>(), hours[i], 0.05) << i;
        EXPECT_NEAR(f["kwh"].get<double>(), hours[i] * power[i], 0.05) << i;
        EXPECT_NEAR(f["m3"].get<double>(), hours[i] * airflow[i], 0.5) << i;
    }
    EXPECT_NEAR(s["fansTotal"]["hours"].get<double>(), hours[1] + hours[2], 0.05);
    EXPECT_NEAR(s["fansTotal"]["kwh"].get<double>(), kwh, 0.05);
    EXPECT_NEAR(s["fansTotal"]["m3"].get<double>(), m3, 0.5);

    const test::ReportRun text = test::report(
        {"--station", "six.crs", "--ps", "20,24,40,60", "--aws", "two.AWS", "--fans", "fans.csv"}, dir.path());
    EXPECT_NE(text.out.find("    no stage runs          4383.0\n"), std::string::npos) << text.out;
    const test::ReportRun csv = test::report(
        {"--station", "six.crs", "--ps", "20,24,40,60", "--aws", "two.AWS", "--fans", "fans.csv", "--format", "csv"},
        dir.path());
    EXPECT_NE(csv.out.find(",fans_stage1_hours,fans_stage1_kwh,fans_stage1_m3,fans_stage2_hours,"), std::string::npos);
    EXPECT_NE(csv.out.find(",876.6,1753.2,876600,3506.4,19285.2,10519200,4383.0,21038.4,11395800,"), std::string::npos)
        << csv.out;
}

TEST(Fans, AFileThatDoesNotGiveEachStageOnceIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1,100,1\n2,200\n", "fans.csv, line 2: wants stage,airflow m3/h,power kW"},
        {"1,100,1\n3,100,1\n", "fans.csv, line 2: stage 3 is not a stage of the design (1 to 2)"},
        {"1.5,100,1\n", "fans.csv, line 1: stage 1.5 is not a stage of the design (1 to 2)"},
        {"1,100,1\n1,200,2\n", "fans.csv, line 2: stage 1 is given twice"},
        {"1,100,1\n2,-5,1\n", "fans.csv, line 2: airflow and power must not be negative"},
        {"1,100,1\n", "fans.csv: no line for stage 2"},
        {"stage,airflow,power\n1,1,1\nstage,airflow,power\n", "fans.csv, line 3: wants stage,airflow m3/h,power kW"},
        {"1,1e999,1\n2,1,1\n", "fans.csv, line 1: wants stage,airflow m3/h,power kW"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.write("fans.csv", c.text);
        try {
            readFanFile(path, "fans.csv", 2);
            ADD_FAILURE() << c.text;
        } catch (const FanFileError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
    // The tool stops before any station, with status 1; a design of no stages has no fans.
    dir.write("two.AWS", kTwoStages);
    dir.write("none.AWS", " 0 \r\n");
    const test::ReportRun r = test::report(
        {"--station", "r692a28.crs", "--ps", "20,24,40,60", "--aws", "two.AWS", "--fans", "fans.csv"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tembrix-report: fans.csv, line 1: wants stage,airflow m3/h,power kW\n");
    EXPECT_EQ(r.out, "");
    const test::ReportRun none = test::report(
        {"--station", "r692a28.crs", "--ps", "20,24,40,60", "--aws", "none.AWS", "--fans", "fans.csv"}, dir.path());
    EXPECT_EQ(none.status, 2);
}

}  // namespace
}  // namespace tembrix
