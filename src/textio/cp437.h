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

// A file name as the program holds it (code page 437, as typed) in the form
// it has on disk: bytes 0x80-0xFF become the UTF-8 of their glyphs, so "caf\x82"
// (e acute) is the file "caf\xC3\xA9"; bytes below 0x80 stay as they are.
std::string fileNameOnDisk(std::string_view programName);
// A name from disk back in code page 437: UTF-8 of a glyph of bytes
// 0x80-0xFF becomes that byte; any other byte above 0x7F (another code
// point, or bytes that are no UTF-8) becomes "?".
std::string fileNameInProgram(std::string_view diskName);

// Text from a file made elsewhere (a weather file's place name) in code
// page 437: decoded as UTF-8 when all of it is well-formed UTF-8, else as
// Windows-1252; each character that code page 437 has becomes its byte,
// any other character and every control becomes '?'.
std::string foreignTextToCp437(std::string_view bytes);

}  // namespace tembrix
