#include "tools/report_accounting.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

AcceptableWeatherSpace stagesOf(std::initializer_list<AwsStage> stages) {
    AcceptableWeatherSpace aws;
    for (const AwsStage& s : stages) aws.stages[static_cast<std::size_t>(aws.stageCount++)] = s;
    return aws;
}

const char* placeName(EeiPlace p) {
    switch (p) {
    case EeiPlace::Colder: return "colder";
    case EeiPlace::Ps: return "PS";
    case EeiPlace::Stage: return "stage";
    case EeiPlace::Join: return "join";
    case EeiPlace::TooDry: return "too dry";
    case EeiPlace::TooHumid: return "too humid";
    }
    return "?";
}

// PS 20..30 degrees, 50..80 per cent; stage 1 from 15 to 25 degrees, 40 to
// 90 per cent; stage 2 from 28 to 34 degrees, its upper edge falling from 85
// to 70. The region joining them lies between 25 and 28 degrees, its lower
// line from (25, 40) to (28, 45), its upper from (25, 90) to (28, 85).
const ProductionSpace kPs{20, 30, 50, 80};
const AcceptableWeatherSpace kTwoStages =
    stagesOf({{{15, 90}, {25, 90}, {25, 40}, {15, 40}}, {{28, 85}, {34, 70}, {34, 45}, {28, 45}}});

// Stages 1 (10..20) and 2 (18..26) overlap; PS away from both.
const ProductionSpace kFarPs{30, 35, 50, 60};
const AcceptableWeatherSpace kOverlapping =
    stagesOf({{{10, 90}, {20, 90}, {20, 40}, {10, 40}}, {{18, 90}, {26, 90}, {26, 40}, {18, 40}}});

// A stage above the PS band at the same temperatures: a humidity hole between them.
const ProductionSpace kLowPs{20, 30, 40, 60};
const AcceptableWeatherSpace kHighStage = stagesOf({{{20, 95}, {30, 95}, {30, 80}, {20, 80}}});
// Named, not a temporary in the table: clang 14 ends a temporary bound to a
// reference member of an array element before the loop reads it.
const AcceptableWeatherSpace kNoStages{};

TEST(PlaceForEei, FollowsTheRulesOfTheEeiPassInTheirOrder) {
    struct Case {
        const char* what;
        const ProductionSpace& ps;
        const AcceptableWeatherSpace& aws;
        float t, rh;
        EeiPlace place;
        int index;
    } cases[] = {
        {"in PS and stage 1: the PS comes first", kPs, kTwoStages, 22, 60, EeiPlace::Ps, 0},
        {"on the PS corner", kPs, kTwoStages, 30, 80, EeiPlace::Ps, 0},
        {"in stage 1 below the PS", kPs, kTwoStages, 18, 45, EeiPlace::Stage, 1},
        {"on stage 2's upper edge at 31 degrees (77.5 %)", kPs, kTwoStages, 31, 77.5f, EeiPlace::Stage, 2},
        {"between the connecting lines", kPs, kTwoStages, 26, 45, EeiPlace::Join, 1},
        {"left of both PS and stage 1", kPs, kTwoStages, 14, 60, EeiPlace::Colder, 0},
        {"above the joining region's upper line (88.3 %)", kPs, kTwoStages, 26, 95, EeiPlace::TooHumid, 0},
        {"below the joining region's lower line (41.7 %)", kPs, kTwoStages, 26, 30, EeiPlace::TooDry, 0},
        {"below stage 1 left of the PS", kPs, kTwoStages, 16, 30, EeiPlace::TooDry, 0},
        {"below stage 2 and the PS", kPs, kTwoStages, 30, 40, EeiPlace::TooDry, 0},
        {"above stage 2 right of the PS", kPs, kTwoStages, 33, 85, EeiPlace::TooHumid, 0},
        {"in both overlapping stages: the first", kFarPs, kOverlapping, 19, 60, EeiPlace::Stage, 1},
        {"in the second overlapping stage only", kFarPs, kOverlapping, 24, 60, EeiPlace::Stage, 2},
        {"no region spans 28 degrees: below the middle humidity 65", kFarPs, kOverlapping, 28, 55, EeiPlace::TooDry, 0},
        {"no region spans 28 degrees: above the middle humidity 65", kFarPs, kOverlapping, 28, 70, EeiPlace::TooHumid,
         0},
        {"nearer the PS top (60) than the stage bottom (80)", kLowPs, kHighStage, 25, 65, EeiPlace::TooHumid, 0},
        {"nearer the stage bottom (80) than the PS top (60)", kLowPs, kHighStage, 25, 75, EeiPlace::TooDry, 0},
        {"no stages: left of the PS", kPs, kNoStages, 19, 60, EeiPlace::Colder, 0},
        {"no stages: below the PS", kPs, kNoStages, 25, 45, EeiPlace::TooDry, 0},
    };
    for (const Case& c : cases) {
        const EeiPlacement p = placeForEei(c.ps, c.aws, c.t, c.rh);
        EXPECT_EQ(placeName(p.place), std::string(placeName(c.place))) << c.what;
        EXPECT_EQ(p.index, c.index) << c.what;
    }
}

TEST(AccountForEei, PutsEveryRecordOfTheFileInExactlyOnePlace) {
    test::TempDir dir;
    // PS 20..30 / 50..80 with the two stages above. The EEI pass stops at 35
    // degrees (warmer than stage 2 and the PS); 22 after it is never read.
    dir.write("mix.crs",
              "14 60 0.5\r\n"    // colder
              "18 45 1\r\n"      // stage 1
              "22 60 2\r\n"      // PS
              "22 70 0\r\n"      // empty
              "26 45 4\r\n"      // join 1-2
              "26 95 8\r\n"      // too humid
              "30 40 16\r\n"     // too dry
              "31 77.5 32\r\n"   // stage 2
              "35 60 64\r\n"     // warmer: the pass stops here
              "22 60 128\r\n"    // in the PS but after the stop
              "36 60 -1\r\n"     // empty, and warmer
              "40 50 256\r\n");  // warmer
    const EeiAccounting a = accountForEei(FileContext{dir.path(), {}}, "mix.crs", kPs, kTwoStages);
    EXPECT_EQ(a.stageCount, 2);
    EXPECT_DOUBLE_EQ(a.colder, 0.5);
    EXPECT_DOUBLE_EQ(a.inStage[0], 1);
    EXPECT_DOUBLE_EQ(a.inPs, 2);
    EXPECT_DOUBLE_EQ(a.inJoin[0], 4);
    EXPECT_DOUBLE_EQ(a.tooHumid, 8);
    EXPECT_DOUBLE_EQ(a.tooDry, 16);
    EXPECT_DOUBLE_EQ(a.inStage[1], 32);
    EXPECT_DOUBLE_EQ(a.warmer, 64 + 256);
    EXPECT_DOUBLE_EQ(a.unread, 128);
    EXPECT_DOUBLE_EQ(a.total, 0.5 + 1 + 2 + 4 + 8 + 16 + 32 + 64 + 128 + 256);
    EXPECT_DOUBLE_EQ(a.sum(), a.total);
    EXPECT_DOUBLE_EQ(a.counted(), 1 + 2 + 4 + 32);
    EXPECT_EQ(a.records, 12);
    EXPECT_EQ(a.emptyRecords, 2);
    EXPECT_FALSE(a.ascending);
    // WEI as the map pass sums it reads the whole file: both PS records.
    EXPECT_FLOAT_EQ(a.wei, 2 + 128);
}

TEST(AccountForEei, AscendingFileWithoutStages) {
    test::TempDir dir;
    dir.write("plain.crs", "19 60 .25\r\n20 49 .5\r\n20 50 1\r\n30 80 2\r\n31 60 4\r\n");
    const EeiAccounting a = accountForEei(FileContext{dir.path(), {}}, "plain.crs", kPs, AcceptableWeatherSpace{});
    EXPECT_TRUE(a.ascending);
    EXPECT_DOUBLE_EQ(a.colder, .25);
    EXPECT_DOUBLE_EQ(a.tooDry, .5);
    EXPECT_DOUBLE_EQ(a.inPs, 3);
    EXPECT_DOUBLE_EQ(a.warmer, 4);
    EXPECT_DOUBLE_EQ(a.unread, 0);
    EXPECT_FLOAT_EQ(a.wei, 3);
}

TEST(AccountForEei, DamagedAndMissingFilesThrowTheReadersMessages) {
    test::TempDir dir;
    dir.write("short.crs", "20 60 .5\r\n21 60\r\n");
    const FileContext files{dir.path(), {}};
    try {
        accountForEei(files, "short.crs", kPs, kTwoStages);
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kInputPastEnd);
    }
    try {
        accountForEei(files, "none.crs", kPs, kTwoStages);
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kFileNotFound);
    }
}

TEST(HoursPerYear, IsTheShareOfAMeanYear) {
    EXPECT_DOUBLE_EQ(hoursPerYear(100), 8766);
    EXPECT_DOUBLE_EQ(hoursPerYear(50), 4383);
    EXPECT_DOUBLE_EQ(hoursPerYear(0), 0);
}

}  // namespace
}  // namespace tembrix
