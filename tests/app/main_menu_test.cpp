#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;
using test::TempDir;

// Column of each main menu label, and the label itself.
struct BarEntry {
    int column;
    const char* label;
};
constexpr BarEntry kEntries[] = {{3, "City"},  {9, "Prod.Space"}, {21, "Fan"},     {26, "AWS"},  {31, "Run"},
                                 {36, "List"}, {42, "Dos"},       {47, "Preface"}, {56, "Quit"}};

// The entry drawn in the highlight colours (white on light red).
int highlightedEntry(const PcScreen& s) {
    int found = 0;
    for (int i = 0; i < 9; ++i)
        if (attrAt(s, 1, kEntries[i].column + 1) == "cf.") found = found ? -1 : i + 1;
    return found;
}

TEST(MainMenu, MainScreenLayout) {
    TempDir dir;
    const ScriptOutcome out = test::run(dir.path(), "{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    EXPECT_EQ(s.mode, 0);
    for (const auto& e : kEntries)
        EXPECT_EQ(cellsAt(s, 1, e.column, e.column + static_cast<int>(std::string(e.label).size()) - 1), e.label);
    EXPECT_EQ(cellsAt(s, 1, 69, 78), "12-22-2026");
    EXPECT_EQ(cellsAt(s, 1, 1, 2), "  ");
    EXPECT_EQ(cellsAt(s, 2, 1, 40), "  Select from available weather data.   ");
    EXPECT_EQ(cellsAt(s, 2, 71, 78), "[Taipei]");
    for (int r = 3; r <= 23; ++r) {
        EXPECT_EQ(cellsAt(s, r, 1, 1), "\xDD") << r;
        EXPECT_EQ(cellsAt(s, r, 80, 80), "\xDE") << r;
    }
    EXPECT_EQ(cellsAt(s, 24, 1, 70), std::string(70, '\xDB'));
    EXPECT_EQ(cellsAt(s, 24, 71, 80), "[Ver. 2.1]");
    EXPECT_EQ(cellsAt(s, 25, 1, 80), std::string(80, ' '));
}

struct ColourCase {
    bool mono;
    int row, col;
    const char* attr;
    const char* what;
};

TEST(MainMenu, ColoursOnColourAndMonochromeDisplays) {
    const ColourCase cases[] = {
        {false, 1, 1, "b0.", "bar"},          {false, 1, 69, "b0.", "date"},
        {false, 1, 9, "bc.", "hot letter P"}, {false, 1, 3, "cf.", "highlighted City"},
        {false, 1, 2, "cf.", "blank before the highlight"}, {false, 2, 3, "cf.", "description"},
        {false, 2, 80, "cf.", "description row end"},       {false, 5, 1, "0b.", "frame"},
        {false, 24, 1, "0b.", "version bar"}, {false, 24, 71, "cf.", "version label"},
        {true, 1, 1, "f0.", "bar"},           {true, 1, 9, "0f.", "hot letter P"},
        {true, 1, 3, "0f.", "highlighted City"},            {true, 2, 3, "f0.", "description"},
        {true, 5, 80, "0f.", "frame"},        {true, 24, 71, "f0.", "version label"},
    };
    TempDir dir;
    const PcScreen colour = test::run(dir.path(), "{Enter}").screen;
    const PcScreen mono = test::run(dir.path(), "{Enter}", true).screen;
    for (const auto& c : cases)
        EXPECT_EQ(attrAt(c.mono ? mono : colour, c.row, c.col), c.attr) << c.what << (c.mono ? " (mono)" : "");
}

struct KeyCase {
    const char* keys;
    int highlighted;
};

TEST(MainMenu, HotKeysAndArrowsMoveTheHighlight) {
    const KeyCase cases[] = {
        {"", 1},           {"p", 2},          {"P", 2},          {"8", 8},          {"3", 3},
        {"30", 1},         {"3@", 1},         {"q", 9},          {"{Left}", 9},     {"{Left}{Right}", 1},
        {"{Up}", 9},       {"{Down}", 2},     {"H", 9},          {"K", 9},          {"M", 2},
        {"{Right}{Right}", 3},                {"{Right}{repeat}", 2},               {"{Right}{repeat}{repeat}", 2},
        {"{Esc}", 1},      {"x", 1},          {"d", 7},          {"{F1}", 1},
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
