#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/analysis_menu.h"
#include "charts/joint_map.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "host/keys.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;
using test::KeyQueueHost;

const std::string kEnterKey = "\r";
const std::string kArrows = "\x1B\x18\x19\x1A";

// A menu as its screen gives it to popupMenu.
struct MenuDef {
    std::string title;
    std::vector<std::string> items;
    std::string hotKeys;
};

// The program's own menus, from their tables.
template <typename Entries>
MenuDef menuOf(std::string title, const Entries& entries) {
    MenuDef menu{std::move(title), {}, hotKeyList(entries)};
    for (const auto& e : entries) menu.items.emplace_back(e.label);
    return menu;
}

const MenuDef kCatalogue = menuOf("City", cityMenuEntries());
const MenuDef kViewer = menuOf("List", viewerMenuEntries());
const MenuDef kAnalysis = menuOf("Run", analysisMenuEntries());
const MenuDef kJointOptions = menuOf(std::string(jointOptionsMenu().title), jointOptionsMenu().items);

// A console over queued keys with the program state beside it.
struct Rig {
    AppState state;
    KeyQueueHost host;
    Font font;
    Console con{host, font};

    explicit Rig(bool mono = false) {
        if (mono) {
            state.monochrome = true;
            state.palette = kMonochromePalette;
        }
    }
    void load(const MenuDef& menu) {
        state.menuLines[0] = menu.title;
        for (std::size_t i = 0; i < menu.items.size(); ++i) state.menuLines[i + 1] = menu.items[i];
        state.menuChoice = static_cast<float>(menu.items.size());
    }
    void keys(const std::vector<std::string>& keys) {
        for (const auto& k : keys) host.push(k);
    }
    // Runs a pull-down or boxed menu over the queued keys; -1 when the keys
    // ran out before the menu ended.
    int run(const MenuDef& menu, std::string_view style, int column, int row) {
        load(menu);
        try {
            popupMenu(state, con, column, row, style, menu.hotKeys);
        } catch (const HostClosed&) {
            return -1;
        }
        return static_cast<int>(state.menuChoice);
    }
    int runValues(const MenuDef& menu, std::string& values, std::string_view maxList, std::string_view minList,
                  int column, int row) {
        load(menu);
        ValueList list(values, static_cast<int>(menu.items.size()));
        try {
            popupMenu(state, con, column, row, list, maxList, minList, menu.hotKeys);
        } catch (const HostClosed&) {
            return -1;
        }
        // As the program's value menus do: the list goes back only when a value changed.
        if (list.changed()) values = list.joined();
        return static_cast<int>(state.menuChoice);
    }
    const PcScreen& screen() const { return con.screen(); }
};

TEST(SplitList, FillsEntriesFromOneAndLeavesTheRest) {
    struct Case {
        std::string text;
        std::size_t tableSize;
        std::vector<std::string> expected;  // entries 0.. after the split ("x": untouched)
    };
    const std::vector<Case> cases = {
        {"10@30@55@85@>>>@", 6, {"x", "10", "30", "55", "85", ">>>"}},
        {"10@30@55@85@>>>@", 8, {"x", "10", "30", "55", "85", ">>>", "x", "x"}},
        {"a@b", 7, {"x", "a", "b", "", "", "x", "x"}},
        {"a@b@c@d@", 3, {"x", "a", "b"}},
        {"", 5, {"x", "", "", "", "x"}},
        {"@@v@", 5, {"x", "", "", "v", "x"}},
        {">>>@0@1@0@1@1@>>>@", 8, {"x", ">>>", "0", "1", "0", "1", "1", ">>>"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> table(c.tableSize, "x");
        splitList(c.text, table);
        EXPECT_EQ(table, c.expected) << "text \"" << c.text << "\" into " << c.tableSize;
    }
}

TEST(LongestItem, LooksOnlyAtItemsOneToN) {
    const std::vector<std::string> items = {"a much longer title than any item", "abc", "abcdef", "ab",
                                            "an item beyond n"};
    EXPECT_EQ(longestItem(3, items), 6);
    EXPECT_EQ(longestItem(2, items), 6);
    EXPECT_EQ(longestItem(4, items), 16);
}

TEST(MenuHint, CentresWithHalvesToEvenAndCutsToWidth) {
    struct Case {
        int width;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {10, "abcde", "  abcde   "},    // (10 - 5) / 2 = 2.5 -> 2
        {12, "abcde", "    abcde   "},  // 3.5 -> 4
        {9, "abcd", "  abcd   "},       // 2.5 -> 2
        {5, "abcde", "abcde"},         {4, "abcdef", "abcd"},
    };
    for (const auto& c : cases) {
        Rig rig(true);
        rig.con.setColor(15, 0);
        menuHint(rig.state, rig.con, 20, 3, c.width, c.text);
        EXPECT_EQ(cellsAt(rig.screen(), 20, 3, 2 + c.width), c.expected) << c.width << " " << c.text;
        EXPECT_EQ(rig.screen().textCell(20, 3 + c.width).ch, ' ') << "nothing written past the width";
        for (int col = 3; col < 3 + c.width; ++col) EXPECT_EQ(attrAt(rig.screen(), 20, col), "b0.");
        // The hint line leaves its slots set, also on a monochrome display.
        EXPECT_EQ(rig.state.palette[0], 0);
        EXPECT_EQ(rig.state.palette[3], 11);
        EXPECT_EQ(rig.con.foreground(), 11);
        EXPECT_EQ(rig.con.background(), 0);
    }
}

TEST(StatusMessage, BlinksUntilAKeyThenModeOneErasesIt) {
    const std::string text = " The input value exceeds the maximum range :50 ";
    for (int mode : {1, 2}) {
        Rig rig;
        rig.host.push("x");
        statusMessage(rig.con, 24, 16, text, mode);
        ASSERT_EQ(rig.host.seenAtKey.size(), 1u) << "waits for one key";
        const PcScreen& shown = rig.host.seenAtKey[0];
        EXPECT_EQ(cellsAt(shown, 24, 16, 15 + static_cast<int>(text.size())), text);
        EXPECT_EQ(attrAt(shown, 24, 16), "0f*");
        EXPECT_EQ(attrAt(shown, 24, 62), "0f*");
        if (mode == 1) {
            // Erased with two blanks more than the text, in white on black.
            EXPECT_EQ(cellsAt(rig.screen(), 24, 16, 64), std::string(49, ' '));
            EXPECT_EQ(attrAt(rig.screen(), 24, 64), "07.");
        } else {
            EXPECT_EQ(cellsAt(rig.screen(), 24, 16, 62), text);
        }
        EXPECT_EQ(rig.con.foreground(), 7);
    }
}

TEST(StatusMessage, ALongMessageStaysOnItsRow) {
    Rig rig;
    rig.host.push("x");
    statusMessage(rig.con, 24, 16, std::string(90, 'm'), 1);
    EXPECT_EQ(rig.screen().textCell(1, 1).ch, ' ');
    EXPECT_EQ(cellsAt(rig.screen(), 24, 16, 80), std::string(65, ' '));
    EXPECT_EQ(rig.screen().textCell(23, 1).ch, ' ') << "the screen did not scroll";
}

std::string boxLine(const std::string& item, int width) {
    std::string line = item;
    line.resize(width, ' ');
    return "\xB3" + line + "\xB3";
}

TEST(PullDownMenu, DrawsTheCatalogueUnderTheBar) {
    Rig rig;
    EXPECT_EQ(rig.run(kCatalogue, "BAR", 2, 1), -1);
    const PcScreen& s = rig.screen();
    EXPECT_EQ(cellsAt(s, 1, 2, 7),
              "\xB3"
              "City"
              "\xB3");
    EXPECT_EQ(cellsAt(s, 2, 1, 1), "\xDC");
    // Longest item " E. Kaohsiung " is 14: the box is 16 wide.
    EXPECT_EQ(cellsAt(s, 2, 2, 17), "\xDA\xC1\xC4\xC4\xC1" + std::string(10, '\xC4') + "\xBF");
    EXPECT_EQ(cellsAt(s, 2, 18, 80), std::string(63, '\xDC'));
    for (int i = 1; i <= 13; ++i)
        EXPECT_EQ(cellsAt(s, i + 2, 2, 17), boxLine(kCatalogue.items[i - 1], 14)) << "item " << i;
    TEMBRIX_GCC12_RESTRICT_OFF
    EXPECT_EQ(cellsAt(s, 16, 2, 17), "\xC0" + std::string(14, '\xC4') + "\xD9");
    TEMBRIX_GCC12_RESTRICT_ON
    EXPECT_EQ(cellsAt(s, 17, 2, 17), std::string(16, ' '));

    // Yellow frame and items on black, hot characters reversed; the last item
    // highlighted black on light cyan with its hot character yellow on black.
    EXPECT_EQ(attrAt(s, 1, 2), "0e.");
    EXPECT_EQ(attrAt(s, 2, 1), "0e.");
    EXPECT_EQ(attrAt(s, 3, 2), "0e.");
    EXPECT_EQ(attrAt(s, 3, 3), "0e.");
    EXPECT_EQ(attrAt(s, 3, 4), "e0.");
    EXPECT_EQ(attrAt(s, 3, 17), "0e.");
    EXPECT_EQ(attrAt(s, 15, 2), "b0.");
    EXPECT_EQ(attrAt(s, 15, 4), "0e.");
    EXPECT_EQ(attrAt(s, 15, 10), "b0.");
    EXPECT_EQ(attrAt(s, 16, 2), "0e.");
    // The status bar: columns 1-70 of row 24 in light cyan.
    EXPECT_EQ(cellsAt(s, 24, 1, 70), std::string(70, ' '));
    EXPECT_EQ(attrAt(s, 24, 1), "b0.");
    EXPECT_EQ(attrAt(s, 24, 70), "b0.");
    EXPECT_EQ(attrAt(s, 24, 71), "07.");
}

TEST(PullDownMenu, MonochromeFrameIsWhite) {
    Rig rig(true);
    rig.keys({kEnterKey});
    EXPECT_EQ(rig.run(kViewer, "BAR", 35, 1), 5);
    const PcScreen& s = rig.screen();
    EXPECT_EQ(attrAt(s, 1, 35), "0f.");
    EXPECT_EQ(attrAt(s, 3, 36), "0f.");
    EXPECT_EQ(attrAt(s, 3, 37), "f0.");
    EXPECT_EQ(attrAt(s, 7, 40), "f0.") << "highlight on slot 3";
    EXPECT_EQ(rig.con.foreground(), 15) << "frame colour on black after Enter";
    EXPECT_EQ(rig.con.background(), 0);
}

struct KeyCase {
    const MenuDef* menu;
    std::vector<std::string> keys;
    int expected;
};

TEST(PullDownMenu, HotKeysAndArrowsMoveTheHighlightOnlyEnterChooses) {
    const std::vector<KeyCase> cases = {
        {&kCatalogue, {kEnterKey}, 13},
        {&kCatalogue, {"1", kEnterKey}, 1},
        {&kCatalogue, {"j", kEnterKey}, 10},
        {&kCatalogue, {"J", kEnterKey}, 10},
        {&kCatalogue, {"e", kEnterKey}, 5},
        {&kCatalogue, {"9", kEnterKey}, 9},
        {&kCatalogue, {"0", kEnterKey}, 1},  // first "0" of the list is in item 1's field
        {&kCatalogue, {"@", kEnterKey}, 1},
        {&kCatalogue, {"1", kKeyUp, kEnterKey}, 13},
        {&kCatalogue, {kKeyDown, kEnterKey}, 1},
        {&kCatalogue, {kKeyUp, kKeyUp, kEnterKey}, 11},
        {&kCatalogue, {kKeyLeft, kEnterKey}, 12},
        {&kCatalogue, {kKeyRight, kKeyRight, kEnterKey}, 2},
        {&kCatalogue, {"h", kEnterKey}, 8},
        {&kCatalogue, {"H", kEnterKey}, 8},  // a hot key, so not also an arrow
        {&kCatalogue, {"K", kEnterKey}, 11},
        {&kCatalogue, {"M", kEnterKey}, 13},
        {&kCatalogue, {"P", kEnterKey}, 1},  // not a hot key here: acts as down
        {&kCatalogue, {"p", kEnterKey}, 13},
        {&kCatalogue, {"n", "z", std::string(1, kEsc), functionKey(1), kKeyHome, kEnterKey}, 13},
        {&kCatalogue, {"l", kKeyDown, kEnterKey}, 13},
        {&kViewer, {"P", kEnterKey}, 1},
        {&kViewer, {"H", kEnterKey}, 4},
        {&kViewer, {"K", kEnterKey}, 4},
        {&kViewer, {"M", kEnterKey}, 1},
        {&kViewer, {"h", "k", "m", "p", kEnterKey}, 5},
        {&kViewer, {"6", kEnterKey}, 5},  // no field for 6
        {&kViewer, {"c", kEnterKey}, 3},
        {&kAnalysis, {"f", kEnterKey}, 6},
        {&kAnalysis, {"F", kEnterKey}, 6},
        {&kAnalysis, {"E", kEnterKey}, 5},
        {&kAnalysis, {"H", kEnterKey}, 8},
        {&kAnalysis, {"j", kEnterKey}, 10},
        {&kAnalysis, {"b", kKeyDown, kKeyDown, kEnterKey}, 4},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.keys(c.keys);
        std::string names;
        for (const auto& k : c.keys) names += (k.size() == 2 ? "<ext " + std::to_string(k[1]) + ">" : k) + " ";
        EXPECT_EQ(rig.run(*c.menu, "BAR", 2, 1), c.expected) << c.menu->title << ": " << names;
        EXPECT_TRUE(rig.host.exhausted()) << "Enter ended the menu";
    }
}

TEST(PullDownMenu, AHotKeyAloneDoesNotChoose) {
    Rig rig;
    rig.keys({"j"});
    EXPECT_EQ(rig.run(kCatalogue, "BAR", 2, 1), -1) << "still waiting for a key";
    const PcScreen& s = rig.screen();
    // Item 10 (row 12) highlighted, item 13 (row 15) back to the normal look.
    EXPECT_EQ(attrAt(s, 12, 2), "b0.");
    EXPECT_EQ(attrAt(s, 12, 4), "0e.");
    EXPECT_EQ(attrAt(s, 15, 2), "0e.");
    EXPECT_EQ(attrAt(s, 15, 4), "e0.");
}

MenuDef boxedMenu(int titleLength) {
    return {std::string(static_cast<std::size_t>(titleLength), 'T'),
            {" A  one", " B  two", " C  back"},
            "aA101@bB202@cC303@"};
}

TEST(BoxedMenu, HintFollowsTheBoxWidth) {
    const std::string h30 = "  " + kArrows + " then <Enter> to select ";
    const std::string h46 = " Use " + kArrows + " then press <Enter> to select ";
    const std::string h54 = " Use " + kArrows + " to move then press <Enter> to select ";
    const std::string h55 = " Use " + kArrows + " to move then <Enter> or press <1st char> to select ";
    struct Case {
        int width;
        std::string hintRow;
    };
    const std::vector<Case> cases = {
        {13, h30.substr(0, 13)},  // items alone: 8 + 0 + 5
        {29, h30.substr(0, 29)},      {30, h46.substr(0, 30)},    {46, "    " + h46 + "   "}, {47, h54},
        {53, "   " + h54 + "   "},    {54, "    " + h54 + "   "}, {55, h55.substr(0, 55)},    {61, h55},
        {70, "    " + h55 + "     "},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.keys({kEnterKey});
        const MenuDef menu = boxedMenu(c.width == 13 ? 4 : c.width - 2);
        EXPECT_EQ(rig.run(menu, "", 5, 4), 3);
        // Title row 4, dashes row 5, items rows 6-8, hint row 9.
        EXPECT_EQ(cellsAt(rig.screen(), 9, 5, 4 + c.width), c.hintRow) << "width " << c.width;
        TEMBRIX_GCC12_RESTRICT_OFF
        EXPECT_EQ(cellsAt(rig.screen(), 5, 5, 4 + c.width), "\xDD" + std::string(c.width - 2, '-') + "\xDE");
        TEMBRIX_GCC12_RESTRICT_ON
        EXPECT_EQ(rig.screen().textCell(5, 5 + c.width).ch, ' ') << "width " << c.width;
    }
}

TEST(BoxedMenu, DrawsTitleItemsAndSidesInSlotColours) {
    Rig rig(true);
    rig.keys({"b", kEnterKey});
    const MenuDef menu = {"Pick", {" A  one", " B  two", " C  back"}, "aA101@bB202@cC303@"};
    EXPECT_EQ(rig.run(menu, "", 5, 4), 2);
    const PcScreen& s = rig.screen();
    // L = 8, V = 0: 13 wide; the title centred with (13 - 4) / 2 = 4 blanks before it.
    EXPECT_EQ(cellsAt(s, 4, 5, 17), "    Pick     ");
    EXPECT_EQ(cellsAt(s, 6, 5, 17),
              "\xDD"
              " A  one    "
              "\xDE");
    EXPECT_EQ(cellsAt(s, 8, 5, 17),
              "\xDD"
              " C  back   "
              "\xDE");
    // Title before the hint: black on white (monochrome slot 3 was still 15).
    EXPECT_EQ(attrAt(s, 4, 5), "f0.");
    EXPECT_EQ(attrAt(s, 6, 5), "0f.");
    EXPECT_EQ(attrAt(s, 6, 7), "f0.");
    // The hint changed slot 3 to 11: the highlight is black on light cyan.
    EXPECT_EQ(attrAt(s, 7, 5), "b0.");
    EXPECT_EQ(attrAt(s, 7, 7), "0b.");
    EXPECT_EQ(rig.state.palette[3], 11);
}

// The joint-analysis options as their screen calls them.
struct JointRig : Rig {
    std::string values = ">>>@0@1@0@1@1@>>>@";
    int run() { return runValues(kJointOptions, values, state.runMaxText, state.runMinText, 10, 8); }
};

TEST(ValueMenu, JointOptionsAreSixtyOneWideWithTheLongestHint) {
    JointRig rig;
    rig.keys({"q", kEnterKey});
    EXPECT_EQ(rig.run(), 7);
    EXPECT_EQ(rig.values, ">>>@0@1@0@1@1@>>>@");
    const PcScreen& s = rig.screen();
    EXPECT_EQ(cellsAt(s, 8, 10, 70), std::string(11, ' ') + kJointOptions.title + std::string(12, ' '));
    TEMBRIX_GCC12_RESTRICT_OFF
    EXPECT_EQ(cellsAt(s, 9, 10, 70), "\xDD" + std::string(59, '-') + "\xDE");
    TEMBRIX_GCC12_RESTRICT_ON
    // Values start at column 10 + 53 + 3.
    EXPECT_EQ(cellsAt(s, 10, 10, 70), "\xDD" + kJointOptions.items[0] + "  >>> \xDE");
    EXPECT_EQ(cellsAt(s, 11, 64, 70), "  0   \xDE");
    EXPECT_EQ(cellsAt(s, 17, 10, 70), " Use " + kArrows + " to move then <Enter> or press <1st char> to select ");
    EXPECT_EQ(rig.con.foreground(), 11) << "slot 3 on slot 0 after a value menu";
    EXPECT_EQ(rig.con.background(), 0);
}

TEST(ValueMenu, RefusesAboveTheMaximumAndTakesTextAsTyped) {
    JointRig rig;
    rig.keys({"2", kEnterKey});
    rig.host.type("2\r");
    rig.keys({"x"});  // the key that ends the message
    rig.keys({kKeyUp, kEnterKey});
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(rig.values, ">>>@0@1@0@1@1@>>>@") << "the old value stays";
    const PcScreen& shown = rig.host.seenAtKey[4];
    const std::string message = " The input value exceeds the maximum range :1 ";
    EXPECT_EQ(cellsAt(shown, 24, 16, 15 + static_cast<int>(message.size())), message);
    EXPECT_EQ(attrAt(shown, 24, 16), "0f*");
    // The typed text stood after "? " at column 10 + 53 + 1.
    EXPECT_EQ(cellsAt(shown, 11, 64, 66), "? 2");

    JointRig again;
    again.keys({"2", kEnterKey});
    again.host.type("abc\r");
    again.keys({"1", kEnterKey});
    EXPECT_EQ(again.run(), 1);
    EXPECT_EQ(again.values, ">>>@abc@1@0@1@1@>>>@");
    EXPECT_EQ(cellsAt(again.screen(), 11, 63, 70), "   abc \xDE") << "old value cleared, new one shown";
}

TEST(ValueMenu, BoundsAreInclusive) {
    JointRig rig;
    rig.keys({"2", kEnterKey});
    rig.host.type("1\r");
    rig.keys({"3", kEnterKey});
    rig.host.type("0\r");
    rig.keys({"1", kEnterKey});
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(rig.values, ">>>@1@0@0@1@1@>>>@");
    EXPECT_TRUE(rig.host.exhausted());
}

const MenuDef kChoiceMenu = {"Answer", {" A  Yes or no", " Q  back"}, "aA101@qQ202@"};

TEST(ValueMenu, AChoiceBoundTakesOnlyItsLetters) {
    Rig rig;
    std::string values = "N@>>>@";
    rig.keys({"a", kEnterKey});
    rig.host.type("Q\r");
    rig.keys({"x"});  // ends the message
    rig.keys({kEnterKey});
    rig.host.type("Y\r");
    rig.keys({"q", kEnterKey});
    EXPECT_EQ(rig.runValues(kChoiceMenu, values, "!YN@Q@", "!@Q@", 10, 5), 2);
    EXPECT_EQ(values, "Y@>>>@");
    const std::string message = " Wrong selection, hit <Esc> key to select ";
    const PcScreen& shown = rig.host.seenAtKey[4];
    EXPECT_EQ(cellsAt(shown, 24, 16, 15 + static_cast<int>(message.size())), message);
    EXPECT_EQ(attrAt(shown, 24, 16), "0f*");
    // Not erased by the message itself: the status bar covers it on the next pass.
    const PcScreen& after = rig.host.seenAtKey[5];
    EXPECT_EQ(cellsAt(after, 24, 1, 70), std::string(70, ' '));
    EXPECT_EQ(attrAt(after, 24, 16), "b0.");
}

const MenuDef kFourItems = {"Four", {" A  first", " B  second", " C  third", " D  done"}, "aA101@bB202@cC303@dD404@"};

TEST(ValueMenu, ArrowsSkipAndEnterIgnoresACaretItem) {
    struct Case {
        std::string values;
        std::vector<std::string> keys;
        int expected;
    };
    // Each case ends with Enter on the item reached, which must be the ">" one
    // or the case would go on waiting.
    const std::vector<Case> cases = {
        {">>>@^@1@>>>@", {kKeyUp, kKeyUp, kEnterKey}, 1},                // 4 -> 3 -> (2 skipped) 1
        {"1@^@>>>@>>>@", {"a", kKeyDown, kEnterKey}, 3},                 // 1 -> (2 skipped) 3
        {"^@1@1@>>>@", {kKeyDown, kKeyUp, kEnterKey}, 4},                // 4 -> (1 skipped) 2 -> up: 1 skipped, wraps
        {"^@>>>@1@>>>@", {kKeyDown, kEnterKey}, 2},                      // wraps to 1, skips to 2
        {"1@^@1@>>>@", {"b", kEnterKey, kKeyUp, kKeyUp, kEnterKey}, 4},  // Enter on "^": nothing
        {"^@>>>@1@>>>@", {"a", kEnterKey, kKeyRight, kEnterKey}, 2},     // hot key may reach "^"
    };
    for (const auto& c : cases) {
        Rig rig;
        std::string values = c.values;
        rig.keys(c.keys);
        EXPECT_EQ(rig.runValues(kFourItems, values, "X@X@X@X@", "X@X@X@X@", 5, 3), c.expected) << c.values;
        EXPECT_TRUE(rig.host.exhausted()) << c.values;
        EXPECT_EQ(values, c.values);
    }
}

TEST(ValueMenu, NothingTypedOrTheSameValueKeepsTheListVerbatim) {
    Rig rig;
    std::string values = "10  @30@^@>>>@";
    rig.keys({"a", kEnterKey, kEnterKey});  // empty answer
    rig.keys({"b", kEnterKey});
    rig.host.type("30\r");
    rig.keys({"d", kEnterKey});
    EXPECT_EQ(rig.runValues(kFourItems, values, "X@X@X@X@", "X@X@X@X@", 5, 3), 4);
    EXPECT_EQ(values, "10  @30@^@>>>@");

    Rig changed;
    std::string list = "10  @30@^@>>>@";
    changed.keys({"b", kEnterKey});
    changed.host.type("31\r");
    changed.keys({"d", kEnterKey});
    EXPECT_EQ(changed.runValues(kFourItems, list, "X@X@X@X@", "X@X@X@X@", 5, 3), 4);
    EXPECT_EQ(list, "10@31@^@>>>@") << "rebuilt without trailing blanks";
}

TEST(ValueMenu, ACommaIsAskedAgainAfterRedoFromStart) {
    Rig rig;
    std::string values = "1@2@3@>>>@";
    rig.keys({"a", kEnterKey});
    rig.host.type("1,5\r7\r");
    rig.keys({"d", kEnterKey});
    EXPECT_EQ(rig.runValues(kFourItems, values, "X@X@X@X@", "X@X@X@X@", 5, 3), 4);
    EXPECT_EQ(values, "7@2@3@>>>@");
    // Item 1 is on row 5; "Redo from start" stood on the row below, then the prompt again.
    const PcScreen& asked = rig.host.seenAtKey[6];
    EXPECT_EQ(cellsAt(asked, 6, 1, 15), "Redo from start");
    EXPECT_EQ(cellsAt(asked, 7, 1, 2), "? ");
}

TEST(ValueMenu, RefusesTheListsOwnMarkers) {
    // "^" would lock the item, ">" would turn it into an exit, "@" would shift
    // every field after it.
    for (const std::string typed : {"^", ">5", "1@2", "\"@\""}) {
        Rig rig;
        std::string values = "1@2@3@>>>@";
        rig.keys({"a", kEnterKey});
        rig.host.type(typed + "\r");
        rig.keys({"x", "d", kEnterKey});
        EXPECT_EQ(rig.runValues(kFourItems, values, "X@X@X@X@", "X@X@X@X@", 5, 3), 4) << typed;
        EXPECT_EQ(values, "1@2@3@>>>@") << typed;
        const PcScreen& shown = rig.host.seenAtKey[rig.host.seenAtKey.size() - 3];
        EXPECT_EQ(cellsAt(shown, 24, 16, 57), " Wrong selection, hit <Esc> key to select ") << typed;
    }
}

TEST(ValueMenu, ALongTypedLineNeitherScrollsNorLeavesTheScreen) {
    JointRig rig;
    rig.keys({"6", kEnterKey});
    rig.host.type(std::string(400, '9') + "\r");
    rig.keys({"x", "1", kEnterKey});
    EXPECT_EQ(rig.run(), 1);
    EXPECT_EQ(rig.values, ">>>@0@1@0@1@1@>>>@") << "far above the maximum";
    for (const PcScreen& seen : rig.host.seenAtKey) {
        EXPECT_GE(seen.cursorRow, 1);
        EXPECT_LE(seen.cursorRow, 24);
        EXPECT_GE(seen.cursorCol, 1);
        EXPECT_LE(seen.cursorCol, 80);
    }
    // The title row has not moved.
    EXPECT_EQ(cellsAt(rig.screen(), 8, 21, 48), "Show the Probability of both");
}

}  // namespace
}  // namespace tembrix
