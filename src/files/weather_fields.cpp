#include "files/weather_fields.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "textio/cp437.h"
#include "textio/float_chars.h"

namespace tembrix {

namespace {

// The first separator or double quote at or after i, or the end: eight
// bytes a step, since the fields before the last one used are skipped this way.
std::size_t separatorOrQuote(std::string_view line, char separator, std::size_t i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByte = [](std::uint64_t word, std::uint64_t pattern) {
        const std::uint64_t x = word ^ pattern;
        return (x - kOnes) & ~x & kHighs;
    };
    const std::uint64_t separators = kOnes * static_cast<unsigned char>(separator);
    while (std::endian::native == std::endian::little && i + 8 <= line.size()) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + i, 8);
        // The lowest flagged byte is the first match (only bytes after a match can be flagged falsely).
        if (const std::uint64_t found = hasByte(word, separators) | hasByte(word, kOnes * '"'))
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        i += 8;
    }
    while (i < line.size() && line[i] != separator && line[i] != '"') ++i;
    return i;
}

// Weather values are short decimals: digits with at most one point. When
// they fit a double's mantissa (15 digits) and the point is at most 22
// places in, one rounded division gives the nearest double, as the exact
// conversion does. Nothing for any other form.
std::optional<double> plainDecimal(std::string_view text, char point) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return std::nullopt;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += seenPoint;
        } else if (c == point && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || fraction > 22) return std::nullopt;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    return negative ? -magnitude : magnitude;
}

// One 0x80 in each byte of word that equals the pattern's, and no other bit.
std::uint64_t bytesEqual(std::uint64_t word, std::uint64_t pattern) {
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ pattern;
    return ~(((x & kLows) + kLows) | x | kLows);
}

// Where a field that starts at i ends: at the next separator outside double quotes, or the line's end.
std::size_t fieldEnd(std::string_view line, char separator, std::size_t i) {
    const std::size_t start = i;
    i = separatorOrQuote(line, separator, i);
    if (i < line.size() && line[i] == '"') {
        i = start;
        bool quoted = false;
        while (i < line.size() && (line[i] != separator || quoted)) {
            if (line[i] == '"') quoted = !quoted;
            ++i;
        }
    }
    return i;
}

std::string_view fieldText(std::string_view line, std::size_t start, std::size_t end) {
    std::string_view field = trimField(line.substr(start, end - start));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    return field;
}

// Passing over n fields from i, the start of one.
struct Passed {
    std::size_t at;      // the start of the field after them
    std::size_t fields;  // how many were passed: fewer when the line ends first
    bool ended;          // the line ended in field `fields` after i
};

Passed passFields(std::string_view line, char separator, std::size_t i, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t separators = kOnes * static_cast<unsigned char>(separator);
    std::size_t passed = 0;
    while (passed < n) {
        // Eight bytes without a quote: their separators are counted off at once.
        if (std::endian::native == std::endian::little && i + 8 <= line.size()) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + i, 8);
            if (!bytesEqual(word, kOnes * '"')) {
                for (std::uint64_t found = bytesEqual(word, separators); found; found &= found - 1)
                    if (++passed == n) return {i + static_cast<std::size_t>(std::countr_zero(found)) / 8 + 1, n, false};
                i += 8;
                continue;
            }
        }
        // The rest of this field, quotes and all.
        const std::size_t end = fieldEnd(line, separator, i);
        if (end >= line.size()) return {line.size(), passed, true};
        i = end + 1;
        ++passed;
    }
    return {i, passed, false};
}

}  // namespace

std::size_t pickFields(std::string_view line, char separator, std::span<const std::size_t> wanted,
                       std::span<std::string_view> fields) {
    std::size_t i = 0, count = 0;  // field `count` starts at i
    const auto pass = [&](std::size_t n) {
        const Passed p = passFields(line, separator, i, n);
        count += p.fields + (p.ended ? 1 : 0);
        i = p.at;
        return !p.ended;
    };
    for (const std::size_t w : wanted) {
        if (w >= fields.size()) break;
        if (!pass(w - count)) return count;
        const std::size_t end = fieldEnd(line, separator, i);
        fields[count++] = fieldText(line, i, end);
        if (end >= line.size()) return count;
        i = end + 1;
    }
    if (count < fields.size()) pass(fields.size() - count);
    return count;
}

void splitFields(std::string_view line, char separator, std::vector<std::string_view>& fields, std::size_t most) {
    fields.clear();
    std::size_t i = 0;
    while (fields.size() < most) {
        const std::size_t end = fieldEnd(line, separator, i);
        fields.push_back(fieldText(line, i, end));
        if (end >= line.size()) break;
        i = end + 1;
    }
}

std::optional<double> parseNumber(std::string_view text, bool decimalComma) {
    text = trimField(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // With a decimal comma a number may still be written with a point.
    const bool comma = decimalComma && text.find(',') != std::string_view::npos;
    if (const auto plain = plainDecimal(text, comma ? ',' : '.')) return plain;
    std::string swapped;
    if (comma) {
        // The exact conversion reads points only.
        if (text.find('.') != std::string_view::npos) return std::nullopt;
        swapped.assign(text);
        for (char& c : swapped)
            if (c == ',') c = '.';
        text = swapped;
    }
    double value = 0;
    auto [end, ec] = charsToFloat(text.data(), text.data() + text.size(), value);
    // from_chars also takes "nan" and "inf", which no weather value is.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> wholeNumber(std::string_view text) {
    // The short numbers of dates and hours without the general conversion.
    const bool negative = !text.empty() && text[0] == '-';
    if (text.size() > static_cast<std::size_t>(negative) && text.size() <= 9) {
        int value = 0;
        for (std::size_t i = negative; i < text.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9) return std::nullopt;
            value = value * 10 + static_cast<int>(digit);
        }
        return negative ? -value : value;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string printable(std::string_view text) { return std::string(trimField(foreignTextToCp437(trimField(text)))); }

std::string placeName(std::initializer_list<std::string_view> parts) {
    std::string name;
    for (std::string_view part : parts) {
        const std::string text = printable(part);
        if (!text.empty()) name += (name.empty() ? "" : ", ") + text;
    }
    return name;
}

}  // namespace tembrix
