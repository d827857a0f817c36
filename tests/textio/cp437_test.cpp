#include "textio/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tembrix {
namespace {

TEST(Cp437Test, BytesShowTheirPcGlyphs) {
    const auto& t = cp437ToUnicode();
    const std::vector<std::pair<int, char32_t>> cases = {
        {0x00, U' '},      {0x01, U'\x263A'}, {0x0A, U'\x25D9'}, {0x18, U'\x2191'}, {0x19, U'\x2193'},
        {0x1A, U'\x2192'}, {0x1B, U'\x2190'}, {0x1F, U'\x25BC'}, {0x7F, U'\x2302'}, {0x80, U'\x00C7'},
        {0xB3, U'\x2502'}, {0xBF, U'\x2510'}, {0xC0, U'\x2514'}, {0xC1, U'\x2534'}, {0xC4, U'\x2500'},
        {0xBA, U'\x2551'}, {0xCD, U'\x2550'}, {0xBB, U'\x2557'}, {0xBC, U'\x255D'}, {0xC8, U'\x255A'},
        {0xC9, U'\x2554'}, {0xD9, U'\x2518'}, {0xDA, U'\x250C'}, {0xDB, U'\x2588'}, {0xDC, U'\x2584'},
        {0xDD, U'\x258C'}, {0xDE, U'\x2590'}, {0xDF, U'\x2580'}, {0xE1, U'\x00DF'}, {0xE6, U'\x00B5'},
        {0xF2, U'\x2265'}, {0xF8, U'\x00B0'}, {0xFA, U'\x00B7'}, {0xFD, U'\x00B2'}, {0xFF, U'\x00A0'},
    };
    for (auto [byte, cp] : cases)
        EXPECT_EQ(static_cast<unsigned>(t[byte]), static_cast<unsigned>(cp)) << "byte " << byte;
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(t[b], static_cast<char32_t>(b)) << "ASCII " << b;
}

TEST(Cp437Test, NoByteMapsToAControlCharacter) {
    for (char32_t cp : cp437ToUnicode()) {
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << static_cast<unsigned>(cp);
    }
}

TEST(Cp437Test, ReverseLookupFindsEveryByteBack) {
    const auto& t = cp437ToUnicode();
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        EXPECT_TRUE(seen.insert(t[b]).second) << "byte " << b << " repeats a glyph";
        EXPECT_EQ(unicodeToCp437(t[b]), b);
    }
    EXPECT_EQ(unicodeToCp437(U' '), 0x20) << "the blank is the space, not byte 0";
    for (char32_t none : {U'\x20AC', U'\x000A', U'\x0000', U'\x007F', U'\x1F600'})
        EXPECT_EQ(unicodeToCp437(none), -1) << static_cast<unsigned>(none);
}

TEST(Cp437Test, Utf8EncodingOfEachLength) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'A', "A"},
        {U'\x00E9', "\xC3\xA9"},
        {U'\x2500', "\xE2\x94\x80"},
        {U'\x1F600', "\xF0\x9F\x98\x80"},
        {U'\xD800', "\xEF\xBF\xBD"},  // a lone surrogate is no character
    };
    for (const auto& [cp, utf8] : cases) {
        std::string out = "x";
        appendUtf8(out, cp);
        EXPECT_EQ(out, "x" + utf8) << static_cast<unsigned>(cp);
    }
}

TEST(Cp437Test, TextConvertsByteByByte) {
    EXPECT_EQ(cp437ToUtf8("25\xF8"
                          "C \xC4\x01"),
              "25\xC2\xB0"
              "C \xE2\x94\x80\xE2\x98\xBA");
    EXPECT_EQ(cp437ToUtf8(std::string("\0\xFF", 2)), " \xC2\xA0");
    EXPECT_EQ(cp437ToUtf8(""), "");
}

// File names: typed in code page 437, UTF-8 on disk, and back.
TEST(Cp437FileNames, TypedNamesAreUtf8OnDiskAndComeBackAsTyped) {
    const struct {
        std::string program;
        std::string disk;
    } cases[] = {
        {"STAGE5.AWS", "STAGE5.AWS"},
        {"caf\x82.AWS", "caf\xC3\xA9.AWS"},  // e acute
        {"\x9A"
         "ber.AWS",
         "\xC3\x9C"
         "ber.AWS"},  // U umlaut
        {"25\xF8"
         "C.crs",
         "25\xC2\xB0"
         "C.crs"},                 // degree sign
        {"\xDB", "\xE2\x96\x88"},  // full block
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameOnDisk(c.program), c.disk) << c.program;
        EXPECT_EQ(fileNameInProgram(c.disk), c.program) << c.program;
    }
    // Names the program cannot show: other code points and bytes that are no UTF-8.
    EXPECT_EQ(fileNameInProgram("\xE2\x82\xAC.AWS"), "?.AWS");  // the euro sign
    EXPECT_EQ(fileNameInProgram("caf\xE9.AWS"), "caf?.AWS");    // Latin-1
    EXPECT_EQ(fileNameInProgram("\xC3"), "?");                  // cut short
}

// A place name from a weather file: UTF-8 when it is, else Windows-1252;
// letters code page 437 has become their bytes, anything else '?'.
TEST(Cp437ForeignText, Utf8ElseWindows1252InCodePage437) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Z\xC3\xBCrich", "Z\x81rich"},                // UTF-8 u umlaut
        {"Z\xFCrich", "Z\x81rich"},                    // Windows-1252 u umlaut
        {"\xC3\x84\xC3\x9C\xC3\x9F", "\x8E\x9A\xE1"},  // A and U umlaut, sharp s
        {"S\xE3o Paulo", "S?o Paulo"},                 // a tilde: no such letter in code page 437
        {"\x80 5", "? 5"},                             // the euro sign of Windows-1252
        {"a\x1b[2Jb\x7f\tc", "a?[2Jb??c"},             // controls
        {"\xC2\x9B"
         "x",
         "?x"},                  // U+009B, a C1 control
        {"\xE2\x98\xBA", "?"},   // a smiley: byte 1 of code page 437 is a control
        {"\xE0 la", "\x85 la"},  // not UTF-8: the a grave of Windows-1252
    };
    for (const auto& c : cases) EXPECT_EQ(foreignTextToCp437(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tembrix
