#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace tembrix {

// Case rules of file names and keywords: only the letters A-Z and a-z have a
// case; other bytes (code page 437 letters, UTF-8) stay as they are, whatever
// the locale.
constexpr char upperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAsciiChar(c);
    return out;
}

inline std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAsciiChar(c);
    return out;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperAsciiChar(x) == upperAsciiChar(y); });
}

}  // namespace tembrix
