#include "ui/menu_keys.h"

#include "textio/number_format.h"

namespace tembrix {

int hotKeyItem(std::string_view key, std::string_view hotKeys) {
    std::string upper(key);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const auto at = hotKeys.find(upper);
    if (at == std::string_view::npos) return 0;
    const auto end = hotKeys.find('@', at);
    if (end == std::string_view::npos || end < 2) return 0;
    return roundToInt(numberValue(hotKeys.substr(end - 2, 2)));
}

int nextMenuItem(const OpenMenu& menu, bool down) {
    const auto locked = [&](int item) {
        return item >= 1 && item <= static_cast<int>(menu.locked.size()) && menu.locked[item - 1];
    };
    int item = menu.current;
    if (down) {
        if (++item > menu.items) item = 1;
        if (locked(item)) ++item;
        if (item > menu.items) item = 1;
    } else {
        if (locked(--item)) --item;
        if (item < 1) item = menu.items;
    }
    return item;
}

}  // namespace tembrix
