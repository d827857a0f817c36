#include "textio/printable_text.h"

#include <gtest/gtest.h>

namespace tembrix {
namespace {

TEST(PrintableText, ControlsNeverReachTheTerminalLettersDo) {
    const struct {
        const char* in;
        const char* screen;  // printableText
        const char* utf8;    // printableUtf8Text
    } cases[] = {
        {"m\x1b[2Jt\x7f", "m?[2Jt?", "m?[2Jt?"},
        // CSI as UTF-8 (U+009B) and NEL (U+0085): controls on a UTF-8 terminal.
        {"a\xC2\x9B"
         "2Jb\xC2\x85",
         "a\xC2\x9B"
         "2Jb\xC2\x85",
         "a?2Jb?"},
        // Letters whose UTF-8 holds bytes of 0x80 to 0x9F stay whole.
        {"Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0", "Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0",
         "Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0"},
        // Bytes outside a well-formed sequence: a lead byte at the very end,
        // Latin-1, a stray continuation, an overlong slash, a surrogate.
        {"x\xC2", "x\xC2", "x?"},
        {"caf\xE9!", "caf\xE9!", "caf?!"},
        {"\x80\xC0\xAF\xED\xA0\x80z", "\x80\xC0\xAF\xED\xA0\x80z", "??????z"},
        // Raw 0x9B (CSI of 8-bit terminals), tab kept, LF not in a name.
        {"a\x9B"
         "2J\tb\nc",
         "a\x9B"
         "2J?b?c",
         "a?2J\tb?c"},
        // Letters of two, three and four bytes stay.
        {"\xC3\x84\xC3\x9C\xC3\x9F \xF0\x9F\x98\x80", "\xC3\x84\xC3\x9C\xC3\x9F \xF0\x9F\x98\x80",
         "\xC3\x84\xC3\x9C\xC3\x9F \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableText(c.in), c.screen) << c.in;
        EXPECT_EQ(printableUtf8Text(c.in), c.utf8) << c.in;
    }
}

TEST(PrintableText, LinesKeepTheirEnds) {
    EXPECT_EQ(printableUtf8Lines("a\x1b"
                                 "b\r\nc\xC2\x9B\nd\re\n"),
              "a?b\r\nc?\nd?e\n");
}

}  // namespace
}  // namespace tembrix
