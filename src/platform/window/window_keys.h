#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// The modifier state that changes what a physical key means.
struct KeyModifiers {
    bool shift = false;
    bool numLock = false;
};

// The program's key text for a physical key (an SDL scancode, the USB usage
// of the key's position), or empty when the key has no PC key of its own or
// gives a character, which then arrives as text input.
std::string keyForScancode(int scancode, KeyModifiers mods = {});

// The program's keys for the characters of one text-input event (UTF-8): a
// code page 437 byte each. Characters code page 437 lacks are dropped, and so
// are the pictures of control bytes, so that typing a note sign never acts as
// Enter.
std::vector<std::string> keysForText(std::string_view utf8);

// The code points of a UTF-8 text; a malformed sequence gives U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

// The terminal key (a VTermKey) that a physical key sends to a command
// running in the window, or 0 when the key is sent as text.
int terminalKeyForScancode(int scancode, KeyModifiers mods = {});

}  // namespace tembrix
