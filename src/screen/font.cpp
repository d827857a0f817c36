#include "screen/font.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "textio/cp437.h"

namespace tembrix {

namespace {

constexpr const char* kFontPackage = "unifont";

std::optional<unsigned> hexValue(std::string_view digits) {
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    unsigned v = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

std::string hexByte(int b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

std::string codePoint(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

[[noreturn]] void fontError(const std::string& path, const std::string& what) {
    throw std::runtime_error("font file " + path + ": " + what + " (the font comes from the package \"" + kFontPackage +
                             "\")");
}

// The byte whose glyph a .hex line holds, or -1 when the program needs none of it.
int wantedByte(char32_t cp) {
    const int b = unicodeToCp437(cp);
    return b == 0 || b == 0xFF ? -1 : b;  // 0x00 and 0xFF stay blank
}

// Decodes the 32 hex digits of an 8 x 16 glyph; false for any other shape.
bool decodeGlyph(std::string_view digits, std::array<std::uint8_t, 16>& rows) {
    while (!digits.empty() && (digits.back() == '\r' || digits.back() == ' ')) digits.remove_suffix(1);
    if (digits.size() != 32) return false;
    for (int r = 0; r < 16; ++r) {
        const auto v = hexValue(digits.substr(static_cast<std::size_t>(r) * 2, 2));
        if (!v) return false;
        rows[r] = static_cast<std::uint8_t>(*v);
    }
    return true;
}

}  // namespace

// Reads line by line and stops as soon as every byte has its glyph: the
// code page 437 glyphs lie in the first sixth of the file.
Font loadFont(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) fontError(path, "cannot be opened");

    Font font;
    std::array<bool, 256> found{};
    int missing = 254;
    char line[512];
    while (missing > 0 && std::fgets(line, sizeof line, file.get())) {
        const std::string_view text(line);
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) continue;
        const auto cp = hexValue(text.substr(0, colon));
        if (!cp) continue;
        const int b = wantedByte(*cp);
        if (b < 0 || found[b]) continue;
        std::string_view digits = text.substr(colon + 1);
        if (!digits.empty() && digits.back() == '\n') digits.remove_suffix(1);
        if (!decodeGlyph(digits, font.glyphs[b]))
            fontError(path, "the glyph of " + codePoint(*cp) + " (byte " + hexByte(b) + ") is not 8 x 16");
        found[b] = true;
        --missing;
    }
    if (std::ferror(file.get())) fontError(path, "read error");
    for (int b = 1; b < 0xFF; ++b)
        if (!found[b]) fontError(path, "no glyph for " + codePoint(cp437ToUnicode()[b]) + " (byte " + hexByte(b) + ")");
    return font;
}

const Font& defaultFont() {
    static const Font font = loadFont();
    return font;
}

}  // namespace tembrix
