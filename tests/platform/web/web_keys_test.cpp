#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"

namespace tembrix {
namespace {

TEST(WebKeys, BrowserKeyNamesGiveThePcKeys) {
    struct Case {
        std::string key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Enter", "\r"},
        {"Escape", "\x1B"},
        {"Backspace", "\b"},
        {"Tab", "\t"},
        {"ArrowUp", kKeyUp},
        {"ArrowDown", kKeyDown},
        {"ArrowLeft", kKeyLeft},
        {"ArrowRight", kKeyRight},
        {"Home", kKeyHome},
        {"End", kKeyEnd},
        {"PageUp", kKeyPgUp},
        {"PageDown", kKeyPgDn},
        {"Insert", kKeyIns},
        {"Delete", kKeyDel},
        {"F1", functionKey(1)},
        {"F10", functionKey(10)},
        {"a", "a"},
        {"Z", "Z"},
        {"5", "5"},
        {" ", " "},
        {"{", "{"},
        {"\xC3\xA9", "\x82"},
        {"\xC2\xB0", "\xF8"},  // e acute and the degree sign
    };
    for (const auto& c : cases) EXPECT_EQ(keyForBrowserKey(c.key), c.text) << c.key;
}

TEST(WebKeys, KeysWithoutAPcKeyAreLeftToTheBrowser) {
    for (const std::string key : {"Shift", "Control", "F11", "F12", "F0", "Dead", "Unidentified", "",
                                  "\xE2\x82\xAC",  // the euro sign: not in code page 437
                                  "\xE2\x99\xAA",  // the note sign: the picture of byte 13, not Enter
                                  "\xE2\x98\xBA",  // the picture of byte 1
                                  "\xC3", "ab", "\xF0\x9F\x98\x80"}) {
        EXPECT_EQ(keyForBrowserKey(key), "") << key;
    }
}

}  // namespace
}  // namespace tembrix
