#pragma once
#include <charconv>
#include <system_error>

namespace tembrix {

// Floating-point conversions between numbers and text that never depend on
// the locale: std::to_chars / std::from_chars where the standard library has
// them for floating point, else the C library's (emscripten's libc++ lacks
// them; its C library knows only the "C" locale, so the point is always '.').
// Same results, pointers and error codes as the std:: functions for the
// general (from) and the scientific and fixed (to) formats.
std::to_chars_result floatToChars(char* first, char* last, double value, std::chars_format format, int precision);
std::from_chars_result charsToFloat(const char* first, const char* last, double& value);
std::from_chars_result charsToFloat(const char* first, const char* last, float& value);

// The C library's forms, also where the std:: ones exist, so that tests can
// hold them to the std:: results.
std::to_chars_result floatToCharsByPrintf(char* first, char* last, double value, std::chars_format format,
                                          int precision);
std::from_chars_result charsToFloatByStrtod(const char* first, const char* last, double& value);
std::from_chars_result charsToFloatByStrtod(const char* first, const char* last, float& value);

}  // namespace tembrix
