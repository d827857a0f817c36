#include "spaces/production_space_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/key_queue_host.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;

const std::string kArrows = "\x1B\x18\x19\x1A";
const std::string kStartValues = "10@30@55@85@>>>@";

std::string defaultsFile(const std::string& psValues, const std::string& psNumbers) {
    std::vector<std::string> lines = {"r692a28.crs", "[Taipei]", psValues, ">>>@0@1@0@1@1@>>>@", psNumbers, " 5 "};
    for (int corner = 0; corner < 24; ++corner) lines.push_back(" 20  60 ");
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::vector<float> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<float> out;
    for (std::string word; in >> word;) out.push_back(std::strtof(word.c_str(), nullptr));
    return out;
}

// A whole-program run; the defaults saved on Quit show what the menu left.
struct Session {
    test::TempDir dir;
    ScriptOutcome outcome;
    Session(const std::string& keys, const std::string& psValues = kStartValues,
            const std::string& psNumbers = " 10  30  55  85 ") {
        dir.write("tembrix.dft", defaultsFile(psValues, psNumbers));
        outcome = test::run(dir.path(), keys);
    }
    std::vector<std::string> saved() const { return test::crlfLines(dir.read("tembrix.dft")); }
};

const std::string kOpen = "{Enter}2{Enter}";
const std::string kLeaveAndQuit = "q{Enter}9{Enter}";

TEST(ProductionSpaceMenu, RefusesOutOfRangeValuesWithABlinkingMessage) {
    struct Case {
        std::string keys;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"1{Enter}60{Enter}", " The input value exceeds the maximum range :50 "},
        {"1{Enter}-20{Enter}", " The input value lower than the minimum range :-10 "},
        {"1{Enter}-11{Enter}", " The input value lower than the minimum range :-10 "},
        {"2{Enter}51{Enter}", " The input value exceeds the maximum range :50 "},
        {"b{Enter}-1{Enter}", " The input value lower than the minimum range :0 "},
        {"3{Enter}101{Enter}", " The input value exceeds the maximum range :100 "},
        {"d{Enter}100.5{Enter}", " The input value exceeds the maximum range :100 "},
    };
    for (const auto& c : cases) {
        Session s(kOpen + c.keys + "{snap}x{snap}" + kLeaveAndQuit);
        ASSERT_TRUE(s.outcome.quit) << c.keys << " " << s.outcome.error;
        ASSERT_EQ(s.outcome.snaps.size(), 2u);
        const PcScreen& shown = s.outcome.snaps[0];
        const int last = 15 + static_cast<int>(c.message.size());
        EXPECT_EQ(cellsAt(shown, 24, 16, last), c.message) << c.keys;
        for (int col = 16; col <= last; ++col) ASSERT_EQ(attrAt(shown, 24, col), "0f*") << c.keys << " col " << col;
        // After the key the status bar is back and the old values stand.
        const PcScreen& after = s.outcome.snaps[1];
        EXPECT_EQ(cellsAt(after, 24, 1, 70), std::string(70, ' ')) << c.keys;
        EXPECT_EQ(attrAt(after, 24, 16), "b0.") << c.keys;
        EXPECT_EQ(cellsAt(after, 8, 63, 64), "10") << c.keys;
        EXPECT_EQ(s.saved().at(2), kStartValues) << c.keys;
    }
}

TEST(ProductionSpaceMenu, AcceptedValuesAreKeptAsTyped) {
    struct Case {
        std::string keys;
        std::string values;
        std::vector<float> ps;
        bool warned = false;
    };
    const std::vector<Case> cases = {
        // An inverted PS is taken, with a warning that waits for a key.
        {"1{Enter}50{Enter}", "50@30@55@85@>>>@", {50, 30, 55, 85}, true},
        {"1{Enter}-10{Enter}", "-10@30@55@85@>>>@", {-10, 30, 55, 85}},
        {"1{Enter}12.5{Enter}", "12.5@30@55@85@>>>@", {12.5f, 30, 55, 85}},
        {"1{Enter}12.50{Enter}", "12.50@30@55@85@>>>@", {12.5f, 30, 55, 85}},
        {"1{Enter}12{Enter}2{Enter}28{Enter}", "12@28@55@85@>>>@", {12, 28, 55, 85}},
        {"1{Enter}40{Enter}2{Enter}20{Enter}", "40@20@55@85@>>>@", {40, 20, 55, 85}, true},
        {"c{Enter}0{Enter}D{Enter}100{Enter}", "10@30@0@100@>>>@", {10, 30, 0, 100}},
        {"1{Enter}abc{Enter}", "abc@30@55@85@>>>@", {0, 30, 55, 85}},
        {"1{Enter}7x{Enter}", "7x@30@55@85@>>>@", {7, 30, 55, 85}},
        {"1{Enter}1,5{Enter}7{Enter}", "7@30@55@85@>>>@", {7, 30, 55, 85}},
        {"1{Enter}{Enter}", kStartValues, {10, 30, 55, 85}},
        {"1{Enter}10{Enter}", kStartValues, {10, 30, 55, 85}},
    };
    for (const auto& c : cases) {
        Session s(kOpen + c.keys + (c.warned ? "q{Enter} 9{Enter}" : kLeaveAndQuit));
        ASSERT_TRUE(s.outcome.quit) << c.keys << " " << s.outcome.error;
        const auto saved = s.saved();
        EXPECT_EQ(saved.at(2), c.values) << c.keys;
        EXPECT_EQ(numbers(saved.at(4)), c.ps) << c.keys;
    }
}

TEST(ProductionSpaceMenu, ShowsTheTypedValueAtOnce) {
    Session s(kOpen + "1{Enter}12.5{Enter}");
    // Wider than the values the box was drawn for: the line keeps its width.
    EXPECT_EQ(cellsAt(s.outcome.screen, 8, 61, 67), "  12.5\xDE");
    EXPECT_EQ(attrAt(s.outcome.screen, 8, 20), "b0.") << "the edited line stays highlighted";
}

TEST(ProductionSpaceMenu, LeavingAtOnceTakesTheLimitsFromTheText) {
    // The numbers line disagrees with the text line: the text wins, and the
    // text comes back character for character.
    Session s(kOpen + "{Enter}9{Enter}", "12.50@28@55@85@>>>@", " 0  0  0  0 ");
    ASSERT_TRUE(s.outcome.quit) << s.outcome.error;
    const auto saved = s.saved();
    EXPECT_EQ(saved.at(2), "12.50@28@55@85@>>>@");
    EXPECT_EQ(numbers(saved.at(4)), (std::vector<float>{12.5f, 28, 55, 85}));
}

TEST(ProductionSpaceMenu, OnlyTheReturnLineEndsTheMenu) {
    Session s(kOpen + "1{Enter}{Esc}{Enter}{Esc}" + "{Left}{Left}");
    const PcScreen& screen = s.outcome.screen;
    EXPECT_EQ(cellsAt(screen, 6, 24, 63), "Governing Parameters of Production Space");
    EXPECT_EQ(attrAt(screen, 11, 20), "b0.") << "item 4: two steps up from item 1, wrapping";
}

TEST(ProductionSpaceMenu, ALongTypedLineDoesNotScrollTheScreen) {
    Session s(kOpen + "1{Enter}" + std::string(300, '5') + "{Enter}{snap}x" + kLeaveAndQuit);
    ASSERT_TRUE(s.outcome.quit) << s.outcome.error;
    const PcScreen& shown = s.outcome.snaps.at(0);
    EXPECT_EQ(cellsAt(shown, 1, 3, 6), "City");
    EXPECT_EQ(cellsAt(shown, 6, 24, 63), "Governing Parameters of Production Space");
    EXPECT_EQ(cellsAt(shown, 24, 16, 61), " The input value exceeds the maximum range :50");
    EXPECT_LE(shown.cursorRow, 24);
    EXPECT_EQ(s.saved().at(2), kStartValues);
}

// The stage width is not on any screen of this menu: read it from the state.
struct Rig {
    AppState state;
    test::KeyQueueHost host;
    Font font;
    Console con{host, font};
};

TEST(ProductionSpaceMenu, StageWidthFollowsTheLimitsOnEveryExit) {
    struct Case {
        std::string values;
        std::string typed;  // keys before leaving through item 5
        int stageCount;
        float stageWidth;
    };
    const std::vector<Case> cases = {
        {"10@30@55@85@>>>@", "", 5, 4},
        {"10@30@55@85@>>>@", "1\r12\r2\r28\r", 4, 4},   // 16 \ 4
        {"10@30@55@85@>>>@", "1\r40\r2\r20\r", 5, -4},  // -20 \ 5, and a warning
        {"10@34.5@55@85@>>>@", "", 5, 4},               // 24.5 rounds to 24
        {"10.5@13@55@85@>>>@", "", 1, 2},               // 2.5 rounds to 2
        {"10@31@55@85@>>>@", "", 5, 4},
        {"10@30@55@85@>>>@", "2\r50\r", 0, 0},  // no stages, no strips
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.state.psValuesText = c.values;
        rig.state.aws.stageCount = static_cast<std::int16_t>(c.stageCount);
        rig.state.stageWidth = 99;
        for (std::size_t i = 0; i < c.typed.size();) {
            // An item's hot key, Enter, then the value typed.
            rig.host.push(std::string(1, c.typed[i]));
            rig.host.push("\r");
            const auto end = c.typed.find('\r', i + 2);
            rig.host.type(c.typed.substr(i + 2, end - i - 1));
            i = end + 1;
        }
        rig.host.push("q");
        rig.host.push("\r");
        if (c.stageWidth < 0) rig.host.push(" ");
        editProductionSpace(rig.state, rig.con);
        EXPECT_TRUE(rig.host.exhausted()) << c.values << " " << c.typed;
        EXPECT_EQ(rig.state.stageWidth, c.stageWidth) << c.values << " " << c.typed;
    }
}

// A PS whose minimum exceeds its maximum contains no point: it is kept, and
// the status row says what it does to WEI.
TEST(ProductionSpaceMenu, InvertedLimitsAreKeptWithAWarning) {
    const struct {
        const char* values;
        const char* warning;
    } cases[] = {
        {"40@20@55@85@>>>@", "PS minimum temperature exceeds its maximum: WEI is 0"},
        {"10@30@85@55@>>>@", "PS minimum humidity exceeds its maximum: WEI is 0"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.state.psValuesText = c.values;
        rig.state.aws.stageCount = 5;
        rig.host.push("q");
        rig.host.push("\r");
        rig.host.push(" ");
        editProductionSpace(rig.state, rig.con);
        EXPECT_TRUE(rig.host.exhausted());
        const std::string shown = test::rowText(rig.host.seenAtKey.back(), 24);
        EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
        EXPECT_EQ(rig.state.psValuesText, c.values);
    }
}

TEST(ProductionSpaceMenu, AListShortOfFieldsStillHasItsReturnLine) {
    Rig rig;
    rig.state.psValuesText = "10@30@";
    rig.state.aws.stageCount = 5;
    rig.host.push("q");
    rig.host.push("\r");
    editProductionSpace(rig.state, rig.con);
    EXPECT_EQ(cellsAt(rig.con.screen(), 12, 63, 65), ">>>");
    EXPECT_EQ(rig.state.psValuesText, "10@30@@@>>>@");
    EXPECT_EQ(rig.state.ps.minTemperature, 10);
    EXPECT_EQ(rig.state.ps.maxTemperature, 30);
    EXPECT_EQ(rig.state.ps.minHumidity, 0) << "not a number taken from the menu texts";
    EXPECT_EQ(rig.state.ps.maxHumidity, 0);
    EXPECT_EQ(rig.state.stageWidth, 4);
}

}  // namespace
}  // namespace tembrix
