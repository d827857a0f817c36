#include "textio/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "textio/float_chars.h"
#include "textio/gcc_false_positives.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

constexpr int kSignificantDigits = 7;
// Bounds the power of ten of the last kept digit, in both directions, for plain notation.
constexpr int kPlainExponentLimit = 7;
// Enough fraction digits to hold the exact decimal value of any float
// (the smallest subnormal, 2^-149, has 149 of them).
constexpr int kExactFractionDigits = 150;
// Beyond this the magnitude is far outside the float range either way.
constexpr std::int64_t kExponentSaturation = 1'000'000'000;

// Text for values that have no decimal form; no system value produces them,
// but a computation gone wrong must still print something readable.
std::string nonFiniteText(float value) {
    if (std::isnan(value)) return " NAN";
    return value < 0 ? "-INF" : " INF";
}

// Adds one unit in the last place of a string of decimal digits; returns
// true when the carry ran out of the front (all nines).
bool incrementDigits(std::string& digits) {
    // "1299" becomes "1300" and stops at the 2; "999" becomes "000" and returns true, and the
    // caller must then put a "1" in front.
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// The significant digits of |value| rounded to 7 digits, halves away from
// zero on the exact value, trailing zeros dropped; *lastPower is the power
// of ten of the last digit kept.
std::string roundedSignificant(float value, int* lastPower) {
    // Scientific notation with this many digits is the float's exact value.
    std::array<char, 200> buf{};
    auto res = floatToChars(buf.data(), buf.data() + buf.size(), std::fabs(static_cast<double>(value)),
                            std::chars_format::scientific, 120);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    auto ePos = text.find('e');
    int power = 0;
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), power);

    std::string all;
    for (char c : text.substr(0, ePos))
        if (c != '.') all += c;
    std::string digits = all.substr(0, kSignificantDigits);
    // The expansion is exact, so a next digit of 5 or more is half or above.
    if (all[kSignificantDigits] >= '5' && incrementDigits(digits)) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++power;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    *lastPower = power - static_cast<int>(digits.size()) + 1;
    return digits;
}

// Writes digits x 10^lastPower without an exponent: "12" and 3 give "12000", "12345" and -1 give
// "1234.5", "5" and -2 give ".05". There is no zero before a leading point.
std::string plainNotation(const std::string& digits, int lastPower) {
    const int n = static_cast<int>(digits.size());
    if (lastPower >= 0) return digits + std::string(static_cast<std::size_t>(lastPower), '0');
    // How many digits stand before the point; zero or less means that blank places after the point
    // must be filled with zeros.
    const int before = n + lastPower;
    TEMBRIX_GCC12_RESTRICT_OFF
    if (before <= 0) return "." + std::string(static_cast<std::size_t>(-before), '0') + digits;
    TEMBRIX_GCC12_RESTRICT_ON
    return digits.substr(0, static_cast<std::size_t>(before)) + "." + digits.substr(static_cast<std::size_t>(before));
}

std::string exponentNotation(const std::string& digits, int lastPower) {
    // The exponent belongs to the first digit, not the last: "15" with lastPower 9 has power 10
    // and gives "1.5E+10".
    const int power = lastPower + static_cast<int>(digits.size()) - 1;
    std::string out(1, digits[0]);
    TEMBRIX_GCC12_RESTRICT_OFF
    if (digits.size() > 1) out += "." + digits.substr(1);
    TEMBRIX_GCC12_RESTRICT_ON
    out += power < 0 ? "E-" : "E+";
    const int magnitude = std::abs(power);
    // The exponent has at least two digits, as in "1E-09".
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

// A field of a numeric template: `width` characters, `decimals` of them "#"
// after the point.
struct Field {
    // Counts the point too: "###.##" has width 6 and 2 decimals.
    int width = 0;
    int decimals = 0;
    bool hasPoint = false;
};

// Either a field or a run of literal text; the member for the other kind stays at its default.
struct Segment {
    bool isField = false;
    std::string literal;
    Field field;
};

// A point opens a field only when a "#" follows, so a full stop in the text stays literal. i must
// be inside templ.
bool fieldStartsAt(std::string_view templ, std::size_t i) {
    return templ[i] == '#' || (templ[i] == '.' && i + 1 < templ.size() && templ[i + 1] == '#');
}

// Splits "A##.# B" into the literal "A", a field of width 4 with 1 decimal, and the literal " B".
// Adjacent fields can occur, adjacent literals cannot.
std::vector<Segment> parseTemplate(std::string_view templ) {
    std::vector<Segment> segments;
    std::size_t i = 0;
    while (i < templ.size()) {
        if (!fieldStartsAt(templ, i)) {
            if (segments.empty() || segments.back().isField) segments.push_back({});
            segments.back().literal += templ[i++];
            continue;
        }
        Segment seg{true, {}, {}};
        const std::size_t start = i;
        while (i < templ.size() && templ[i] == '#') ++i;
        // A point without a "#" behind it is left for the next literal: "##." is a field of width
        // 2 and then ".".
        if (i + 1 < templ.size() && templ[i] == '.' && templ[i + 1] == '#') {
            seg.field.hasPoint = true;
            const std::size_t point = i++;
            while (i < templ.size() && templ[i] == '#') ++i;
            seg.field.decimals = static_cast<int>(i - point - 1);
        }
        seg.field.width = static_cast<int>(i - start);
        segments.push_back(seg);
    }
    return segments;
}

// |value| rounded to `decimals` places, halves away from zero on the exact
// value: the whole part (no leading zeros, empty below 1) and the fraction.
void roundedFixed(float value, int decimals, std::string* whole, std::string* fraction) {
    std::array<char, 400> buf{};
    auto res = floatToChars(buf.data(), buf.data() + buf.size(), std::fabs(static_cast<double>(value)),
                            std::chars_format::fixed, kExactFractionDigits);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const auto point = text.find('.');
    std::string intPart(text.substr(0, point));
    std::string exact(text.substr(point + 1));
    exact.resize(std::max<std::size_t>(exact.size(), static_cast<std::size_t>(decimals) + 1), '0');

    std::string digits = intPart + exact.substr(0, static_cast<std::size_t>(decimals));
    if (exact[static_cast<std::size_t>(decimals)] >= '5' && incrementDigits(digits)) digits.insert(digits.begin(), '1');
    const std::size_t wholeLen = digits.size() - static_cast<std::size_t>(decimals);
    *whole = digits.substr(0, wholeLen);
    *fraction = digits.substr(wholeLen);
    const auto firstNonZero = whole->find_first_not_of('0');
    whole->erase(0, firstNonZero == std::string::npos ? whole->size() : firstNonZero);
}

// Right-aligns the value in its field; text that does not fit is written in full behind a "%", so
// the result can be longer than the field.
std::string formatField(const Field& field, float value) {
    TEMBRIX_GCC12_RESTRICT_OFF
    if (!std::isfinite(value)) return "%" + nonFiniteText(value).substr(value < 0 ? 0 : 1);
    TEMBRIX_GCC12_RESTRICT_ON
    std::string whole;
    std::string fraction;
    roundedFixed(value, field.decimals, &whole, &fraction);
    // Negative zero gets no sign, but a negative value that rounds to zero keeps it: -0.001 in
    // "##.##" is "-0.00".
    const std::string sign = std::signbit(value) && value != 0 ? "-" : "";
    // Positions left of the point, which sign and whole digits must share: 3 for "###.##".
    const int before = field.width - field.decimals - (field.hasPoint ? 1 : 0);
    const int signWidth = static_cast<int>(sign.size());
    // A field without a point needs a digit; with one, a "0" fills a free
    // position before the point.
    TEMBRIX_GCC12_RESTRICT_OFF
    if (whole.empty() && (!field.hasPoint || before > signWidth)) whole = "0";
    TEMBRIX_GCC12_RESTRICT_ON

    std::string body = sign + whole;
    if (field.hasPoint) body += "." + fraction;
    // 1234.5 in "###.##" needs 4 positions where 3 exist and gives "%1234.50".
    if (signWidth + static_cast<int>(whole.size()) > before) return "%" + body;
    // The check above ensures that body is no longer than the field, so this unsigned subtraction
    // cannot wrap.
    return std::string(static_cast<std::size_t>(field.width) - body.size(), ' ') + body;
}

}  // namespace

std::string numberText(float value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return " 0";
    const std::string sign = value < 0 ? "-" : " ";
    int lastPower = 0;
    const std::string digits = roundedSignificant(value, &lastPower);
    const int n = static_cast<int>(digits.size());
    const bool plain =
        lastPower >= -kPlainExponentLimit && lastPower <= kPlainExponentLimit && n + lastPower <= kSignificantDigits;
    return sign + (plain ? plainNotation(digits, lastPower) : exponentNotation(digits, lastPower));
}

std::string integerText(std::int16_t value) {
    // In int the magnitude of -32768 can be represented; in 16 bits it cannot.
    const int v = value;
    TEMBRIX_GCC12_RESTRICT_OFF
    return (v < 0 ? "-" : " ") + std::to_string(std::abs(v));
    TEMBRIX_GCC12_RESTRICT_ON
}

void NumberScanner::feed(char c) {
    const bool digit = c >= '0' && c <= '9';
    switch (stage_) {
    case Stage::Blanks:
        if (c == ' ') return;
        [[fallthrough]];
    case Stage::Sign:
        if (stage_ == Stage::Blanks && (c == '+' || c == '-')) {
            negative_ = c == '-';
            stage_ = Stage::Sign;
            return;
        }
        stage_ = Stage::Whole;
        [[fallthrough]];
    case Stage::Whole:
    case Stage::Fraction:
        if (digit) {
            anyDigit_ = true;
            const bool significant = !digits_.empty() || c != '0';
            if (stage_ == Stage::Whole && significant) pointShift_ = std::min(pointShift_ + 1, kExponentSaturation);
            if (stage_ == Stage::Fraction && !significant)
                pointShift_ = std::max(pointShift_ - 1, -kExponentSaturation);
            if (!significant) return;
            if (digits_.size() < kKeptDigits)
                digits_ += c;
            else if (c != '0')
                inexact_ = true;
        } else if (c == '.' && stage_ == Stage::Whole) {
            stage_ = Stage::Fraction;
        } else if (anyDigit_ && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
            stage_ = Stage::ExponentMark;
        } else {
            stage_ = Stage::Done;
        }
        return;
    case Stage::ExponentMark:
        if (c == '+' || c == '-') {
            exponentNegative_ = c == '-';
            stage_ = Stage::ExponentSign;
            return;
        }
        [[fallthrough]];
    case Stage::ExponentSign:
    case Stage::Exponent:
        if (!digit) {
            stage_ = Stage::Done;
            return;
        }
        stage_ = Stage::Exponent;
        exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentSaturation);
        return;
    case Stage::Done: return;
    }
}

float NumberScanner::value() const {
    if (digits_.empty()) return 0.0f;
    const std::int64_t power = pointShift_ + (exponentNegative_ ? -exponent_ : exponent_);
    // A dropped nonzero digit stands as one more digit, so halfway cases
    // round the way the full text would.
    std::string text = "0." + digits_ + (inexact_ ? "1" : "") + "E" + std::to_string(power);
    float magnitude = 0.0f;
    auto res = charsToFloat(text.data(), text.data() + text.size(), magnitude);
    if (res.ec == std::errc::result_out_of_range) magnitude = power > 0 ? std::numeric_limits<float>::max() : 0.0f;
    return negative_ ? -magnitude : magnitude;
}

namespace {

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint64_t kExactMantissa = 1u << 24;
constexpr int kExactPower = 10;
constexpr int kMostDigits = 19;  // always fit a 64-bit integer

// The value m x 10^power, m <= 2^24 and |power| <= 10: one rounded operation.
float exactProduct(std::uint64_t m, int power, bool negative) {
    const float f = static_cast<float>(m);
    const float magnitude = power < 0 ? f / kExactPowers[-power] : f * kExactPowers[power];
    return negative ? -magnitude : magnitude;
}

// The plain form read character by character.
const char* plainNumberByCharacters(const char* first, const char* last, float& value) {
    const char* p = first;
    if (p == last) return nullptr;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;  // significant digits taken into mantissa
    int power = 0;   // value = mantissa x 10^power
    bool anyDigit = false;
    bool point = false;
    for (; p != last; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point) --power;
            if (mantissa == 0 && c == '0') continue;
            if (++digits > kMostDigits) return nullptr;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return nullptr;
    if (p != last && (*p == 'E' || *p == 'e')) {
        if (++p == last) return nullptr;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (p == last || *p < '0' || *p > '9') return nullptr;
        int exponent = 0;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (exponent > 1000) return nullptr;
            exponent = exponent * 10 + (*p - '0');
        }
        power += negativeExponent ? -exponent : exponent;
    }
    if (mantissa == 0) {
        value = 0.0f;
        return p;
    }
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++power;
    }
    if (mantissa > kExactMantissa || power < -kExactPower || power > kExactPower) return nullptr;
    value = exactProduct(mantissa, power, negative);
    return p;
}

// Eight bytes of text at p as one word, the first byte lowest (on a
// little-endian machine; the words are not used on others).
std::uint64_t eightBytes(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The digits at the start of the eight bytes at p: how many (0 to 8) and,
// for fewer than eight, their value.
struct DigitRun {
    int count = 0;
    std::uint64_t value = 0;
};

DigitRun digitRun(const char* p) {
    // Each byte less '0'; a digit is then 0..9. A byte below '0' gets its top
    // bit from the subtraction, one above '9' from the addition of 0x76; the
    // bytes before the first non-digit borrow and carry nothing, so that
    // byte is judged rightly, whatever happens to the bytes after it.
    const std::uint64_t x = eightBytes(p) - '0' * kEveryByte;
    const std::uint64_t nonDigit = (x | (x + 0x76 * kEveryByte)) & (0x80 * kEveryByte);
    if (nonDigit == 0) return {8, 0};
    const int count = std::countr_zero(nonDigit) / 8;
    if (count == 0) return {0, 0};
    // The run's digits at the top of the word, zeros below them (leading
    // zeros, as the first byte is the most significant digit), then the eight
    // digits combined pairwise, as four, as eight.
    std::uint64_t v = x << (8 * (8 - count));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
    return {count, v};
}

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
// Enough room after a field for the common forms to be read by words.
constexpr std::ptrdiff_t kWordRoom = 8;

// The common forms of station files ("4", "69", "1.037258E-03") read eight
// digits at a time; nullptr for any form it does not decide, which is then
// read character by character.
const char* plainNumberByWords(const char* first, const char* last, float& value) {
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    const char* p = first;
    if (last - p < 1 + kWordRoom) return nullptr;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (last - p < kWordRoom) return nullptr;
    const DigitRun whole = digitRun(p);
    if (whole.count == 8) return nullptr;
    p += whole.count;
    std::uint64_t mantissa = whole.value;
    int power = 0;
    bool anyDigit = whole.count > 0;
    if (*p == '.') {
        if (last - ++p < kWordRoom) return nullptr;
        const DigitRun fraction = digitRun(p);
        if (fraction.count == 8) return nullptr;
        p += fraction.count;
        mantissa = mantissa * kPowersOfTen[fraction.count] + fraction.value;
        power = -fraction.count;
        anyDigit = anyDigit || fraction.count > 0;
    }
    if (!anyDigit) return nullptr;
    if (*p == 'E' || *p == 'e') {
        // The mark, a sign and up to three digits.
        if (last - p < 2 + kWordRoom) return nullptr;
        const bool negativeExponent = p[1] == '-';
        p += p[1] == '-' || p[1] == '+' ? 2 : 1;
        const DigitRun exponent = digitRun(p);
        if (exponent.count == 0 || exponent.count > 3) return nullptr;
        p += exponent.count;
        power += negativeExponent ? -static_cast<int>(exponent.value) : static_cast<int>(exponent.value);
    }
    if (mantissa == 0) {
        value = 0.0f;
        return p;
    }
    if (mantissa > kExactMantissa || power < -kExactPower || power > kExactPower) return nullptr;
    value = exactProduct(mantissa, power, negative);
    return p;
}

}  // namespace

const char* plainNumber(const char* first, const char* last, float& value) {
    if (const char* end = plainNumberByWords(first, last, value)) return end;
    return plainNumberByCharacters(first, last, value);
}

float numberValue(std::string_view text) {
    float plain = 0.0f;
    const char* const end = text.data() + text.size();
    // A partial match is not enough: plainNumber stops at the D of "1D5" with 1, while the scanner
    // reads 100000.
    if (plainNumber(text.data(), end, plain) == end) return plain;
    NumberScanner scanner;
    for (char c : text) scanner.feed(c);
    return scanner.value();
}

std::string formatTemplate(std::string_view templ, std::span<const float> numbers) {
    const std::vector<Segment> segments = parseTemplate(templ);
    const bool hasField = std::any_of(segments.begin(), segments.end(), [](const Segment& s) { return s.isField; });
    // Numbers without a field to take them would leave the loop below with nothing to fill; with
    // no numbers the literal text is simply returned.
    if (!hasField && !numbers.empty()) throw RunError(kIllegalFunctionCall);

    std::string out;
    std::size_t next = 0;
    // Stops at the next field or at the end of the template, so afterwards next is a field or
    // segments.size().
    auto writeLiterals = [&] {
        while (next < segments.size() && !segments[next].isField) out += segments[next++].literal;
    };
    writeLiterals();
    for (float number : numbers) {
        // The template is used up and starts again, leading text included: "A# B" with 1 and 2
        // gives "A1 BA2 B". The check above ensures that a field follows.
        if (next == segments.size()) {
            next = 0;
            writeLiterals();
        }
        out += formatField(segments[next++].field, number);
        // Text behind a field is written at once, so with too few numbers the output ends just
        // before the first unused field.
        writeLiterals();
    }
    return out;
}

}  // namespace tembrix
