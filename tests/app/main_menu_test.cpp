#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "host/keys.h"
#include "screen/font.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;
using test::TempDir;

// The layout and colours of the main screen are its golden pictures
// (main_screen, main_screen_mono); these tests follow the keys.

// The entry drawn in the highlight colours (white on light red): the label
// under the highlighted cells of the bar, looked up in the bar's table.
int highlightedEntry(const PcScreen& s) {
    std::string label;
    for (int col = 1; col <= 80; ++col)
        if (attrAt(s, 1, col) == "cf.") label += cellsAt(s, 1, col, col);
    const auto entries = mainMenuEntries();
    TEMBRIX_GCC12_RESTRICT_OFF
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (label == " " + std::string(entries[i].label) + " ") return static_cast<int>(i) + 1;
    TEMBRIX_GCC12_RESTRICT_ON
    return label.empty() ? 0 : -1;
}

struct KeyCase {
    const char* keys;
    int highlighted;
};

TEST(MainMenu, HotKeysAndArrowsMoveTheHighlight) {
    const KeyCase cases[] = {
        {"", 1},
        {"p", 2},
        {"P", 2},
        {"8", 8},
        {"3", 3},
        {"30", 1},
        {"3@", 1},
        {"q", 9},
        {"{Left}", 9},
        {"{Left}{Right}", 1},
        {"{Up}", 9},
        {"{Down}", 2},
        {"H", 9},
        {"K", 9},
        {"M", 2},
        {"{Right}{Right}", 3},
        {"{Right}{repeat}", 2},
        {"{Right}{repeat}{repeat}", 2},
        {"{Esc}", 1},
        {"x", 1},
        {"d", 7},
        {"{F1}", 1},
        // Every hot letter in either case, every digit, and the first "0" and "@" of the table.
        {"c", 1},
        {"C", 1},
        {"f", 3},
        {"A", 4},
        {"r", 5},
        {"l", 6},
        {"L", 6},
        {"D", 7},
        {"Q", 9},
        {"1", 1},
        {"2", 2},
        {"4", 4},
        {"5", 5},
        {"6", 6},
        {"7", 7},
        {"9", 9},
        {"0", 1},
        {"@", 1},
        {"8{Right}", 9},
        {"9{Right}", 1},
        // Only capital H, K and M act as arrows; other extended keys do nothing.
        {"h", 1},
        {"k", 1},
        {"m", 1},
        {"M{repeat}", 2},
        {"H{repeat}", 9},
        {"p{repeat}", 2},
        {"{Home}", 1},
        {"{End}", 1},
        {"{PgDn}", 1},
        {"{F10}", 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const ScriptOutcome out = test::run(dir.path(), std::string("{Enter}") + c.keys);
        EXPECT_EQ(highlightedEntry(out.screen), c.highlighted) << c.keys;
    }
}

TEST(MainMenu, DescriptionFollowsTheHighlight) {
    TempDir dir;
    const PcScreen s = test::run(dir.path(), "{Enter}9").screen;
    EXPECT_EQ(cellsAt(s, 2, 3, 19), "QUIT this program");
    EXPECT_EQ(cellsAt(s, 2, 20, 70), std::string(51, ' '));
    EXPECT_EQ(cellsAt(s, 2, 71, 78), "[Taipei]");
}

TEST(MainMenu, FanRedrawsTheMainScreenWithFanHighlighted) {
    TempDir dir;
    const PcScreen s = test::run(dir.path(), "{Enter}3{Enter}").screen;
    EXPECT_EQ(highlightedEntry(s), 3);
    EXPECT_EQ(cellsAt(s, 2, 3, 42), "Define the stages of ventilation control");
}

struct RedrawCase {
    const char* keys;
    bool pullDownLeft;
};

// Leaving List through its Return entry clears nothing: the bar, the
// description and the frame are drawn again over what the pull-down left.
TEST(MainMenu, ListReturnRedrawsTheBarWithoutClearing) {
    const RedrawCase cases[] = {
        {"6{Enter}{Enter}", true},
        {"6{Enter}{Enter}{Right}", true},
        {"6{Enter}{Enter}3{Enter}", false},
        {"3{Enter}6{Enter}{Enter}", true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const PcScreen s = test::run(dir.path(), std::string("{Enter}") + c.keys).screen;
        bool returnItem = false;
        for (int r = 3; r <= 23; ++r)
            returnItem |= test::rowBytes(s, r).find("Return to main menu") != std::string::npos;
        EXPECT_EQ(returnItem, c.pullDownLeft) << c.keys;
        EXPECT_EQ(cellsAt(s, 24, 1, 70), std::string(70, '\xDB')) << c.keys;
        EXPECT_EQ(cellsAt(s, 24, 71, 80), "[Ver. 2.1]") << c.keys;
        EXPECT_EQ(cellsAt(s, 1, 3, 6), "City") << c.keys;
        for (int r = 3; r <= 23; ++r) {
            EXPECT_EQ(cellsAt(s, r, 1, 1), "\xDD") << c.keys << " row " << r;
            EXPECT_EQ(cellsAt(s, r, 80, 80), "\xDE") << c.keys << " row " << r;
        }
    }
}

struct LabelCase {
    std::string label;
    std::string line;  // the first description as the bar shows it, 76 characters
};

// The main loop over a keyboard that has no key: it draws the main screen once.
PcScreen mainScreenWithLabel(const std::string& label, AppState& state) {
    test::KeyQueueHost host;
    Console con{host, defaultFont()};
    ChartFrame frame;
    state.stationLabel = label;
    EXPECT_THROW(mainLoop(state, con, frame), HostClosed);
    return con.screen();
}

TEST(MainMenu, DescriptionsArePaddedToTheLabelAtColumn78) {
    const std::string first = "Select from available weather data. ";
    const std::string label76 = "[" + std::string(74, 'L') + "]";
    const std::string label90 = "[" + std::string(40, 'a') + std::string(48, 'b') + "]";
    const LabelCase cases[] = {
        {"[Taipei]", first + std::string(32, ' ') + "[Taipei]"},
        {"", first + std::string(40, ' ')},
        {std::string(60, 'x'), "Select from avai" + std::string(60, 'x')},
        {label76, label76},
        {label90, label90.substr(0, 76)},
    };
    for (const auto& c : cases) {
        AppState state;
        const PcScreen s = mainScreenWithLabel(c.label, state);
        const std::string what = "label of " + std::to_string(c.label.size());
        EXPECT_EQ(cellsAt(s, 2, 1, 80), "  " + c.line + "  ") << what;
        EXPECT_EQ(cellsAt(s, 3, 2, 79), std::string(78, ' ')) << what << ": nothing wraps";
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(state.menuLines[i].size(), 76u) << what << " entry " << i;
            EXPECT_EQ(state.menuLines[i].substr(76 - std::min<std::size_t>(c.label.size(), 76)), c.label.substr(0, 76))
                << what << " entry " << i;
        }
    }
}

TEST(MainMenu, DosRunsAnInteractiveShellAndComesBack) {
    TempDir dir;
    const ScriptOutcome out = test::run(dir.path(), "{Enter}7{Enter}");
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0], "");
    EXPECT_EQ(highlightedEntry(out.screen), 7);
    EXPECT_EQ(cellsAt(out.screen, 24, 71, 80), "[Ver. 2.1]");
}

TEST(MainMenu, QuitEndsTheProgram) {
    TempDir dir;
    const ScriptOutcome out = test::run(dir.path(), "{Enter}9{Enter}xyz");
    EXPECT_TRUE(out.quit);
    EXPECT_EQ(out.exitCode, 0);
}

}  // namespace
}  // namespace tembrix
