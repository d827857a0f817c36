#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "host/keys.h"
#include "textio/cp437.h"

namespace tembrix {

namespace {

std::string decodeExtended(std::uint32_t code) {
    if (code >= static_cast<std::uint32_t>(KEY_F(1)) && code <= static_cast<std::uint32_t>(KEY_F(10)))
        return functionKey(static_cast<int>(code - KEY_F0));
    switch (code) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME:
    case KEY_A1: return kKeyHome;
    case KEY_END:
    case KEY_C1: return kKeyEnd;
    case KEY_PPAGE:
    case KEY_A3: return kKeyPgUp;
    case KEY_NPAGE:
    case KEY_C3: return kKeyPgDn;
    case KEY_IC: return kKeyIns;
    case KEY_DC: return kKeyDel;
    case KEY_ENTER: return std::string(1, kEnter);
    case KEY_BACKSPACE: return std::string(1, kBackspace);
    case KEY_BTAB: return extendedKey(15);  // Shift-Tab
    default: return {};
    }
}

std::string decodeCharacter(std::uint32_t code) {
    switch (code) {
    case '\r':
    case '\n': return std::string(1, kEnter);
    case 127:  // the DEL byte most terminals send for Backspace
    case 8: return std::string(1, kBackspace);
    default: break;
    }
    if (code == 0) return {};  // a lone byte 0 would read as half an extended key
    if (code < 127) return std::string(1, static_cast<char>(code));
    const int byte = unicodeToCp437(static_cast<char32_t>(code));
    if (byte <= 0) return {};
    return std::string(1, static_cast<char>(byte));
}

}  // namespace

std::string decodeCursesKey(bool functionKey, std::uint32_t code) {
    return functionKey ? decodeExtended(code) : decodeCharacter(code);
}

}  // namespace tembrix
