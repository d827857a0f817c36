#pragma once
#include "screen/key_wait.h"

namespace tembrix {

// How an open pop-up menu reads its arrows, shared by the menu and by the
// pointer map, which must reach the same item with the keys it queues; both
// read hot keys through HotKeys (hot_keys.h).

// The item an arrow moves the highlight to from menu.current (down: Down or
// Right, else Up or Left), passing over locked value lines and wrapping
// round at either end.
int nextMenuItem(const OpenMenu& menu, bool down);

}  // namespace tembrix
