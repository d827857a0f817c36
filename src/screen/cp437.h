#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tembrix {

// Every code page 437 byte as a visible Unicode glyph (0-31 and 127 included),
// so no byte from a file or the user ever reaches a terminal raw.
const std::array<char32_t, 256>& cp437ToUnicode();

// UTF-8 of one code point.
void appendUtf8(std::string& out, char32_t cp);

// A code page 437 text as UTF-8.
std::string cp437ToUtf8(std::string_view text);

// The byte whose glyph is the code point, or -1 when code page 437 has none.
int unicodeToCp437(char32_t cp);

}  // namespace tembrix
