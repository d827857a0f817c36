#pragma once
#include <span>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "state/app_state.h"
#include "ui/value_list.h"

namespace tembrix {

// The one menu engine behind every sub-menu. Items are state.menuLines
// entries 1..n (entry 0 the title), n = state.menuChoice on entry; on return
// state.menuChoice holds the item chosen.

// The value style over a list its caller read: a value typed within its
// bounds replaces the item's field at once; Enter on an item whose value
// begins with ">" ends the menu. The caller writes the list back when
// values.changed().
void popupMenu(AppState& state, Console& con, int column, int row, ValueList& values, std::string_view maxList,
               std::string_view minList, std::string_view hotKeys);

// The pull-down ("BAR") and boxed ("") styles.
void popupMenu(AppState& state, Console& con, int column, int row, std::string_view style, std::string_view hotKeys);

// Writes the '@'-terminated fields of text into table entries 1, 2, ...;
// entry 0 and entries beyond the fields read are left unchanged.
void splitList(std::string_view text, std::span<std::string> table);

// Length of the longest of items 1..n.
int longestItem(int n, std::span<const std::string> items);

// The hint line under a boxed menu; sets palette slots 0 and 3 to 0 and 11.
void menuHint(AppState& state, Console& con, int row, int column, int width, std::string_view text);

// Writes a message on the status row and waits for a key; mode 1 erases it
// afterwards, mode 2 leaves it.
void statusMessage(Console& con, int row, int column, std::string_view text, int mode);

}  // namespace tembrix
