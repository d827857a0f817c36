#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tembrix {

inline constexpr const char* kDefaultFontPath = "/usr/share/unifont/unifont.hex";

// The 8 x 16 code page 437 glyphs, a byte per row, most significant bit left.
struct Font {
    std::array<std::array<std::uint8_t, 16>, 256> glyphs{};
};

// Reads the glyphs of the 256 code page 437 bytes from a unifont .hex file.
// Throws std::runtime_error with a clear message when the file is missing or
// lacks a glyph.
Font loadFont(const std::string& path = kDefaultFontPath);

// The font loaded once per process from the default path.
const Font& defaultFont();

}  // namespace tembrix
