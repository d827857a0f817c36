#include "ui/menu_keys.h"

#include "ui/hot_keys.h"

namespace tembrix {

int hotKeyItem(std::string_view key, std::string_view hotKeys) { return HotKeys(hotKeys).entryOf(key); }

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
