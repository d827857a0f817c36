#include "ui/pointer_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "charts/analysis_menu.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "host/keys.h"
#include "spaces/aws_menu.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"

namespace tembrix {

void PrintTo(const PointerKeys& keys, std::ostream* out);

namespace {

using test::KeyQueueHost;

const std::string kEnterKey(1, kEnter);

// A key list as text for messages: extended keys by their scan code.
std::string shown(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& k : keys) text += (k.size() == 2 && k[0] == 0 ? "<" + std::to_string(k[1]) + ">" : k) + " ";
    return text;
}

// The cell where a text first stands on the screen, found by reading the
// screen as a user would; row 0 when it is not there.
PointerPress cellOf(const PcScreen& screen, const std::string& text, int firstRow = 1) {
    for (int row = firstRow; row <= screen.rows(); ++row) {
        const auto at = test::rowBytes(screen, row).find(text);
        if (at != std::string::npos) return PointerPress::atCell(row, static_cast<int>(at) + 1);
    }
    return PointerPress::atCell(0, 0);
}

// Drives the program with presses alone. Each step finds where to press on
// the screen the user sees once the keys of the step before are handled.
using Step = std::function<PointerPress(const PcScreen&)>;

void pressInTurn(KeyQueueHost& host, std::vector<Step> steps, std::size_t next = 0) {
    if (next == steps.size()) return;
    host.then([&host, steps, next] {
        const PointerKeys keys = pointerKeys(host.screen(), steps[next](host.screen()));
        EXPECT_FALSE(keys.keys.empty()) << "step " << next << " pressed at nothing";
        for (const auto& k : keys.keys) host.push(k);
        pressInTurn(host, steps, next + 1);
    });
}

Step at(std::string text, int firstRow = 1) {
    return [text, firstRow](const PcScreen& s) { return cellOf(s, text, firstRow); };
}

PcScreen screenAfter(KeyQueueHost& host, const test::TempDir& dir) {
    runProgram(host, defaultFont(), FileContext{dir.path(), TEMBRIX_STATIONS});
    return host.screen();
}

TEST(PointerMap, PressesAloneReachTheJointMapThatItsKeysReach) {
    test::TempDir byPress, byKey;
    KeyQueueHost pressed;
    pressInTurn(pressed, {[](const PcScreen&) { return PointerPress::atPixel(320, 200); }, at("Run", 1),
                          at(" A. Cross", 2), at("GO for calculation")});
    KeyQueueHost typed;
    typed.keys("{Enter}5{Enter}a{Enter}1{Enter}");
    const PcScreen a = screenAfter(pressed, byPress);
    const PcScreen b = screenAfter(typed, byKey);
    ASSERT_EQ(a.mode, 12);
    for (int row = 1; row <= a.rows(); ++row) EXPECT_EQ(test::rowText(a, row), test::rowText(b, row)) << row;
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(pointerKeys(a, PointerPress::atPixel(10, 470)).keys, std::vector<std::string>{" "})
        << "the map waits for any key";
}

// A press on each entry of the bar, found by its label, is its digit and Enter.
TEST(PointerMap, BarEntriesAreTheirDigits) {
    KeyQueueHost host;
    host.keys("{Enter}");
    test::TempDir dir;
    screenAfter(host, dir);
    const PcScreen& bar = host.screen();
    ASSERT_EQ(bar.wait.kind, KeyWait::Kind::MenuBar);
    const char* labels[] = {"City", "Prod.Space", "Fan", "AWS", "Run", "List", "Dos", "Preface", "Quit"};
    for (int i = 0; i < 9; ++i) {
        const PointerPress first = cellOf(bar, labels[i]);
        const std::vector<std::string> want = {std::to_string(i + 1), kEnterKey};
        const int length = static_cast<int>(std::string(labels[i]).size());
        EXPECT_EQ(pointerKeys(bar, first).keys, want) << labels[i];
        EXPECT_EQ(pointerKeys(bar, PointerPress::atCell(1, first.columnOrX + length - 1)).keys, want) << labels[i];
        // The blanks either side of a label belong to it, as its highlight does.
        EXPECT_EQ(pointerKeys(bar, PointerPress::atCell(1, first.columnOrX - 1)).keys, want) << labels[i];
    }
    EXPECT_TRUE(pointerKeys(bar, cellOf(bar, "12-22-2026")).keys.empty()) << "the date";
    EXPECT_TRUE(pointerKeys(bar, PointerPress::atCell(2, 5)).keys.empty()) << "the description line";
    EXPECT_TRUE(pointerKeys(bar, PointerPress::atCell(12, 40)).keys.empty()) << "below the bar";
}

// Every item of every pull-down, pressed on its label, is chosen by the keys
// of the press.
template <typename Entries>
void expectEachItemChosen(const std::string& name, int column, const Entries& entries) {
    int item = 0;
    for (const auto& e : entries) {
        ++item;
        KeyQueueHost host;
        Console con{host, defaultFont()};
        AppState state;
        std::vector<std::string> keys;
        host.then([&] {
            const PcScreen& s = host.screen();
            keys = pointerKeys(s, cellOf(s, std::string(e.label), 3)).keys;
            for (const auto& k : keys) host.push(k);
        });
        int chosen = -1;
        try {
            chosen = pullDownMenu(state, con, column, entries, name);
        } catch (const HostClosed&) {
        }
        EXPECT_EQ(chosen, item) << name << " item " << item << ": " << shown(keys);
    }
}

TEST(PointerMap, EveryPullDownItemIsChosenByItsPress) {
    expectEachItemChosen("City", 3, cityMenuEntries());
    expectEachItemChosen("AWS", 20, awsMenuEntries());
    expectEachItemChosen("Run", 30, analysisMenuEntries());
    expectEachItemChosen("List", 36, viewerMenuEntries());
}

// A menu screen made by hand: a value menu of five lines at row 5, column
// 10, the third locked, no hot key for the first two.
PcScreen valueMenuScreen(int current) {
    PcScreen s;
    s.wait.kind = KeyWait::Kind::PopUp;
    OpenMenu& m = s.wait.menu;
    m.top = 5;
    m.bottom = 12;
    m.columns = {10, 40};
    m.firstItemRow = 7;
    m.items = 5;
    m.current = current;
    m.hotKeys = "01@02@03@dD04@dX05@";
    m.locked = {false, false, true, false, false};
    return s;
}

struct PressCase {
    const char* what;
    PcScreen screen;
    PointerPress press;
    PointerKeys want;
};

PcScreen waiting(KeyWait::Kind kind, int mode = 0) {
    PcScreen s;
    s.mode = mode;
    s.wait.kind = kind;
    return s;
}

PcScreen crossHairAt(int x) {
    PcScreen s = waiting(KeyWait::Kind::CrossHair, 12);
    s.wait.crossHairX = x;
    return s;
}

TEST(PointerMap, WhatEachScreenTakes) {
    const std::string up = kKeyUp, down = kKeyDown;
    const PressCase cases[] = {
        {"preface: Enter only", waiting(KeyWait::Kind::Preface), PointerPress::atCell(25, 80), {{kEnterKey}}},
        {"press a key: Space", waiting(KeyWait::Kind::PressAnyKey, 12), PointerPress::atPixel(639, 479), {{" "}}},
        {"typing: nothing", waiting(KeyWait::Kind::Typing), PointerPress::atCell(10, 10), {}},
        {"no wait: nothing", waiting(KeyWait::Kind::Unmapped), PointerPress::atCell(10, 10), {}},
        {"off the text screen", waiting(KeyWait::Kind::PressAnyKey), PointerPress::atPixel(100, 400), {}},
        {"off the cells", waiting(KeyWait::Kind::PressAnyKey), PointerPress::atCell(26, 1), {}},
        {"left of the screen", waiting(KeyWait::Kind::PressAnyKey, 12), PointerPress::atPixel(-1, 10), {}},
        {"hot key", valueMenuScreen(1), PointerPress::atCell(10, 10), {{"d", kEnterKey}}},
        {"second hot key when the first reaches another",
         valueMenuScreen(1),
         PointerPress::atCell(11, 40),
         {{"X", kEnterKey}}},
        {"no hot key: the arrows down", valueMenuScreen(5), PointerPress::atCell(8, 20), {{down, down, kEnterKey}}},
        {"no hot key: up is shorter, over the locked line",
         valueMenuScreen(4),
         PointerPress::atCell(8, 20),
         {{up, kEnterKey}}},
        {"the highlighted item: Enter", valueMenuScreen(2), PointerPress::atCell(8, 20), {{kEnterKey}}},
        {"a locked line: nothing", valueMenuScreen(1), PointerPress::atCell(9, 20), {}},
        {"the title: nothing", valueMenuScreen(1), PointerPress::atCell(5, 20), {}},
        {"the hint: nothing", valueMenuScreen(1), PointerPress::atCell(12, 20), {}},
        {"beside the box: nothing", valueMenuScreen(1), PointerPress::atCell(7, 41), {}},
        {"cross hair: left", crossHairAt(300), PointerPress::atPixel(299, 100), {{kKeyLeft}, true}},
        {"cross hair: right", crossHairAt(300), PointerPress::atPixel(301, 479), {{kKeyRight}, true}},
        {"cross hair: on it", crossHairAt(300), PointerPress::atPixel(300, 100), {}},
        {"cross hair from a cell", crossHairAt(300), PointerPress::atCell(1, 37), {{kKeyLeft}, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(pointerKeys(c.screen, c.press), c.want) << c.what;
}

// A value line pressed opens its typing on that line.
TEST(PointerMap, AValueLineOpensItsTyping) {
    test::TempDir dir;
    KeyQueueHost host;
    host.keys("{Enter}");
    pressInTurn(host, {at("Prod.Space", 1), at("The Maximum Relative Humidity")});
    screenAfter(host, dir);
    const PcScreen& s = host.screen();
    EXPECT_EQ(s.wait.kind, KeyWait::Kind::Typing);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.cursorRow, cellOf(s, "The Maximum Relative Humidity").rowOrY);
}

}  // namespace

void PrintTo(const PointerKeys& keys, std::ostream* out) {
    *out << shown(keys.keys) << (keys.repeat ? "(repeat)" : "");
}

}  // namespace tembrix
