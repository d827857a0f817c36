#include "platform/window/window_keys.h"

#include <SDL_scancode.h>
#include <vterm_keycodes.h>

#include "host/keys.h"
#include "textio/cp437.h"

namespace tembrix {

namespace {

// Keypad keys that move the cursor while Num Lock is off.
std::string keypadKey(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_8: return kKeyUp;
    case SDL_SCANCODE_KP_2: return kKeyDown;
    case SDL_SCANCODE_KP_4: return kKeyLeft;
    case SDL_SCANCODE_KP_6: return kKeyRight;
    case SDL_SCANCODE_KP_7: return kKeyHome;
    case SDL_SCANCODE_KP_1: return kKeyEnd;
    case SDL_SCANCODE_KP_9: return kKeyPgUp;
    case SDL_SCANCODE_KP_3: return kKeyPgDn;
    case SDL_SCANCODE_KP_0: return kKeyIns;
    case SDL_SCANCODE_KP_PERIOD: return kKeyDel;
    default: return {};
    }
}

int terminalKeypadKey(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_8: return VTERM_KEY_UP;
    case SDL_SCANCODE_KP_2: return VTERM_KEY_DOWN;
    case SDL_SCANCODE_KP_4: return VTERM_KEY_LEFT;
    case SDL_SCANCODE_KP_6: return VTERM_KEY_RIGHT;
    case SDL_SCANCODE_KP_7: return VTERM_KEY_HOME;
    case SDL_SCANCODE_KP_1: return VTERM_KEY_END;
    case SDL_SCANCODE_KP_9: return VTERM_KEY_PAGEUP;
    case SDL_SCANCODE_KP_3: return VTERM_KEY_PAGEDOWN;
    case SDL_SCANCODE_KP_0: return VTERM_KEY_INS;
    case SDL_SCANCODE_KP_PERIOD: return VTERM_KEY_DEL;
    default: return VTERM_KEY_NONE;
    }
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string keyForScancode(int scancode, KeyModifiers mods) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) return functionKey(scancode - SDL_SCANCODE_F1 + 1);
    switch (scancode) {
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_DOWN: return kKeyDown;
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    case SDL_SCANCODE_HOME: return kKeyHome;
    case SDL_SCANCODE_END: return kKeyEnd;
    case SDL_SCANCODE_PAGEUP: return kKeyPgUp;
    case SDL_SCANCODE_PAGEDOWN: return kKeyPgDn;
    case SDL_SCANCODE_INSERT: return kKeyIns;
    case SDL_SCANCODE_DELETE: return kKeyDel;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return std::string(1, kEnter);
    case SDL_SCANCODE_ESCAPE: return std::string(1, kEsc);
    case SDL_SCANCODE_BACKSPACE: return std::string(1, kBackspace);
    case SDL_SCANCODE_TAB: return mods.shift ? extendedKey(15) : std::string(1, kTab);
    default: break;
    }
    return mods.numLock ? std::string() : keypadKey(scancode);
}

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            cp = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = lead < 0xF0 ? 2 : -1;
            cp = lead & 0x0F;
        } else if (lead >= 0xC2) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0x80) {
            extra = -1;
        }
        ++i;
        if (extra < 0) {
            out += U'\xFFFD';
            continue;
        }
        int got = 0;
        while (got < extra && i < utf8.size() && continuation(static_cast<unsigned char>(utf8[i]))) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
            ++i;
            ++got;
        }
        // Short, overlong and surrogate forms are not characters.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (got < extra || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\xFFFD';
        out += cp;
    }
    return out;
}

std::vector<std::string> keysForText(std::string_view utf8) {
    std::vector<std::string> keys;
    for (char32_t cp : decodeUtf8(utf8)) {
        const int byte = unicodeToCp437(cp);
        if (byte >= 0x20) keys.emplace_back(1, static_cast<char>(byte));
    }
    return keys;
}

int terminalKeyForScancode(int scancode, KeyModifiers mods) {
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VTERM_KEY_FUNCTION(scancode - SDL_SCANCODE_F1 + 1);
    switch (scancode) {
    case SDL_SCANCODE_UP: return VTERM_KEY_UP;
    case SDL_SCANCODE_DOWN: return VTERM_KEY_DOWN;
    case SDL_SCANCODE_LEFT: return VTERM_KEY_LEFT;
    case SDL_SCANCODE_RIGHT: return VTERM_KEY_RIGHT;
    case SDL_SCANCODE_HOME: return VTERM_KEY_HOME;
    case SDL_SCANCODE_END: return VTERM_KEY_END;
    case SDL_SCANCODE_PAGEUP: return VTERM_KEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN: return VTERM_KEY_PAGEDOWN;
    case SDL_SCANCODE_INSERT: return VTERM_KEY_INS;
    case SDL_SCANCODE_DELETE: return VTERM_KEY_DEL;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2: return VTERM_KEY_ENTER;
    case SDL_SCANCODE_KP_ENTER: return VTERM_KEY_KP_ENTER;
    case SDL_SCANCODE_ESCAPE: return VTERM_KEY_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VTERM_KEY_BACKSPACE;
    case SDL_SCANCODE_TAB: return VTERM_KEY_TAB;
    default: break;
    }
    return mods.numLock ? VTERM_KEY_NONE : terminalKeypadKey(scancode);
}

}  // namespace tembrix
