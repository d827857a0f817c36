#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace tembrix {

// The default number format of a single-precision real: sign position (blank
// or "-"), then up to 7 significant digits in plain or exponent notation.
// No trailing blank.
std::string numberText(float value);

// The default number format of a 16-bit integer: sign position, all digits.
std::string integerText(std::int16_t value);

// The number a text begins with after leading blanks; 0 when there is none.
float numberValue(std::string_view text);

// The shortcut of numberValue for the plain forms (an optional sign, digits
// with at most one point, an optional exponent with digits) whose digits and
// power of ten a float holds exactly, so one rounded multiplication or
// division gives the nearest float, the value of the exact conversion.
// Stores the value of the form that begins at first and returns where it
// ends, or returns nullptr when the text does not begin with such a form (the
// exact path must then read it). Text after the end is not looked at.
const char* plainNumber(const char* first, const char* last, float& value);

// Reads a number character by character, as numberValue reads a text, in
// constant memory: digits past the first few hundred only count towards the
// magnitude and the rounding, so a field of any length is read exactly.
class NumberScanner {
public:
    // Feeds the next character; characters after the end of the number are ignored.
    void feed(char c);
    // The number read so far, rounded to the nearest float; out-of-range
    // magnitudes give the largest finite float (with its sign) or 0.
    float value() const;
    // True when something was fed and all of it is one number: "12", "-.5",
    // "3E2"; false for "abc", "12abc", "-" or "20;30;2".
    bool wholeNumber() const { return anyDigit_ && stage_ != Stage::Done && stage_ != Stage::Blanks; }

private:
    enum class Stage { Blanks, Sign, Whole, Fraction, ExponentMark, ExponentSign, Exponent, Done };
    static constexpr std::size_t kKeptDigits = 800;

    Stage stage_ = Stage::Blanks;
    bool negative_ = false;
    bool anyDigit_ = false;
    bool inexact_ = false;         // a nonzero digit beyond the kept ones
    std::string digits_;           // significant digits, leading zeros dropped
    std::int64_t pointShift_ = 0;  // value = 0.digits_ x 10^(pointShift_ + exponent)
    bool exponentNegative_ = false;
    std::int64_t exponent_ = 0;
};

// Writes numbers through a numeric template ("###.##", "WEI = ###.##### ",
// "%" overflow form); literal text between fields is kept. When there are more
// numbers than fields the template starts again from its beginning.
std::string formatTemplate(std::string_view templ, std::span<const float> numbers);

// Width of a print zone, and the number of blanks a zone separator writes
// after an item that ended at (0-based) position `column` of its line.
inline constexpr int kPrintZone = 14;
inline int zonePadding(int column) { return kPrintZone - column % kPrintZone; }

// The nearest whole number, halves to even, as std::nearbyint gives it in
// the default rounding mode (but for the sign of a zero), without its
// library call: adding and taking away 1.5 * 2^52 leaves no fraction below 2^51.
inline double nearestWhole(double value) {
    constexpr double kShift = 0x1.8p52;
    return std::abs(value) < 0x1p51 ? (value + kShift) - kShift : std::nearbyint(value);
}

// Real-to-integer conversion of the program: nearest, halves to even.
// Inline: station binning rounds four values an hour.
inline int roundToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(nearestWhole(value));
}

}  // namespace tembrix
