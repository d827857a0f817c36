#include "models/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tembrix {
namespace {

float fitted(float x, const std::string& name, float y = -7.0f) {
    fittedCumulative(x, y, name);
    return y;
}

TEST(FittedCumulative, NamedCasesAndCuts) {
    struct Case {
        const char* name;
        float x;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"r692a28.PRB", 2.0f, 0.0f, 0.0f},  // Taipei low cut
        {"r692a28.PRB", 3.0f, 0.0f, 0.0f},  // the cut includes its threshold
        {"r692a28.PRB", 20.0f, 36.39f, 0.005f}, {"r692a28.PRB", 37.0f, 100.0f, 0.0f},
        {"r692a28.PRB", 40.0f, 100.0f, 0.0f},   {"r699a28.PRB", 25.0f, 69.26f, 0.005f},  // Hualian
        {"r699a28.PRB", 7.0f, 0.0f, 0.0f},      {"r699a28.PRB", 5.0f, 0.0f, 0.0f},
        {"r753a28.PRB", 22.0f, 100.0f, 0.0f},  // Alishan high cut, also past the pole near 39
        {"r753a28.PRB", 30.0f, 100.0f, 0.0f},   {"r753a28.PRB", 39.0f, 100.0f, 0.0f},
        {"r753a43.PRB", 20.0f, 0.0f, 0.0f},     {"r753a43.PRB", 5.0f, 0.0f, 0.0f},
        {"r766a28.PRB", 9.9f, 0.0f, 0.0f},   // Taitung: strict cut below 10
        {"r766a28.PRB", 10.0f, 0.0f, 0.0f},  // not cut, but the function is negative
        {"r777a28.PRB", 4.9f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(fitted(c.x, c.name), c.expected, c.tolerance) << c.name << " at " << c.x;
}

TEST(FittedCumulative, CurveWithoutCutsBeyondItsData) {
    // Alishan humidity has no high cut: just above 20 the function itself
    // answers, and near 100 per cent it is clamped to at most 100.
    EXPECT_GT(fitted(21.0f, "r753a43.PRB"), 0.0f);
    EXPECT_LE(fitted(100.0f, "r753a43.PRB"), 100.0f);
    // Wuchi humidity ends below 100 without a high cut.
    EXPECT_LT(fitted(100.0f, "r777a43.PRB"), 100.0f);
}

// Values computed independently (double sums of the listed single
// coefficients) at points between the cuts of every curve.
TEST(FittedCumulative, EveryCurveBetweenItsCuts) {
    struct Case {
        const char* name;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"r692a28.PRB", 12.5f, 6.79203367f},  {"r692a28.PRB", 18.0f, 25.3022652f}, {"r692a28.PRB", 24.0f, 62.3973122f},
        {"r692a28.PRB", 29.5f, 89.9728699f},  {"r692a43.PRB", 55.0f, 5.96284628f}, {"r692a43.PRB", 68.0f, 22.5607929f},
        {"r692a43.PRB", 77.5f, 46.0990639f},  {"r692a43.PRB", 86.0f, 72.0744629f}, {"r692a43.PRB", 93.0f, 90.337532f},
        {"r699a28.PRB", 12.5f, 2.76526427f},  {"r699a28.PRB", 18.0f, 19.4398842f}, {"r699a28.PRB", 24.0f, 61.4468613f},
        {"r699a28.PRB", 29.5f, 94.7786179f},  {"r699a43.PRB", 55.0f, 2.51617599f}, {"r699a43.PRB", 68.0f, 16.7426701f},
        {"r699a43.PRB", 77.5f, 43.8532372f},  {"r699a43.PRB", 86.0f, 77.195343f},  {"r699a43.PRB", 93.0f, 95.7589264f},
        {"r708a28.PRB", 12.5f, 6.36637211f},  {"r708a28.PRB", 18.0f, 27.5946693f}, {"r708a28.PRB", 24.0f, 66.9003754f},
        {"r708a28.PRB", 29.5f, 93.7862701f},  {"r708a43.PRB", 55.0f, 1.09715569f}, {"r708a43.PRB", 68.0f, 8.91465569f},
        {"r708a43.PRB", 77.5f, 25.2676105f},  {"r708a43.PRB", 86.0f, 52.6515121f}, {"r708a43.PRB", 93.0f, 80.0077362f},
        {"r741a28.PRB", 12.5f, 4.56764746f},  {"r741a28.PRB", 18.0f, 18.6059551f}, {"r741a28.PRB", 24.0f, 53.0384636f},
        {"r741a28.PRB", 29.5f, 89.7355957f},  {"r741a43.PRB", 55.0f, 3.45991683f}, {"r741a43.PRB", 68.0f, 18.7657375f},
        {"r741a43.PRB", 77.5f, 43.5323944f},  {"r741a43.PRB", 86.0f, 71.6664886f}, {"r741a43.PRB", 93.0f, 89.6353607f},
        {"r744a28.PRB", 12.5f, 1.82453179f},  {"r744a28.PRB", 18.0f, 11.9197674f}, {"r744a28.PRB", 24.0f, 45.597065f},
        {"r744a28.PRB", 29.5f, 89.6409302f},  {"r744a43.PRB", 55.0f, 3.18688631f}, {"r744a43.PRB", 68.0f, 21.3675175f},
        {"r744a43.PRB", 77.5f, 52.6989822f},  {"r744a43.PRB", 86.0f, 84.376976f},  {"r744a43.PRB", 93.0f, 98.0227814f},
        {"r748a28.PRB", 12.5f, 6.31682301f},  {"r748a28.PRB", 18.0f, 24.5987549f}, {"r748a28.PRB", 24.0f, 61.7840195f},
        {"r748a28.PRB", 29.5f, 92.512085f},   {"r748a43.PRB", 55.0f, 2.59125519f}, {"r748a43.PRB", 68.0f, 11.4840803f},
        {"r748a43.PRB", 77.5f, 27.9650688f},  {"r748a43.PRB", 86.0f, 54.1956329f}, {"r748a43.PRB", 93.0f, 81.0838394f},
        {"r749a28.PRB", 12.5f, 6.44793892f},  {"r749a28.PRB", 18.0f, 24.1690578f}, {"r749a28.PRB", 24.0f, 60.5386238f},
        {"r749a28.PRB", 29.5f, 91.2361298f},  {"r749a43.PRB", 55.0f, 6.60645437f}, {"r749a43.PRB", 68.0f, 23.91078f},
        {"r749a43.PRB", 77.5f, 48.4216461f},  {"r749a43.PRB", 86.0f, 74.7881165f}, {"r749a43.PRB", 93.0f, 92.0353317f},
        {"r753a28.PRB", 12.5f, 68.6878281f},  {"r753a28.PRB", 18.0f, 98.5909958f}, {"r753a28.PRB", 24.0f, 100.0f},
        {"r753a28.PRB", 29.5f, 100.0f},       {"r753a43.PRB", 55.0f, 6.46763802f}, {"r753a43.PRB", 68.0f, 14.3562183f},
        {"r753a43.PRB", 77.5f, 24.5802326f},  {"r753a43.PRB", 86.0f, 39.8014183f}, {"r753a43.PRB", 93.0f, 61.1060181f},
        {"r766a28.PRB", 12.5f, 0.853183031f}, {"r766a28.PRB", 18.0f, 12.112051f},  {"r766a28.PRB", 24.0f, 52.7668076f},
        {"r766a28.PRB", 29.5f, 92.2355194f},  {"r766a43.PRB", 55.0f, 3.12805772f}, {"r766a43.PRB", 68.0f, 24.739296f},
        {"r766a43.PRB", 77.5f, 64.0587082f},  {"r766a43.PRB", 86.0f, 88.4037399f}, {"r766a43.PRB", 93.0f, 95.400383f},
        {"r777a28.PRB", 12.5f, 7.34392118f},  {"r777a28.PRB", 18.0f, 25.7335739f}, {"r777a28.PRB", 24.0f, 61.8589058f},
        {"r777a28.PRB", 29.5f, 92.3887482f},  {"r777a43.PRB", 55.0f, 3.23648715f}, {"r777a43.PRB", 68.0f, 18.3279152f},
        {"r777a43.PRB", 77.5f, 45.4531822f},  {"r777a43.PRB", 86.0f, 77.4248276f}, {"r777a43.PRB", 93.0f, 95.1460953f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(fitted(c.x, c.name), c.expected) << c.name << " at " << c.x;
}

TEST(FittedCumulative, NoCurveLeavesYAsPassed) {
    for (const char* name : {"r759a28.PRB", "r759a43.PRB", "mydata.PRB", "r69", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fitted(20.0f, name, 42.125f), 42.125f);
        EXPECT_TRUE(std::isnan(fitted(20.0f, name, std::nanf(""))));
        EXPECT_EQ(findCurveFit(name), nullptr);
    }
}

TEST(FittedCumulative, VariableFromCharactersSixAndSevenOnly) {
    const float humidityAt86 = 72.0744629f;
    const float temperatureAt24 = 62.3973122f;
    // "28" elsewhere in the name does not make a temperature file.
    EXPECT_NEAR(fitted(86.0f, "r692_t28.PRB"), humidityAt86, 1e-3f);
    EXPECT_NEAR(fitted(86.0f, "r69228.PRB"), humidityAt86, 1e-3f);
    EXPECT_NEAR(fitted(86.0f, "r692TWB.PRB"), humidityAt86, 1e-3f);
    // Any letters at position 5 and a lower-case station code still select it.
    EXPECT_NEAR(fitted(24.0f, "r692x28.prb"), temperatureAt24, 1e-3f);
    EXPECT_NEAR(fitted(24.0f, "R692A28.PRB"), temperatureAt24, 1e-3f);
    EXPECT_NEAR(fitted(24.0f, "r692a28"), temperatureAt24, 1e-3f);
}

TEST(FittedCumulative, CurvesStayWithinZeroAndHundred) {
    for (const CurveFit& fit : curveFits()) {
        bool temperature = fit.variable == CurveVariable::Temperature;
        for (float x = temperature ? -20.0f : -10.0f; x <= (temperature ? 50.0f : 110.0f); x += 0.25f) {
            float y = evaluateCurve(fit, x);
            ASSERT_TRUE(y >= 0.0f && y <= 100.0f) << fit.stationCode << " at " << x << ": " << y;
        }
    }
}

TEST(CurveTable, TenStationsTwoVariablesEach) {
    const char* codes[] = {"R692", "R699", "R708", "R741", "R744", "R748", "R749", "R753", "R766", "R777"};
    ASSERT_EQ(curveFits().size(), 20u);
    for (const char* code : codes) {
        std::string lower = code;
        lower[0] = 'r';
        const CurveFit* t = findCurveFit(lower + "a28.PRB");
        const CurveFit* h = findCurveFit(lower + "a43.PRB");
        ASSERT_NE(t, nullptr) << code;
        ASSERT_NE(h, nullptr) << code;
        EXPECT_EQ(t->variable, CurveVariable::Temperature);
        EXPECT_EQ(h->variable, CurveVariable::Humidity);
        EXPECT_EQ(t->stationCode, code);
    }
}

}  // namespace
}  // namespace tembrix
