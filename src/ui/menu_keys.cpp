#include "ui/menu_keys.h"

namespace tembrix {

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
