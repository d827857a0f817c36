// The first steps that --help and the man page give are the keys that work.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_guide.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

// The keys of the guide's "First chart:" lines ("  5 Enter  Run: ..."), as
// key scripts, one per line.
std::vector<std::string> firstChartKeys() {
    std::istringstream guide(programGuide());
    std::vector<std::string> steps;
    bool inside = false;
    const std::regex step(R"(^  ((?:[0-9a-z] )?(?:Enter|Esc)) )");
    for (std::string line; std::getline(guide, line);) {
        if (line == "First chart:")
            inside = true;
        else if (line.empty())
            inside = false;
        std::smatch m;
        if (!inside || !std::regex_search(line, m, step)) continue;
        std::string keys = m[1];
        keys = std::regex_replace(keys, std::regex(" ?Enter"), "{Enter}");
        keys = std::regex_replace(keys, std::regex(" ?Esc"), "{Esc}");
        steps.push_back(keys);
    }
    return steps;
}

TEST(ProgramGuide, FirstChartKeysReachTheJointMapAndQuit) {
    const std::vector<std::string> steps = firstChartKeys();
    ASSERT_EQ(steps, (std::vector<std::string>{"{Enter}", "5{Enter}", "a{Enter}", "1{Enter}", "{Esc}", "9{Enter}"}));
    test::TempDir dir;
    std::string keys;
    for (std::size_t i = 0; i < 4; ++i) keys += steps[i];
    const ScriptOutcome map = test::run(dir.path(), keys);
    EXPECT_EQ(map.screen.mode, 12);
    EXPECT_NE(test::rowText(map.screen, 1).find("Weather of [Taipei]"), std::string::npos);
    EXPECT_NE(test::rowText(map.screen, 27).find("Press <Esc> to exit"), std::string::npos);
    // "Esc ends the map; Enter then returns to the main menu".
    const ScriptOutcome menu = test::run(dir.path(), keys + steps[4] + "{Enter}");
    EXPECT_EQ(menu.screen.mode, 0);
    EXPECT_NE(test::rowText(menu.screen, 1).find("City"), std::string::npos);
    const ScriptOutcome quit = test::run(dir.path(), keys + steps[4] + "{Enter}" + steps[5]);
    EXPECT_TRUE(quit.quit);
}

}  // namespace
}  // namespace tembrix
