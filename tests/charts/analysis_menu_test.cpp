#include "charts/analysis_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace tembrix {
namespace {

// Items of the pull-down stand on rows 3..12 (item i on row i + 2); the
// highlighted one is the only one on a coloured background.
int highlightedItem(const PcScreen& s) {
    int found = 0;
    for (int item = 1; item <= 10; ++item) {
        const Cell& c = s.textCell(item + 2, 34);
        if (c.bg != 0) {
            if (found) return -1;
            found = item;
        }
    }
    return found;
}

bool pullDownShown(const PcScreen& s) {
    return test::rowBytes(s, 3).find("A. Cross  Probability") != std::string::npos;
}

class AnalysisMenu : public ::testing::Test {
protected:
    test::TempDir dir;
    ScriptOutcome run(const std::string& keys) {
        dir.write("joint.crs", "20 60 .5\r\n");
        dir.write(
            "tembrix.dft",
            "joint.crs\r\n[Joint]\r\n10@30@55@85@>>>@\r\n>>>@0@0@0@0@0@>>>@\r\n10 30 55 85\r\n0\r\n" + [] {
                std::string corners;
                for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
                return corners;
            }());
        return test::run(dir.path(), keys);
    }
};

TEST_F(AnalysisMenu, HotKeysMoveTheHighlight) {
    const struct {
        const char* key;
        int item;
    } cases[] = {{"f", 6}, {"F", 6}, {"H", 8}, {"h", 8}, {"e", 5}, {"g", 7}, {"3", 3}, {"9", 9}, {"a", 1}, {"j", 10}};
    for (const auto& c : cases) {
        const ScriptOutcome out = run(std::string("{Enter}5{Enter}") + c.key);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        EXPECT_EQ(highlightedItem(out.screen), c.item) << "key " << c.key;
    }
}

TEST_F(AnalysisMenu, ReturnEntryGoesBackAtOnce) {
    const ScriptOutcome out = run("{Enter}5{Enter}J{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(out.screen.mode, 0);
    EXPECT_FALSE(pullDownShown(out.screen)) << "the main menu is drawn again";
    EXPECT_NE(test::rowText(out.screen, 1).find("Run"), std::string::npos);
}

TEST_F(AnalysisMenu, OneMoreKeyAfterTheJointMap) {
    // Map screen: its own key, then the menu's wait, then the text screen.
    const ScriptOutcome out = run("{Enter}5{Enter}a{Enter}1{Enter}{snap}x{snap}y");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.snaps.size(), 2u);
    EXPECT_EQ(out.snaps[0].mode, 12);
    EXPECT_EQ(out.snaps[1].mode, 12) << "after the map's key the chart stays for the menu's wait";
    EXPECT_EQ(out.screen.mode, 0);
    EXPECT_FALSE(pullDownShown(out.screen));

    // Leaving the option screen through Q: the wait follows over that screen.
    const ScriptOutcome quit = run("{Enter}5{Enter}a{Enter}Q{Enter}{snap}x");
    ASSERT_EQ(quit.snaps.size(), 1u);
    EXPECT_NE(test::rowBytes(quit.snaps[0], 10).find("GO for calculation"), std::string::npos);
    EXPECT_EQ(test::rowBytes(quit.screen, 10).find("GO for calculation"), std::string::npos);
}

}  // namespace
}  // namespace tembrix
