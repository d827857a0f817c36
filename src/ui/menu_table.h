#pragma once
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

// Every menu is one table of entries; the item texts in menuLines, the
// hot-key list of popupMenu and the item text of menuBar are made from it.

// An item of a pop-up menu: its text as shown (a blank, then the character
// shown as its hot key) and the keys that select it, which give its field of
// the hot-key list ("aA1" for item 1 gives "aA101@").
struct MenuItem {
    std::string_view label;
    std::string_view keys;
};

// A menu of values (the Production Space limits, the map's options): its
// title and items; the values and their bounds are the caller's lists.
struct ValueMenuTable {
    std::string_view title;
    std::span<const MenuItem> items;
};

// A pop-up menu entry and what choosing it does (null: nothing, as for the
// entry that returns).
template <typename Action>
struct MenuEntry {
    std::string_view label;
    std::string_view keys;
    Action action = nullptr;
};

// An entry of the menu bar: its label (its hot key is the label's first
// capital), the description line shown while it is highlighted, and what
// choosing it does.
template <typename Action>
struct BarEntry {
    std::string_view label;
    std::string_view description;
    Action action = nullptr;
};

// The hot-key field of item `number` (1 to 99): the keys, the number as two
// digits, "@".
std::string hotKeyField(std::string_view keys, int number);

// The hot-key list of a pop-up menu's entries, as popupMenu reads it.
template <typename Entries>
std::string hotKeyList(const Entries& entries) {
    std::string list;
    int number = 0;
    for (const auto& e : entries) list += hotKeyField(e.keys, ++number);
    return list;
}

// The bar's item text, "1.City@2.Prod.Space@...", as menuBar reads it.
template <typename Entries>
std::string barText(const Entries& entries) {
    std::string text;
    int number = 0;
    for (const auto& e : entries) text += std::to_string(++number) + "." + std::string(e.label) + "@";
    return text;
}

// Puts the entries' labels into menuLines 1..n and n into menuChoice, so the
// menu opens on its last entry. menuLines 0, the title, is left as it is.
template <typename Entries>
void loadMenuItems(AppState& state, const Entries& entries) {
    std::size_t n = 0;
    for (const auto& e : entries) state.menuLines.at(++n) = std::string(e.label);
    state.menuChoice = static_cast<float>(n);
}

// Puts the title into menuLines 0 and the items after it, as loadMenuItems.
void loadValueMenu(AppState& state, const ValueMenuTable& menu);

// The action of entry `entry` (1..n); null when there is no such entry.
template <typename Entries>
auto actionOf(const Entries& entries, int entry) {
    using Action = decltype(std::data(entries)->action);
    if (entry < 1 || entry > static_cast<int>(std::size(entries))) return Action{};
    return std::data(entries)[entry - 1].action;
}

// The title of a pull-down menu: the label of the bar entry that menuChoice
// names (menuBar leaves the labels in menuLines), blanks trimmed; the
// fallback when menuChoice names no entry.
std::string barEntryTitle(const AppState& state, std::string_view fallback = {});

// popupMenu in the pull-down style over the items already in menuLines.
int runPullDown(AppState& state, Console& con, int column, std::string_view hotKeys);

// Opens the entries as a pull-down menu at `column` under the bar, titled
// with the bar entry's label, and returns the entry chosen (1..n) with the
// normal text colours set again.
template <typename Entries>
int pullDownMenu(AppState& state, Console& con, int column, const Entries& entries,
                 std::string_view fallbackTitle = {}) {
    state.menuLines[0] = barEntryTitle(state, fallbackTitle);
    loadMenuItems(state, entries);
    return runPullDown(state, con, column, hotKeyList(entries));
}

}  // namespace tembrix
