#include "ui/menu_table.h"

#include "textio/blanks.h"
#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {

std::string hotKeyField(std::string_view keys, int number) {
    return std::string(keys) + (number < 10 ? "0" : "") + std::to_string(number) + "@";
}

void loadValueMenu(AppState& state, const ValueMenuTable& menu) {
    state.menuLines[0] = std::string(menu.title);
    loadMenuItems(state, menu.items);
}

std::string barEntryTitle(const AppState& state, std::string_view fallback) {
    const int entry = roundToInt(state.menuChoice);
    if (entry < 1 || entry >= static_cast<int>(state.menuLines.size())) return std::string(fallback);
    return trimBlanks(state.menuLines[static_cast<std::size_t>(entry)]);
}

int runPullDown(AppState& state, Console& con, int column, std::string_view hotKeys) {
    popupMenu(state, con, column, 1, "BAR", hotKeys);
    con.setColor(state.normalFg(), state.normalBg());
    return roundToInt(state.menuChoice);
}

}  // namespace tembrix
