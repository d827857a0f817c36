#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

// A screen of the program as a user meets it on a fresh machine (the
// shipped first-run defaults and stations): the keys that reach it, and
// the name of its golden files under tests/golden/.
struct GoldenScreen {
    const char* name;
    const char* keys;
    bool mono = false;
};

void PrintTo(const GoldenScreen& g, std::ostream* os) { *os << g.name; }

const GoldenScreen kScreens[] = {
    {"preface", ""},
    {"preface_mono", "", true},
    {"main_screen", "{Enter}"},
    {"main_screen_mono", "{Enter}", true},
    {"city_menu", "{Enter}{Enter}"},
    {"station_not_set_up", "{Enter}{Enter}i{Enter}"},
    {"production_space_menu", "{Enter}2{Enter}"},
    {"aws_menu", "{Enter}4{Enter}"},
    {"aws_editor", "{Enter}4{Enter}a{Enter}{Enter}"},
    {"run_menu", "{Enter}5{Enter}"},
    {"list_menu", "{Enter}6{Enter}"},
    {"joint_options", "{Enter}5{Enter}a{Enter}"},
    {"joint_map", "{Enter}5{Enter}a{Enter}1{Enter}"},
    {"chart_dry_bulb", "{Enter}5{Enter}b{Enter}"},
    {"chart_humidity", "{Enter}5{Enter}c{Enter}"},
    // Its 99 % class runs off the top of the scale, as the classic chart draws it.
    {"chart_humidity_alishan", "{Enter}{Enter}h{Enter}5{Enter}c{Enter}"},
    {"chart_cumulative_dry_bulb", "{Enter}5{Enter}d{Enter}"},
    {"chart_cumulative_humidity", "{Enter}5{Enter}e{Enter}"},
    {"chart_wet_bulb", "{Enter}5{Enter}f{Enter}"},
    {"lookup_wet_bulb", "{Enter}5{Enter}g{Enter}20{Enter}"},
    {"chart_wet_bulb_depression", "{Enter}5{Enter}h{Enter}"},
    {"lookup_wet_bulb_depression", "{Enter}5{Enter}i{Enter}5{Enter}"},
};

class GoldenScreens : public ::testing::TestWithParam<GoldenScreen> {};

TEST_P(GoldenScreens, MatchItsPicture) {
    const GoldenScreen& g = GetParam();
    test::TempDir dir;
    const ScriptOutcome out = test::run(dir.path(), g.keys, g.mono);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_TRUE(test::matchesGolden(g.name, out.screen));
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenScreens, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<GoldenScreen>& info) {
                             return std::string(info.param.name);
                         });

TEST(GoldenDiff, OneChangedCellIsShownWithItsRowAndColumn) {
    const std::string before = "first\nsecond\nthird\nfourth\nfifth\nsixth\nseventh\n";
    const std::string after = "first\nsecond\nthird\nfoUrth\nfifth\nsixth\nseventh\n";
    EXPECT_EQ(test::unifiedDiff(before, after, "golden", "now"),
              "--- golden\n+++ now\n"
              "@@ -2,5 +2,5 @@\n"
              " second\n third\n-fourth\n+foUrth\n?  ^\n fifth\n sixth\n");
    EXPECT_EQ(test::unifiedDiff(before, before, "golden", "now"), "");
}

TEST(GoldenDiff, AddedRemovedAndDistantChanges) {
    struct Case {
        std::string before, after, diff;
    };
    const std::vector<Case> cases = {
        // A line added and one removed; lines of another length get no marks.
        {"a\nb\nc\n", "a\nb\nX\nc\n", "@@ -1,3 +1,4 @@\n a\n b\n+X\n c\n"},
        {"a\nb\nc\n", "a\nc\n", "@@ -1,3 +1,2 @@\n a\n-b\n c\n"},
        {"a\nbb\nc\n", "a\nbbb\nc\n", "@@ -1,3 +1,3 @@\n a\n-bb\n+bbb\n c\n"},
        // Changes more than two contexts apart make two hunks.
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", "x\n2\n3\n4\n5\n6\n7\n8\ny\n",
         "@@ -1,3 +1,3 @@\n-1\n+x\n?^\n 2\n 3\n@@ -7,3 +7,3 @@\n 7\n 8\n-9\n+y\n?^\n"},
        // A changed line among repeated ones is shown in its own place.
        {"p\nX\np\np\nq\n", "p\np\np\np\nq\n", "@@ -1,4 +1,4 @@\n p\n-X\n+p\n?^\n p\n p\n"},
        // Box characters count as one column each.
        {"\xe2\x94\x82"
         "ab\n",
         "\xe2\x94\x82"
         "aX\n",
         "@@ -1,1 +1,1 @@\n-\xe2\x94\x82"
         "ab\n+\xe2\x94\x82"
         "aX\n?  ^\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::unifiedDiff(c.before, c.after, "g", "n"), "--- g\n+++ n\n" + c.diff) << c.before;
}

TEST(GoldenDiff, AGoldenScreenFailsOnOneChangedCell) {
    test::TempDir dir;
    PcScreen screen = test::run(dir.path(), "{Enter}").screen;
    ASSERT_TRUE(test::matchesGolden("main_screen", screen));
    screen.textCell(1, 10).ch = 'X';
    screen.textCell(5, 40).bg = 4;
    const ::testing::AssertionResult result = test::matchesGolden(TEMBRIX_GOLDEN, "main_screen", screen);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("--- tests/golden/main_screen.txt\n+++ screen now\n@@ -1,3 +1,3 @@\n"), std::string::npos)
        << message;
    EXPECT_NE(message.find("\n+  City  PXod.Space"), std::string::npos) << message;
    EXPECT_NE(message.find("\n?         ^\n"), std::string::npos) << message;
    EXPECT_NE(message.find("--- tests/golden/main_screen.attrs"), std::string::npos) << message;
    EXPECT_NE(message.find("@@ -3,5 +3,5 @@"), std::string::npos) << message;
    EXPECT_NE(message.find("row 5, column 40: 09. is now 49.\n"), std::string::npos) << message;
}

TEST(GoldenDiff, AChartFailsOnAPlantedStrokeAndShowsWhere) {
    test::TempDir dir;
    PcScreen screen = test::run(dir.path(), "{Enter}5{Enter}a{Enter}1{Enter}").screen;
    ASSERT_EQ(screen.mode, 12);
    ASSERT_TRUE(test::matchesGolden("joint_map", screen));
    // A stroke of three pixels the chart never draws, in a colour none of them has.
    std::vector<std::uint8_t> was;
    for (int x = 300; x < 303; ++x) {
        std::uint8_t& p = screen.pixels[static_cast<std::size_t>(210 * kGraphicsWidth + x)];
        was.push_back(p);
        p = static_cast<std::uint8_t>((p + 1) % 16);
    }
    const ::testing::AssertionResult result = test::matchesGolden(TEMBRIX_GOLDEN, "joint_map", screen);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_EQ(message.find("joint_map.txt"), std::string::npos) << "the text plane is unchanged";
    EXPECT_NE(message.find("tests/golden/joint_map.png: the graphics plane differs"), std::string::npos) << message;
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(message.find("pixel (" + std::to_string(300 + k) + ", 210): colour " + std::to_string(was[k]) +
                               " is now " + std::to_string((was[k] + 1) % 16) + "\n"),
                  std::string::npos)
            << message;
    const std::filesystem::path out = TEMBRIX_GOLDEN_OUT;
    EXPECT_NE(message.find((out / "joint_map.diff.png").string()), std::string::npos) << message;
    EXPECT_NE(message.find((out / "joint_map.actual.png").string()), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::exists(out / "joint_map.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "joint_map.diff.png"));
}

}  // namespace
}  // namespace tembrix
