#pragma once
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// Fields and lines lose blanks and tabs at either end.
inline std::string_view trimField(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Fields split at separator, at most `most` of them (the rest of the line is
// not looked at); a field in double quotes may hold the separator.
void splitFields(std::string_view line, char separator, std::vector<std::string_view>& fields,
                 std::size_t most = std::numeric_limits<std::size_t>::max());

// The fields of a line at the indices wanted (ascending) as splitFields
// gives them, into fields[index], in one walk: the others are only counted,
// eight bytes a step, and their entries are left as they were. Returns how
// many fields splitFields would give, at most fields.size().
std::size_t pickFields(std::string_view line, char separator, std::span<const std::size_t> wanted,
                       std::span<std::string_view> fields);

// A decimal number alone in the field (blanks and a leading + allowed); with
// decimalComma a comma is the decimal point. Nothing for anything else, NaN
// and infinities included.
std::optional<double> parseNumber(std::string_view text, bool decimalComma = false);

// A whole number standing alone in text, or nothing.
std::optional<int> wholeNumber(std::string_view text);

// Text of a header as program text (code page 437 from UTF-8 or
// Windows-1252, controls as '?'), without blanks at either end.
std::string printable(std::string_view text);

// The parts of a header's place name that it fills, joined by ", ".
std::string placeName(std::initializer_list<std::string_view> parts);

}  // namespace tembrix
