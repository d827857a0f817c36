#include "textio/float_chars.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tembrix {
namespace {

// The C library's conversions stand in for std::to_chars / std::from_chars
// where the standard library lacks them (the browser build): they must give
// the same text, the same numbers, the same end pointers and error codes.
TEST(FloatChars, PrintfFormsEqualToChars) {
    const std::vector<double> values = {0.0,   1.0,    0.1,  12.345f, 1e-7,      123456789.0, 2.5,    3.5,
                                        1e300, 5e-324, 0.3f, -0.0,    99.999995, 0.000005,    8765.95};
    for (double v : values) {
        for (auto [format, precision] : {std::pair{std::chars_format::scientific, 120},
                                         {std::chars_format::fixed, 60},
                                         {std::chars_format::fixed, 0},
                                         {std::chars_format::fixed, 1},
                                         {std::chars_format::fixed, 5},
                                         {std::chars_format::scientific, 3}}) {
            std::array<char, 500> a{}, b{};
            const auto ra = std::to_chars(a.data(), a.data() + a.size(), v, format, precision);
            const auto rb = floatToCharsByPrintf(b.data(), b.data() + b.size(), v, format, precision);
            ASSERT_EQ(rb.ec, ra.ec) << v;
            EXPECT_EQ(std::string(b.data(), rb.ptr), std::string(a.data(), ra.ptr)) << v << " " << precision;
        }
    }
    std::array<char, 4> small{};
    EXPECT_EQ(floatToCharsByPrintf(small.data(), small.data() + small.size(), 12345.0, std::chars_format::fixed, 0).ec,
              std::errc::value_too_large);
}

TEST(FloatChars, StrtodFormsEqualFromChars) {
    const std::vector<std::string> texts = {"0",
                                            "1.5",
                                            "-2.25e3",
                                            "0.1E-2",
                                            ".5",
                                            "5.",
                                            "12abc",
                                            "1e",
                                            "1e+",
                                            "abc",
                                            "",
                                            " 1",
                                            "+1",
                                            "-",
                                            "0x1A",
                                            "-0x1",
                                            "1e400",
                                            "-1e400",
                                            "0.3333333333333333333333333333",
                                            "3.4028236e38",
                                            "1e-310",
                                            "1e-40",
                                            "1e-50",
                                            "nan",
                                            "inf"};
    for (const std::string& t : texts) {
        double a = -7, b = -7;
        const auto ra = std::from_chars(t.data(), t.data() + t.size(), a);
        const auto rb = charsToFloatByStrtod(t.data(), t.data() + t.size(), b);
        EXPECT_EQ(rb.ec, ra.ec) << '"' << t << '"';
        EXPECT_EQ(rb.ptr - t.data(), ra.ptr - t.data()) << '"' << t << '"';
        if (ra.ec == std::errc() && a == a) {
            EXPECT_EQ(b, a) << t;
        }
        float fa = -7, fb = -7;
        const auto rfa = std::from_chars(t.data(), t.data() + t.size(), fa);
        const auto rfb = charsToFloatByStrtod(t.data(), t.data() + t.size(), fb);
        EXPECT_EQ(rfb.ec, rfa.ec) << "float \"" << t << '"';
        EXPECT_EQ(rfb.ptr - t.data(), rfa.ptr - t.data()) << "float \"" << t << '"';
        if (rfa.ec == std::errc() && fa == fa) {
            EXPECT_EQ(fb, fa) << "float " << t;
        }
    }
}

}  // namespace
}  // namespace tembrix
