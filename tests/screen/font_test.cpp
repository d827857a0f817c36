#include "screen/font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

// The 16 rows of a glyph as the file states them, read straight from its line.
std::array<std::uint8_t, 16> glyphInFile(const std::string& file, const std::string& codePoint) {
    const auto at = file.find("\n" + codePoint + ":");
    EXPECT_NE(at, std::string::npos) << codePoint;
    std::array<std::uint8_t, 16> rows{};
    if (at == std::string::npos) return rows;
    const std::string digits = file.substr(at + codePoint.size() + 2, 32);
    for (int r = 0; r < 16; ++r) rows[r] = static_cast<std::uint8_t>(std::stoul(digits.substr(r * 2, 2), nullptr, 16));
    return rows;
}

std::string loadError(const std::string& path) {
    try {
        loadFont(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(FontTest, GlyphsAreTheFilesGlyphsOfTheCodePage437Characters) {
    const std::string file = test::readFile(kDefaultFontPath);
    const Font& font = defaultFont();
    const std::vector<std::pair<int, std::string>> cases = {
        {0xC4, "2500"}, {0xB3, "2502"}, {'A', "0041"},  {0xDB, "2588"}, {0xF8, "00B0"},
        {0x01, "263A"}, {0x7F, "2302"}, {0xFE, "25A0"}, {0xE0, "03B1"}, {0xFD, "00B2"},
    };
    for (const auto& [byte, cp] : cases) EXPECT_EQ(font.glyphs[byte], glyphInFile(file, cp)) << "byte " << byte;
}

TEST(FontTest, LineGlyphsReachTheCellEdges) {
    const Font& font = defaultFont();
    bool fullRow = false;
    for (std::uint8_t row : font.glyphs[0xC4]) fullRow = fullRow || row == 0xFF;
    EXPECT_TRUE(fullRow) << "the horizontal line spans the full width";
    for (int r = 0; r < 16; ++r) {
        EXPECT_NE(font.glyphs[0xB3][r], 0) << "the vertical line covers row " << r;
        EXPECT_EQ(font.glyphs[0xB3][r], font.glyphs[0xB3][0]);
    }
}

TEST(FontTest, OnlyBytes0AndFFAndTheSpaceAreBlank) {
    const Font& font = defaultFont();
    const std::array<std::uint8_t, 16> blank{};
    for (int b = 0; b < 256; ++b) {
        const bool shouldBeBlank = b == 0x00 || b == 0x20 || b == 0xFF;
        EXPECT_EQ(font.glyphs[b] == blank, shouldBeBlank) << "byte " << b;
    }
}

TEST(FontTest, DefaultFontIsLoadedOnce) { EXPECT_EQ(&defaultFont(), &defaultFont()); }

TEST(FontTest, MissingFileNamesTheFileAndThePackage) {
    test::TempDir dir;
    const std::string path = (dir.path() / "absent.hex").string();
    const std::string message = loadError(path);
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("\"unifont\""), std::string::npos) << message;
}

TEST(FontTest, MissingGlyphNamesItsCharacter) {
    test::TempDir dir;
    const auto path =
        dir.write("few.hex", "0041:0000000018242442427E424242420000\n0020:00000000000000000000000000000000\n");
    const std::string message = loadError(path.string());
    EXPECT_NE(message.find("U+263A"), std::string::npos) << message;  // byte 1 comes first
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find("unifont"), std::string::npos) << message;
}

TEST(FontTest, WideGlyphIsRefused) {
    test::TempDir dir;
    std::string file = test::readFile(kDefaultFontPath);
    const std::string line = "\n2502:08080808080808080808080808080808\n";
    const auto at = file.find(line);
    ASSERT_NE(at, std::string::npos);
    file.replace(at, line.size(), "\n2502:" + std::string(64, '1') + "\n");
    const auto path = dir.write("wide.hex", file);
    const std::string message = loadError(path.string());
    EXPECT_NE(message.find("U+2502"), std::string::npos) << message;
    EXPECT_NE(message.find("8 x 16"), std::string::npos) << message;
}

TEST(FontTest, CrLfLineEndsReadTheSame) {
    test::TempDir dir;
    std::string crlf;
    for (char c : test::readFile(kDefaultFontPath)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const Font font = loadFont(dir.write("crlf.hex", crlf).string());
    EXPECT_EQ(font.glyphs, defaultFont().glyphs);
}

}  // namespace
}  // namespace tembrix
