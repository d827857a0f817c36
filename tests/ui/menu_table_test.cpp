#include "ui/menu_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/key_queue_host.h"

namespace tembrix {
namespace {

using Action = int (*)();
int first() { return 1; }
int second() { return 2; }

// Ten entries, so the two-digit numbers and the entries past nine show.
constexpr std::array<MenuEntry<Action>, 10> kTen = {{
    {" A  first", "aA1", &first},
    {" B  second", "Bb2", &second},
    {" C", "cC3"},
    {" D", "dD4"},
    {" E", "eE5"},
    {" F", "Ff6"},
    {" G", "gG7"},
    {" H", "Hh8"},
    {" I", "iI9"},
    {" J  back", "jJ"},
}};

TEST(MenuTable, HotKeyListNumbersEachEntryWithTwoDigits) {
    EXPECT_EQ(hotKeyList(kTen), "aA101@Bb202@cC303@dD404@eE505@Ff606@gG707@Hh808@iI909@jJ10@");
    EXPECT_EQ(hotKeyField("kK", 11), "kK11@");
    EXPECT_EQ(hotKeyList(std::array<MenuItem, 0>{}), "");
}

TEST(MenuTable, BarTextNumbersTheLabels) {
    constexpr std::array<BarEntry<Action>, 3> bar = {{{"One", "first"}, {"Two.Words", "second"}, {"X", ""}}};
    EXPECT_EQ(barText(bar), "1.One@2.Two.Words@3.X@");
}

TEST(MenuTable, LoadPutsItemsAfterTheTitleAndOpensOnTheLast) {
    AppState state;
    state.menuLines[0] = "title";
    state.menuLines[11] = "left alone";
    loadMenuItems(state, kTen);
    EXPECT_EQ(state.menuLines[0], "title");
    EXPECT_EQ(state.menuLines[1], " A  first");
    EXPECT_EQ(state.menuLines[10], " J  back");
    EXPECT_EQ(state.menuLines[11], "left alone");
    EXPECT_EQ(state.menuChoice, 10);
}

TEST(MenuTable, ActionOfAnEntryOutsideTheTableIsNull) {
    EXPECT_EQ(actionOf(kTen, 1)(), 1);
    EXPECT_EQ(actionOf(kTen, 2)(), 2);
    for (int entry : {0, 3, 10, 11, -1}) EXPECT_EQ(actionOf(kTen, entry), nullptr) << entry;
}

TEST(MenuTable, TitleIsTheBarLabelTrimmedOrTheFallback) {
    AppState state;
    state.menuLines[4] = "  AWS  ";
    const struct {
        float choice;
        std::string title;
    } cases[] = {{4, "AWS"}, {3.6f, "AWS"}, {0, "none"}, {21, "none"}, {-2, "none"}};
    for (const auto& c : cases) {
        state.menuChoice = c.choice;
        EXPECT_EQ(barEntryTitle(state, "none"), c.title) << c.choice;
    }
}

TEST(MenuTable, PullDownRunsTheTableUnderItsBarEntry) {
    test::KeyQueueHost host{"b", "\r"};
    Font font;
    Console con{host, font};
    AppState state;
    state.menuLines[2] = "Menu";
    state.menuChoice = 2;
    EXPECT_EQ(pullDownMenu(state, con, 5, kTen), 2);
    EXPECT_EQ(state.menuLines[0], "Menu");
    EXPECT_EQ(con.foreground(), state.normalFg());
}

}  // namespace
}  // namespace tembrix
