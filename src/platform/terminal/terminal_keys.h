#pragma once
#include <cstdint>
#include <string>

namespace tembrix {

// Turns one result of ncurses' wget_wch into the program's key text: a code
// page 437 byte for a character, byte 0 and the scan code for an extended key.
// functionKey: wget_wch returned KEY_CODE_YES (code is a KEY_* constant).
// Returns empty for input the PC keyboard has no key for.
std::string decodeCursesKey(bool functionKey, std::uint32_t code);

}  // namespace tembrix
