#include <gtest/gtest.h>
#include <vterm_keycodes.h>

#include "platform/window/command_screen.h"
#include "screen/font.h"

namespace tembrix {
namespace {

// Feeds one output and returns the first cell.
CommandCell firstCell(const std::string& output) {
    CommandScreen s;
    s.feed(output);
    return s.cell(1, 1);
}

TEST(CommandScreen, ShowsTerminalColoursInTheVgaPalette) {
    struct Case {
        const char* name;
        std::string output;
        std::uint32_t fg, bg;
    };
    const Case cases[] = {
        {"default", "A", 0xAAAAAA, 0x000000},
        {"red", "\x1b[31mA", 0xAA0000, 0x000000},
        {"yellow is the PC's brown", "\x1b[33mA", 0xAA5500, 0x000000},
        {"blue", "\x1b[34mA", 0x0000AA, 0x000000},
        {"cyan", "\x1b[36mA", 0x00AAAA, 0x000000},
        {"bright blue", "\x1b[94mA", 0x5555FF, 0x000000},
        {"bright yellow", "\x1b[93mA", 0xFFFF55, 0x000000},
        {"bold green is bright", "\x1b[1;32mA", 0x55FF55, 0x000000},
        {"bold default is white", "\x1b[1mA", 0xFFFFFF, 0x000000},
        {"blue background", "\x1b[44mA", 0xAAAAAA, 0x0000AA},
        {"reverse", "\x1b[7mA", 0x000000, 0xAAAAAA},
        {"reverse red", "\x1b[31;7mA", 0x000000, 0xAA0000},
        {"direct colour", "\x1b[38;2;1;2;3mA", 0x010203, 0x000000},
        {"reset", "\x1b[31m\x1b[0mA", 0xAAAAAA, 0x000000},
    };
    for (const auto& c : cases) {
        const CommandCell cell = firstCell(c.output);
        EXPECT_EQ(cell.fg, c.fg) << c.name;
        EXPECT_EQ(cell.bg, c.bg) << c.name;
        EXPECT_EQ(cell.ch, 'A') << c.name;
    }
    EXPECT_TRUE(firstCell("\x1b[5mA").blink);
    EXPECT_TRUE(firstCell("\x1b[4mA").underline);
    EXPECT_FALSE(firstCell("A").blink);
}

TEST(CommandScreen, MapsUnicodeBackToCodePage437) {
    struct Case {
        const char* name;
        std::string output;
        std::uint8_t first, second;
    };
    const Case cases[] = {
        {"ascii", "ok", 'o', 'k'},
        {"e acute", "\xC3\xA9.", 0x82, '.'},
        {"degree sign",
         "\xC2\xB0"
         "C",
         0xF8, 'C'},
        {"box drawing", "\xE2\x94\x80\xE2\x94\x82", 0xC4, 0xB3},
        {"full block", "\xE2\x96\x88.", 0xDB, '.'},
        {"euro sign: substitute", "\xE2\x82\xAC.", kMissingGlyph, '.'},
        {"heavy line: substitute", "\xE2\x94\x81.", kMissingGlyph, '.'},
        {"wide character: substitute and a blank", "\xE4\xB8\xAD.", kMissingGlyph, ' '},
        {"empty cells are blanks", "", ' ', ' '},
    };
    for (const auto& c : cases) {
        CommandScreen s;
        s.feed(c.output);
        EXPECT_EQ(s.cell(1, 1).ch, c.first) << c.name;
        EXPECT_EQ(s.cell(1, 2).ch, c.second) << c.name;
    }
    CommandScreen s;
    s.feed("\xE4\xB8\xAD.");
    EXPECT_EQ(s.cell(1, 3).ch, '.');  // the wide character took two cells
}

TEST(CommandScreen, FollowsTheCursorAndItsVisibility) {
    CommandScreen s;
    EXPECT_EQ(s.rows(), 25);
    EXPECT_EQ(s.cols(), 80);
    s.feed("ab\r\n c");
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.cursorCol(), 3);
    EXPECT_TRUE(s.cursorVisible());
    s.feed("\x1b[?25l");
    EXPECT_FALSE(s.cursorVisible());
    s.feed("\x1b[25;80H\x1b[?25h");
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 80);
    EXPECT_TRUE(s.cursorVisible());
}

TEST(CommandScreen, ReportsChangesOnce) {
    CommandScreen s;
    s.takeChanged();
    EXPECT_FALSE(s.takeChanged());
    s.feed("x");
    EXPECT_TRUE(s.takeChanged());
    EXPECT_FALSE(s.takeChanged());
}

TEST(CommandScreen, EncodesKeysForTheCommand) {
    struct Case {
        const char* name;
        bool character;
        int code;
        int mods;
        std::string expected;
    };
    const Case cases[] = {
        {"enter", false, VTERM_KEY_ENTER, 0, "\r"},           {"up", false, VTERM_KEY_UP, 0, "\x1b[A"},
        {"escape", false, VTERM_KEY_ESCAPE, 0, "\x1b"},       {"tab", false, VTERM_KEY_TAB, 0, "\t"},
        {"backspace", false, VTERM_KEY_BACKSPACE, 0, "\x7f"}, {"letter", true, 'q', 0, "q"},
        {"ctrl-c", true, 'c', VTERM_MOD_CTRL, "\x03"},        {"e acute as UTF-8", true, 0xE9, 0, "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        CommandScreen s;
        if (c.character)
            s.typeCharacter(static_cast<char32_t>(c.code), c.mods);
        else
            s.typeKey(c.code, c.mods);
        EXPECT_EQ(s.takeInput(), c.expected) << c.name;
    }
}

TEST(CommandScreen, AnswersTerminalQueries) {
    CommandScreen s;
    s.feed("\x1b[6n");  // where is the cursor?
    EXPECT_EQ(s.takeInput(), "\x1b[1;1R");
    EXPECT_EQ(s.takeInput(), "");
}

TEST(CommandScreen, DrawsCellsWithThePcFont) {
    const Font& font = defaultFont();
    CommandScreen s;
    s.feed("\x1b[31;44mA\x1b[0m\x1b[5mB");
    std::vector<std::uint32_t> on, off;
    s.render(on, font, true);
    s.render(off, font, false);
    ASSERT_EQ(on.size(), 640u * 400u);
    auto glyphBit = [&](std::uint8_t ch, int line, int x) { return (font.glyphs[ch][line] >> (7 - x)) & 1; };
    int inkA = 0, inkB = 0;
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
            const std::size_t a = static_cast<std::size_t>(line) * 640 + x;
            EXPECT_EQ(on[a], glyphBit('A', line, x) ? 0xFFAA0000u : 0xFF0000AAu) << line << "," << x;
            inkA += glyphBit('A', line, x);
            // The blinking B shows in one phase only.
            EXPECT_EQ(on[a + 8], glyphBit('B', line, x) ? 0xFFAAAAAAu : 0xFF000000u) << line << "," << x;
            EXPECT_EQ(off[a + 8], 0xFF000000u) << line << "," << x;
            inkB += glyphBit('B', line, x);
        }
    EXPECT_GT(inkA, 10);
    EXPECT_GT(inkB, 10);
    EXPECT_EQ(on[static_cast<std::size_t>(399) * 640 + 639], 0xFF000000u);
}

}  // namespace
}  // namespace tembrix
