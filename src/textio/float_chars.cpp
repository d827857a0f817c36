/*
 * Converts floating-point numbers to and from text, choosing at compile time between the standard
 * library's functions and forms built on snprintf, strtod and strtof. Those forms are compiled in
 * both cases; they turn away input that the C functions would accept too freely and translate
 * errno and end pointers into the std:: result types.
 */
#include "textio/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <version>

namespace tembrix {

namespace {

// What strtod would read that from_chars does not: leading blanks, a '+',
// hexadecimal digits (from_chars reads only the "0" of "0x1").
bool strtodOnly(const char* first, const char* last) {
    if (first == last) return true;
    return std::isspace(static_cast<unsigned char>(*first)) || *first == '+';
}

// Returns the position of the x in "0x1" or "-0x1", just behind the zero that counts as the
// number, or nullptr without such a prefix.
const char* hexPrefixEnd(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return p + 1;
    return nullptr;
}

// value is written only on success; each error return leaves it as it was.
template <typename T, typename Convert>
std::from_chars_result byStrtod(const char* first, const char* last, T& value, Convert convert) {
    if (strtodOnly(first, last)) return {first, std::errc::invalid_argument};
    if (const char* zeroEnd = hexPrefixEnd(first, last)) {
        value = *first == '-' ? -T(0) : T(0);
        return {zeroEnd, std::errc()};
    }
    // The C functions need a terminating zero, which the caller's range need not have.
    const std::string text(first, last);
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would be taken for
    // this call's.
    errno = 0;
    const T parsed = convert(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // The end lies in the copy; its offset carries over to the caller's characters.
    const char* ptr = first + (end - text.c_str());
    // A subnormal result is a number like any other; only overflow and
    // underflow to zero are out of range.
    if (errno == ERANGE && (parsed == T(0) || !std::isfinite(parsed))) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

}  // namespace

std::to_chars_result floatToCharsByPrintf(char* first, char* last, double value, std::chars_format format,
                                          int precision) {
    const char* pattern = format == std::chars_format::scientific ? "%.*e" : "%.*f";
    const std::size_t room = static_cast<std::size_t>(last - first);
    // One byte more than the caller has, since snprintf writes a terminator that to_chars does
    // not.
    std::string text(room + 1, '\0');
    const int n = std::snprintf(text.data(), text.size(), pattern, precision, value);
    // n is the full length needed even when the text was cut: "1.50" gives 4, which fits a room of
    // 4 but not of 3.
    if (n < 0 || static_cast<std::size_t>(n) > room) return {last, std::errc::value_too_large};
    text.copy(first, static_cast<std::size_t>(n));
    return {first + n, std::errc()};
}

std::from_chars_result charsToFloatByStrtod(const char* first, const char* last, double& value) {
    return byStrtod(first, last, value, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::from_chars_result charsToFloatByStrtod(const char* first, const char* last, float& value) {
    // strtof rounds once, straight to float; going through double could round twice.
    return byStrtod(first, last, value, [](const char* s, char** end) { return std::strtof(s, end); });
}

#if defined(__cpp_lib_to_chars)

std::to_chars_result floatToChars(char* first, char* last, double value, std::chars_format format, int precision) {
    return std::to_chars(first, last, value, format, precision);
}

std::from_chars_result charsToFloat(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result charsToFloat(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result floatToChars(char* first, char* last, double value, std::chars_format format, int precision) {
    return floatToCharsByPrintf(first, last, value, format, precision);
}

std::from_chars_result charsToFloat(const char* first, const char* last, double& value) {
    return charsToFloatByStrtod(first, last, value);
}

std::from_chars_result charsToFloat(const char* first, const char* last, float& value) {
    return charsToFloatByStrtod(first, last, value);
}

#endif

}  // namespace tembrix
