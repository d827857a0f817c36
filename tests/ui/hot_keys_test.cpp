#include "ui/hot_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "charts/analysis_menu.h"
#include "charts/joint_map.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "host/keys.h"
#include "screen/font.h"
#include "spaces/aws_menu.h"
#include "spaces/production_space_menu.h"
#include "support/key_queue_host.h"
#include "ui/menu_bar.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"
#include "ui/value_list.h"

namespace tembrix {
namespace {

// The classic lookup, searched afresh for every key: the entry is the two
// digits before the "@" that follows the first occurrence of the upper-cased
// key in the text; 0 when the key is not there.
int firstOccurrenceEntry(std::string key, std::string_view text) {
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const auto at = key.empty() ? std::string_view::npos : text.find(key);
    if (at == std::string_view::npos) return 0;
    const auto end = text.find('@', at);
    if (end == std::string_view::npos || end < 2) return 0;
    const char tens = text[end - 2], ones = text[end - 1];
    if (!(tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9')) return 0;
    return 10 * (tens - '0') + (ones - '0');
}

// The hot-key text of every menu of the program.
std::vector<std::pair<std::string, std::string>> everyMenu() {
    std::vector<std::string> labels{""};
    for (const auto& e : mainMenuEntries()) labels.emplace_back(e.label);
    return {
        {"main bar", barHotKeys(labels)},
        {"City", hotKeyList(cityMenuEntries())},
        {"List", hotKeyList(viewerMenuEntries())},
        {"AWS", hotKeyList(awsMenuEntries())},
        {"Run", hotKeyList(analysisMenuEntries())},
        {"PS", hotKeyList(productionSpaceMenu().items)},
        {"map options", hotKeyList(jointOptionsMenu().items)},
    };
}

TEST(HotKeys, EveryKeyOfEveryMenuReachesWhatTheFirstOccurrenceSearchFinds) {
    for (const auto& [menu, text] : everyMenu()) {
        ASSERT_FALSE(text.empty()) << menu;
        const HotKeys keys(text);
        for (int b = 0; b < 256; ++b) {
            const std::string single(1, static_cast<char>(b));
            const std::string extended = std::string(1, '\0') + static_cast<char>(b);
            EXPECT_EQ(keys.entryOf(single), firstOccurrenceEntry(single, text)) << menu << " key " << b;
            EXPECT_EQ(keys.entryOf(extended), firstOccurrenceEntry(extended, text)) << menu << " key 0," << b;
        }
    }
}

TEST(HotKeys, TheCasesThatMatter) {
    // Entries 1 to 12 as the City menu has them: "aA1" for 1, "jJ" for 10.
    const std::string text = "aA101@Bb202@Cc303@dD404@eE505@Ff606@gG707@hH808@iI909@jJ10@kK11@lL12@";
    const HotKeys keys(text);
    const struct {
        std::string key;
        int entry;
    } cases[] = {
        {"a", 1},
        {"A", 1},
        {"b", 2},
        {"j", 10},
        {"L", 12},
        {"9", 9},
        {"0", 1},  // the 0 of "01" comes first
        {"@", 1},  // the end of the first field
        {"1", 1},
        {"2", 2},
        {"z", 0},
        {"\r", 0},
        {"\x1B", 0},
        {std::string(kKeyDown), 0},
        {std::string(kKeyUp), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keys.entryOf(c.key), c.entry) << c.key;
    EXPECT_EQ(HotKeys().entryOf("a"), 0);
}

// Opens a pull-down over the items in state.menuLines with `presses` Down
// keys before Enter, and returns how many times menu text was read.
std::size_t readsOfAPullDown(AppState& state, std::string_view hotKeys, int presses) {
    test::KeyQueueHost host;
    for (int i = 0; i < presses; ++i) host.push(kKeyDown);
    host.push("\r");
    Console con{host, defaultFont()};
    const std::size_t before = menuTextReads();
    popupMenu(state, con, 1, 1, "BAR", hotKeys);
    return menuTextReads() - before;
}

// A screen's value menu opened with `presses` Down keys before it is left
// through its return line: how many times menu text was read.
template <typename Screen>
std::size_t readsOfAScreen(AppState& state, Screen open, int presses) {
    test::KeyQueueHost host;
    for (int i = 0; i < presses; ++i) host.push(kKeyDown);
    host.push("q");
    host.push("\r");
    Console con{host, defaultFont()};
    const std::size_t before = menuTextReads();
    open(state, con);
    EXPECT_TRUE(host.exhausted());
    return menuTextReads() - before;
}

TEST(HotKeys, MenusReadTheirListsOncePerOpeningAndNeverPerKey) {
    // The PS screen and the map's option screen: the value list, its two
    // bound lists and the hot keys, each read once when the screen opens,
    // however many keys (20 Down: four rounds of five items, three of seven)
    // the user presses.
    for (int presses : {0, 20}) {
        AppState state;
        state.psValuesText = "10@30@55@85@>>>@";
        EXPECT_EQ(readsOfAScreen(state, editProductionSpace, presses), 4u) << "PS, " << presses << " keys";
        EXPECT_EQ(state.psValuesText, "10@30@55@85@>>>@");

        AppState map;
        map.runOptionsText = ">>>@0@1@0@1@1@>>>@";
        const auto options = [](AppState& st, Console& con) {
            ChartFrame frame;
            showJointMap(st, con, frame);
        };
        EXPECT_EQ(readsOfAScreen(map, options, presses), 4u) << "map options, " << presses << " keys";
        EXPECT_EQ(map.runOptionsText, ">>>@0@1@0@1@1@>>>@");
    }
    // A pull-down reads its hot keys alone; the City menu has twelve entries.
    for (int presses : {0, 20}) {
        AppState state;
        loadMenuItems(state, cityMenuEntries());
        EXPECT_EQ(readsOfAPullDown(state, hotKeyList(cityMenuEntries()), presses), 1u) << presses << " keys";
    }
    // The bar reads its text and its hot keys when it opens.
    for (int presses : {0, 20}) {
        test::KeyQueueHost host;
        for (int i = 0; i < presses; ++i) host.push(kKeyRight);
        host.push("\r");
        Console con{host, defaultFont()};
        AppState state;
        std::array<std::string, 21> lines{};
        const std::size_t before = menuTextReads();
        menuBar(state, con, 1, 9, 1, barText(mainMenuEntries()), lines);
        EXPECT_EQ(menuTextReads() - before, 2u) << presses << " keys";
    }
}

}  // namespace
}  // namespace tembrix
