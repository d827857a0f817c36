#include "textio/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

#include "textio/run_error.h"

namespace tembrix {
namespace {

struct TextCase {
    float value;
    const char* text;
};

TEST(NumberText, DefaultFormatExamples) {
    const TextCase cases[] = {
        {0.0f, " 0"},
        {2.0f, " 2"},
        {-10.0f, "-10"},
        {0.5f, " .5"},
        {-0.05f, "-.05"},
        {12.25f, " 12.25"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {0.0000001f, " .0000001"},
        {0.00000001f, " 1E-08"},
        {-3.0f, "-3"},
        {10.0f, " 10"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// Exact halves round away from zero, not to even; the decision is made on
// the float's exact value, so 0.1f stays ".1".
TEST(NumberText, RoundsExactHalvesAwayFromZero) {
    const TextCase cases[] = {
        {1234567.5f, " 1234568"},
        {-1234567.5f, "-1234568"},
        {1234568.5f, " 1234569"},
        {8388607.5f, " 8388608"},
        {0.1f, " .1"},
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {123.4567f, " 123.4567"},
        {0.9999999f, " .9999999"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// A carry out of the seventh digit moves the power of ten, which can switch
// the notation.
TEST(NumberText, CarryMovesThePowerOfTen) {
    const TextCase cases[] = {
        {9.9999999e-8f, " .0000001"},  // exponent form before the carry, plain after
        {-9.9999999e-8f, "-.0000001"},
        {9.9999999e-9f, " 1E-08"},
        {0.099999998f, " .1"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, PlainAndExponentBoundaries) {
    const TextCase cases[] = {
        {9999999.0f, " 9999999"},
        {12345670.0f, " 1.234567E+07"},
        {16777216.0f, " 1.677722E+07"},
        {99999992.0f, " 9.999999E+07"},
        {100.0f, " 100"},
        {1000000.0f, " 1000000"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {0.0123f, " .0123"},
        {2.5e-5f, " .000025"},
        {1.5e-7f, " 1.5E-07"},
        {1e10f, " 1E+10"},
        {-1e-20f, "-1E-20"},
        {1e38f, " 1E+38"},
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, NegativeZeroHasNoSign) { EXPECT_EQ(numberText(-0.0f), " 0"); }

TEST(NumberText, NonFiniteValuesStayReadable) {
    EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(numberText(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), " NAN");
}

TEST(IntegerText, SignPositionAndAllDigits) {
    const struct {
        std::int16_t value;
        const char* text;
    } cases[] = {{0, " 0"}, {5, " 5"}, {-3, "-3"}, {32767, " 32767"}, {-32768, "-32768"}};
    for (const auto& c : cases) EXPECT_EQ(integerText(c.value), c.text) << c.value;
}

struct ValueCase {
    const char* text;
    float value;
};

TEST(NumberValue, ReadsTheNumberTheTextBeginsWith) {
    const ValueCase cases[] = {
        {"12abc", 12.0f},     {"abc", 0.0f}, {"  -3.5", -3.5f}, {"", 0.0f},
        {"+7", 7.0f},         {".5", 0.5f},  {"5.", 5.0f},      {"-.25", -0.25f},
        {"00012.50", 12.5f},  {"3,4", 3.0f}, {"1 2", 1.0f},     {"- 5", 0.0f},
        {"-", 0.0f},          {".", 0.0f},   {"0.1", 0.1f},     {"16777217", 16777216.0f},
        {"0.000001E6", 1.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberValue, ExponentForms) {
    const ValueCase cases[] = {
        {"1E3", 1000.0f},  {"1e+3", 1000.0f}, {"2.5D-1", 0.25f}, {"1d2", 100.0f},
        {"-4E-2", -0.04f}, {"1E", 1.0f},      {"1E+", 1.0f},     {"1Ex", 1.0f},
        {"E5", 0.0f},      {".E5", 0.0f},     {"7E0", 7.0f},     {"3.4028235E38", std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

// Words that other parsers take for numbers are text here.
TEST(NumberValue, NanAndInfAreNotNumbers) {
    for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "INF"})
        EXPECT_EQ(numberValue(text), 0.0f) << text;
    EXPECT_EQ(numberValue("0x10"), 0.0f);  // the number is the 0 before the x
}

// Out-of-range magnitudes clamp to the largest finite float with their sign;
// too small ones give 0. Exponents of any length are safe.
TEST(NumberValue, OutOfRangeMagnitudesClamp) {
    const float max = std::numeric_limits<float>::max();
    const ValueCase cases[] = {
        {"1E39", max},
        {"-1E39", -max},
        {"1E999", max},
        {"-1E999", -max},
        {"1E-999", 0.0f},
        {"-1E-999", 0.0f},
        {"1E99999999999999999999999", max},
        {"1E-99999999999999999999999", 0.0f},
        {"3.5E38", max},
    };
    for (const auto& c : cases) {
        const float v = numberValue(c.text);
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// 1 + 2^-24 lies exactly halfway between 1 and the next float: it rounds to
// even (1), but any nonzero digit after it, however far out, rounds it up.
TEST(NumberValue, DigitsBeyondTheKeptOnesStillDecideTheRounding) {
    const std::string halfway = "1.000000059604644775390625";
    const float above = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(numberValue(halfway), 1.0f);
    EXPECT_EQ(numberValue(halfway + std::string(5000, '0')), 1.0f);
    EXPECT_EQ(numberValue(halfway + std::string(5000, '0') + "1"), above);
    EXPECT_EQ(numberValue(halfway + "1"), above);
}

TEST(NumberValue, VeryLongDigitRunsKeepTheirMagnitude) {
    const std::string ones = "1" + std::string(30, '0');
    EXPECT_EQ(numberValue(ones), 1e30f);
    EXPECT_EQ(numberValue("1" + std::string(10'000'000, '0')), std::numeric_limits<float>::max());
    EXPECT_EQ(numberValue("0." + std::string(10'000'000, '0') + "1"), 0.0f);
    EXPECT_EQ(numberValue("1" + std::string(2000, '0') + "E-2000"), 1.0f);
    EXPECT_EQ(numberValue("0." + std::string(2000, '0') + "25E2001"), 2.5f);
}

TEST(NumberScanner, FedCharacterByCharacterMatchesNumberValue) {
    NumberScanner scanner;
    for (char c : std::string(" -12.5E1junk")) scanner.feed(c);
    EXPECT_EQ(scanner.value(), -125.0f);
}

// The value character by character, the exact path that numberValue takes
// for every form it has no shortcut for.
float scannedValue(const std::string& text) {
    NumberScanner scanner;
    for (char c : text) scanner.feed(c);
    return scanner.value();
}

// Bit for bit, since -0 and 0 compare equal.
void expectSameBits(const std::string& text) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(numberValue(text)), std::bit_cast<std::uint32_t>(scannedValue(text)))
        << '"' << text << '"';
}

// Texts made of the characters numbers are written with, in plain and odd
// forms alike: signs, leading and trailing zeros, a point anywhere, exponents
// with and without sign or digits, mantissas beyond 2^24 and 19 digits,
// halfway cases and stray characters.
std::string generatedNumberText(std::mt19937_64& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    std::string text;
    const int sign = pick(4);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int digits = 1 + pick(pick(4) == 0 ? 25 : 9);
    const int point = pick(digits + 2);
    for (int i = 0; i < digits; ++i) {
        if (i == point) text += '.';
        text += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
    }
    if (point == digits) text += '.';
    if (pick(2) == 0) {
        text += "EeDd"[pick(pick(8) == 0 ? 4 : 2)];
        const int esign = pick(3);
        if (esign == 1) text += '-';
        if (esign == 2) text += '+';
        const int edigits = pick(5);
        for (int i = 0; i < edigits; ++i) text += static_cast<char>('0' + pick(pick(2) ? 2 : 10));
    }
    if (pick(16) == 0)
        text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), 1, " x.-E"[pick(5)]);
    return text;
}

TEST(NumberValue, ShortcutGivesTheExactPathsBits) {
    std::mt19937_64 rng(19);
    for (int i = 0; i < 400'000; ++i) expectSameBits(generatedNumberText(rng));
    // Every value the station files' writer can write, near the float limits too.
    for (int i = 0; i < 100'000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng() >> 33));
        if (std::isfinite(f)) expectSameBits(numberText(f).substr(1));
    }
    for (const char* text : {"16777216",
                             "16777217",
                             "167772171",
                             "1.6777217E7",
                             "9999999999999999999",
                             "99999999999999999999",
                             "1E10",
                             "1E11",
                             "1E-10",
                             "1E-11",
                             "-0",
                             "-0.0E5",
                             "0E999999",
                             ".5",
                             "5.",
                             "-.5E+1",
                             "1E",
                             "1E+",
                             "+",
                             "-",
                             ".",
                             "",
                             "1.2.3",
                             "1e5x"})
        expectSameBits(text);
}

// The shortcut reads common forms by words when the buffer has room after
// them, and byte by byte when the text is cut at its end. With room, what
// it reads must be the whole plain form the text begins with, at the exact
// path's bits; whatever it reads without room it must read the same with.
void expectSameWithRoom(const std::string& text) {
    static const std::regex plainForm(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    std::smatch form;
    const bool isForm = std::regex_search(text, form, plainForm);
    float alone = 0;
    const char* aloneEnd = plainNumber(text.data(), text.data() + text.size(), alone);
    for (std::size_t room = 1; room <= 12; ++room) {
        const std::string buffer = text + std::string(room, ' ');
        float roomy = 0;
        const char* roomyEnd = plainNumber(buffer.data(), buffer.data() + buffer.size(), roomy);
        const std::string where = '"' + text + "\" room " + std::to_string(room);
        if (!roomyEnd) {
            EXPECT_EQ(aloneEnd, nullptr) << where;
            continue;
        }
        ASSERT_TRUE(isForm) << where;
        const auto length = roomyEnd - buffer.data();
        EXPECT_EQ(length, form.length(0)) << where;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(roomy),
                  std::bit_cast<std::uint32_t>(scannedValue(text.substr(0, length))))
            << where;
        if (aloneEnd) {
            EXPECT_EQ(aloneEnd - text.data(), length) << where;
        }
    }
}

TEST(NumberValue, ShortcutReadsTheSameWithRoomAfterTheText) {
    std::mt19937_64 rng(29);
    for (int i = 0; i < 100'000; ++i) expectSameWithRoom(generatedNumberText(rng));
    for (int i = 0; i < 20'000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng() >> 33));
        if (std::isfinite(f)) expectSameWithRoom(numberText(f).substr(1));
    }
    for (const char* text :
         {"4",         "69",       "-10",    "1.037258E-03", ".1234567", "1.2345E-02", "12345678",    "1234567.",
          "0.0000001", "00000001", "1E-999", "1E+010",       "1E0101",   "16777216",   "16777217E-2", "-0",
          "-0.0E5",    ".5",       "5.",     "-.5E+1",       "1E",       "1E+",        "1e-",         "+",
          "-",         ".",        "1.2.3",  "1e5x"})
        expectSameWithRoom(text);
}

TEST(NumberValue, ShortcutGivesTheExactPathsBitsForEveryShippedStationField) {
    std::size_t fields = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEMBRIX_STATIONS)) {
        const std::string bytes = test::readFile(entry.path());
        std::string field;
        for (char c : bytes + " ") {
            if (c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t') {
                if (!field.empty()) expectSameBits(field);
                fields += !field.empty();
                field.clear();
            } else {
                field += c;
            }
        }
    }
    EXPECT_GT(fields, 10'000u);
}

struct TemplateCase {
    const char* templ;
    std::vector<float> numbers;
    const char* text;
};

TEST(FormatTemplate, Examples) {
    const TemplateCase cases[] = {
        {"###.##", {12.345f}, " 12.35"}, {"###.##", {-1.5f}, " -1.50"},
        {"###.##", {0.5f}, "  0.50"},    {"###.##", {1234.5f}, "%1234.50"},
        {"#.####", {0.9983f}, "0.9983"}, {".##", {0.08f}, ".08"},
        {"###", {25.0f}, " 25"},         {"WEI = ###.##### ", {12.5f}, "WEI =  12.50000 "},
        {"#.##", {0.5f}, "0.50"},        {"#.##", {-0.5f}, "-.50"},
        {".##", {0.5f}, ".50"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTemplate(c.templ, c.numbers), c.text) << c.templ;
}

// Rounding is on the exact value: 0.35f is just below 0.35, 0.125 is a true half.
TEST(FormatTemplate, RoundsHalvesAwayFromZeroOnTheExactValue) {
    const TemplateCase cases[] = {
        {"#.#", {0.25f}, "0.3"},    {"#.#", {-0.25f}, "-.3"},     {"#.#", {0.35f}, "0.3"},
        {"#.##", {0.125f}, "0.13"}, {"#.##", {-0.125f}, "-.13"},  {"#.##", {2.675f}, "2.67"},
        {"#.##", {1.005f}, "1.00"}, {"#", {2.5f}, "3"},           {"#", {0.5f}, "1"},
        {"###", {-2.5f}, " -3"},    {"##.##", {9.995f}, " 9.99"}, {"##.##", {9.996f}, "10.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTemplate(c.templ, c.numbers), c.text) << c.templ << " " << c.numbers[0];
}

TEST(FormatTemplate, ZerosSignsAndOverflow) {
    const TemplateCase cases[] = {
        {"###", {0.0f}, "  0"},         {"##.##", {0.0f}, " 0.00"},
        {".##", {0.0f}, ".00"},         {"#.##", {-0.0f}, "0.00"},
        {"###", {0.3f}, "  0"},         {"##", {-10.0f}, "%-10"},
        {"#.##", {12.5f}, "%12.50"},    {"#.##", {9.999f}, "%10.00"},
        {".##", {-0.5f}, "%-.50"},      {"###.##", {1e10f}, "%10000000000.00"},
        {"###.##", {-99.5f}, "-99.50"}, {"###.##", {-100.0f}, "%-100.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTemplate(c.templ, c.numbers), c.text) << c.templ << " " << c.numbers[0];
}

TEST(FormatTemplate, LiteralsFieldsAndRestart) {
    const TemplateCase cases[] = {
        {"A=## B=##;", {1.0f, 2.0f, 3.0f}, "A= 1 B= 2;A= 3 B="},
        {"A=## B=##;", {1.0f, 2.0f}, "A= 1 B= 2;"},
        {"A=## B=##;", {1.0f}, "A= 1 B="},
        {"Total: ###", {}, "Total: "},
        {"##. x", {5.0f}, " 5. x"},  // a point without "#" after it is literal
        {"##\xF8"
         "C",
         {25.0f},
         "25\xF8"
         "C"},
        {"<##.#%>", {7.25f}, "< 7.3%>"},
        {"R\xFD = #.####", {0.5f}, "R\xFD = 0.5000"},
        {".##.##", {0.5f, 0.25f}, ".50.25"},
        {"###,###", {1.0f, 2.0f}, "  1,  2"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTemplate(c.templ, c.numbers), c.text) << c.templ;
}

TEST(FormatTemplate, TemplateWithoutFieldRefusesNumbers) {
    const std::vector<float> one{1.0f};
    EXPECT_THROW(formatTemplate("no field here.", one), RunError);
    EXPECT_EQ(formatTemplate("no field here.", {}), "no field here.");
}

TEST(ZonePadding, BlanksToTheNextZone) {
    const struct {
        int column;
        int blanks;
    } cases[] = {{0, 14}, {4, 10}, {13, 1}, {14, 14}, {15, 13}, {27, 1}, {28, 14}};
    for (const auto& c : cases) EXPECT_EQ(zonePadding(c.column), c.blanks) << c.column;
}

TEST(RoundToInt, NearestHalvesToEvenAndClamped) {
    const struct {
        double value;
        int result;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.7, -3},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
        {2147483646.5, 2147483646},
        {2147483647.4, INT_MAX},
        {-2147483648.5, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt(c.value), c.result) << c.value;
}

// As std::nearbyint in the default rounding mode, also where a double's
// fraction is a half at the most (2^51 to 2^52) and beyond.
TEST(NearestWhole, NearestHalvesToEven) {
    const struct {
        double value, result;
    } cases[] = {
        {0.5, 0.0},
        {1.5, 2.0},
        {-2.5, -2.0},
        {-3.5, -4.0},
        {0.49999999999999994, 0.0},
        {4503599627370495.5, 4503599627370496.0},
        {2251799813685248.5, 2251799813685248.0},
        {2251799813685249.5, 2251799813685250.0},
        {-2251799813685247.5, -2251799813685248.0},
        {1e300, 1e300},
        {71.49999999999999, 71.0},
    };
    for (const auto& c : cases) EXPECT_EQ(nearestWhole(c.value), c.result) << c.value;
    EXPECT_TRUE(std::isnan(nearestWhole(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace tembrix
