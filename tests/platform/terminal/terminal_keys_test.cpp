#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_keys.h"

namespace tembrix {
namespace {

struct KeyCase {
    const char* name;
    bool functionKey;
    std::uint32_t code;
    std::string expected;
};

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(TerminalKeys, DecodesCursesKeysToPcKeyTexts) {
    const KeyCase cases[] = {
        {"up", true, KEY_UP, ext('H')},
        {"down", true, KEY_DOWN, ext('P')},
        {"left", true, KEY_LEFT, ext('K')},
        {"right", true, KEY_RIGHT, ext('M')},
        {"home", true, KEY_HOME, ext(71)},
        {"keypad home", true, KEY_A1, ext(71)},
        {"end", true, KEY_END, ext(79)},
        {"keypad end", true, KEY_C1, ext(79)},
        {"page up", true, KEY_PPAGE, ext(73)},
        {"keypad page up", true, KEY_A3, ext(73)},
        {"page down", true, KEY_NPAGE, ext(81)},
        {"keypad page down", true, KEY_C3, ext(81)},
        {"insert", true, KEY_IC, ext(82)},
        {"delete", true, KEY_DC, ext(83)},
        {"F1", true, static_cast<std::uint32_t>(KEY_F(1)), ext(59)},
        {"F5", true, static_cast<std::uint32_t>(KEY_F(5)), ext(63)},
        {"F10", true, static_cast<std::uint32_t>(KEY_F(10)), ext(68)},
        {"backspace key", true, KEY_BACKSPACE, "\x08"},
        {"keypad enter", true, KEY_ENTER, "\x0D"},
        {"shift tab", true, KEY_BTAB, ext(15)},
        {"enter as CR (nonl)", false, '\r', "\x0D"},
        {"enter as LF", false, '\n', "\x0D"},
        {"DEL byte is backspace", false, 127, "\x08"},
        {"ctrl-h is backspace", false, 8, "\x08"},
        {"escape", false, 27, "\x1B"},
        {"tab", false, '\t', "\x09"},
        {"letter H is not up", false, 'H', "H"},
        {"letter p", false, 'p', "p"},
        {"digit", false, '7', "7"},
        {"at sign", false, '@', "@"},
        {"ctrl-c", false, 3, "\x03"},
        {"e acute to cp437", false, 0x00E9, "\x82"},
        {"degree sign to cp437", false, 0x00B0, "\xF8"},
        {"box line to cp437", false, 0x2500, "\xC4"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeCursesKey(c.functionKey, c.code), c.expected) << c.name;
}

TEST(TerminalKeys, IgnoresWhatThePcKeyboardCannotType) {
    const KeyCase cases[] = {
        {"F11", true, static_cast<std::uint32_t>(KEY_F(11)), ""},
        {"resize event", true, KEY_RESIZE, ""},
        {"mouse event", true, KEY_MOUSE, ""},
        {"character outside code page 437", false, 0x4E2D, ""},
        {"emoji", false, 0x1F600, ""},
        {"byte 0 alone", false, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeCursesKey(c.functionKey, c.code), c.expected) << c.name;
}

}  // namespace
}  // namespace tembrix
