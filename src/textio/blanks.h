#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// The text without the blanks (by default only ' ') at either end.
constexpr std::string_view trimmedView(std::string_view text, std::string_view blanks = " ") {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The same as a string of its own.
inline std::string trimBlanks(std::string_view text, std::string_view blanks = " ") {
    return std::string(trimmedView(text, blanks));
}

// The text without the blanks at its end.
inline std::string withoutTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

}  // namespace tembrix
