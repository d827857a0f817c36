#include <gtest/gtest.h>
#include <vterm_keycodes.h>

#include <string>
#include <vector>

#include "platform/window/window_keys.h"

namespace tembrix {
namespace {

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Scancodes are the USB HID usages of the key positions (measured under Xvfb
// for the arrows, F1, Esc, Enter and Backspace).
TEST(WindowKeys, MapsPhysicalKeysToPcKeyTexts) {
    struct Case {
        const char* name;
        int scancode;
        KeyModifiers mods;
        std::string expected;
    };
    const Case cases[] = {
        {"up", 82, {}, ext('H')},
        {"down", 81, {}, ext('P')},
        {"left", 80, {}, ext('K')},
        {"right", 79, {}, ext('M')},
        {"home", 74, {}, ext(71)},
        {"end", 77, {}, ext(79)},
        {"page up", 75, {}, ext(73)},
        {"page down", 78, {}, ext(81)},
        {"insert", 73, {}, ext(82)},
        {"delete", 76, {}, ext(83)},
        {"F1", 58, {}, ext(59)},
        {"F2", 59, {}, ext(60)},
        {"F10", 67, {}, ext(68)},
        {"F11 has no PC key here", 68, {}, ""},
        {"enter", 40, {}, "\x0D"},
        {"keypad enter", 88, {}, "\x0D"},
        {"escape", 41, {}, "\x1B"},
        {"backspace", 42, {}, "\x08"},
        {"tab", 43, {}, "\x09"},
        {"shift tab", 43, {true, false}, ext(15)},
        {"letter a comes as text", 4, {}, ""},
        {"letter h is not up", 11, {}, ""},
        {"space comes as text", 44, {}, ""},
        {"digit 5 comes as text", 34, {}, ""},
        {"keypad 8 without num lock", 96, {}, ext('H')},
        {"keypad 2 without num lock", 90, {}, ext('P')},
        {"keypad 4 without num lock", 92, {}, ext('K')},
        {"keypad 6 without num lock", 94, {}, ext('M')},
        {"keypad 7 without num lock", 95, {}, ext(71)},
        {"keypad 1 without num lock", 89, {}, ext(79)},
        {"keypad 9 without num lock", 97, {}, ext(73)},
        {"keypad 3 without num lock", 91, {}, ext(81)},
        {"keypad 0 without num lock", 98, {}, ext(82)},
        {"keypad point without num lock", 99, {}, ext(83)},
        {"keypad 5 moves nothing", 93, {}, ""},
        {"keypad 8 with num lock is a digit", 96, {false, true}, ""},
        {"keypad enter with num lock", 88, {false, true}, "\x0D"},
        {"arrow with num lock", 82, {false, true}, ext('H')},
    };
    for (const auto& c : cases) EXPECT_EQ(keyForScancode(c.scancode, c.mods), c.expected) << c.name;
}

TEST(WindowKeys, TextInputBecomesCodePage437Keys) {
    struct Case {
        const char* name;
        std::string utf8;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"letter", "a", {"a"}},
        {"capital", "Q", {"Q"}},
        {"space", " ", {" "}},
        {"two characters in one event", "ab", {"a", "b"}},
        {"e acute", "\xC3\xA9", {"\x82"}},
        {"degree sign", "\xC2\xB0", {"\xF8"}},
        {"box line", "\xE2\x94\x80", {"\xC4"}},
        {"house is byte 127", "\xE2\x8C\x82", {"\x7F"}},
        {"euro sign has no glyph", "\xE2\x82\xAC", {}},
        {"note sign would be Enter", "\xE2\x99\xAA", {}},
        {"smiley would be Ctrl-A", "\xE2\x98\xBA", {}},
        {"emoji", "\xF0\x9F\x98\x80", {}},
        {"kept around a dropped one",
         "a\xE2\x82\xAC"
         "b",
         {"a", "b"}},
        {"malformed byte", "\xFF", {}},
        {"cut sequence", "\xC3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysForText(c.utf8), c.expected) << c.name;
}

TEST(WindowKeys, DecodesUtf8AndRejectsMalformedForms) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u32string expected;
    };
    const Case cases[] = {
        {"ascii", "Az", U"Az"},
        {"two bytes", "\xC3\xA9", U"\x00E9"},
        {"three bytes", "\xE2\x94\x80", U"\x2500"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\x0001F600"},
        {"overlong slash", "\xC0\xAF", U"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\xFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\xFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\xFFFD"},
        {"lone continuation",
         "\x80"
         "a",
         U"\xFFFD"
         "a"},
        {"cut before the end", "\xE2\x94", U"\xFFFD"},
        {"cut by the next character",
         "\xE2\x94"
         "a",
         U"\xFFFD"
         "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.utf8), c.expected) << c.name;
}

TEST(WindowKeys, MapsPhysicalKeysToTerminalKeysForCommands) {
    struct Case {
        const char* name;
        int scancode;
        KeyModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {"up", 82, {}, VTERM_KEY_UP},
        {"page down", 78, {}, VTERM_KEY_PAGEDOWN},
        {"enter", 40, {}, VTERM_KEY_ENTER},
        {"keypad enter", 88, {}, VTERM_KEY_KP_ENTER},
        {"escape", 41, {}, VTERM_KEY_ESCAPE},
        {"backspace", 42, {}, VTERM_KEY_BACKSPACE},
        {"tab", 43, {}, VTERM_KEY_TAB},
        {"F1", 58, {}, VTERM_KEY_FUNCTION(1)},
        {"F12", 69, {}, VTERM_KEY_FUNCTION(12)},
        {"letter comes as text", 4, {}, VTERM_KEY_NONE},
        {"keypad 8 without num lock", 96, {}, VTERM_KEY_UP},
        {"keypad 8 with num lock", 96, {false, true}, VTERM_KEY_NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(terminalKeyForScancode(c.scancode, c.mods), c.expected) << c.name;
}

}  // namespace
}  // namespace tembrix
