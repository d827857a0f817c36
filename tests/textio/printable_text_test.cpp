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
        {"a\xC2\x9B" "2Jb\xC2\x85", "a\xC2\x9B" "2Jb\xC2\x85", "a?2Jb?"},
        // Letters whose UTF-8 holds bytes of 0x80 to 0x9F stay whole.
        {"Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0", "Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0",
         "Z\xC3\xBCrich \xE2\x82\xAC \xC2\xA0\xC2\xB0"},
        // A lead byte at the very end has nothing to pair with.
        {"x\xC2", "x\xC2", "x\xC2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printableText(c.in), c.screen) << c.in;
        EXPECT_EQ(printableUtf8Text(c.in), c.utf8) << c.in;
    }
}

}  // namespace
}  // namespace tembrix
