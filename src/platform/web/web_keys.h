#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// The program's key text for a browser keydown event's `key` value (UTF-8):
// named keys ("Enter", "ArrowUp", "F1", ...) as the PC's keys, a single
// character as its code page 437 byte. Empty for keys the program has no
// use for (modifiers, F11, characters code page 437 lacks, the pictures of
// control bytes), so the browser keeps them.
std::string keyForBrowserKey(std::string_view key);

}  // namespace tembrix
