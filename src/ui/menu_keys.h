#pragma once
#include <string_view>

#include "screen/key_wait.h"

namespace tembrix {

// How an open pop-up menu reads its keys, shared by the menu and by the
// pointer map, which must reach the same item with the keys it queues.

// The item a key selects in a hot-key list, as the open menu's HotKeys
// finds it; 0 when the key is not in the list.
int hotKeyItem(std::string_view key, std::string_view hotKeys);

// The item an arrow moves the highlight to from menu.current (down: Down or
// Right, else Up or Left), passing over locked value lines and wrapping
// round at either end.
int nextMenuItem(const OpenMenu& menu, bool down);

}  // namespace tembrix
