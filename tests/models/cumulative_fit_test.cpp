#include "models/cumulative_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tembrix {
namespace {

// The classes and running sums of a chart: shares rounded to four decimals
// as the PRB files hold them, summed in single precision as the chart sums.
struct Series {
    std::vector<float> values, sums;
};

template <class Cdf>
Series seriesOf(int first, int last, Cdf cdf) {
    Series s;
    float sum = 0;
    for (int k = first; k <= last; ++k) {
        const double share = 100 * (cdf(k + 0.5) - cdf(k - 0.5));
        sum += static_cast<float>(std::round(share * 1e4) / 1e4);
        s.values.push_back(static_cast<float>(k));
        s.sums.push_back(sum);
    }
    return s;
}

double normalCdf(double x, double mean, double sd) { return 0.5 * std::erfc(-(x - mean) / (sd * std::sqrt(2.0))); }

// Every class within one point; no decrease on a fine grid over the range
// beyond 0.001 point (the fit allows rounding drops of 0.0001 point, far
// below the read-out's two decimals).
void expectFollows(const FittedCurve& fit, const Series& s) {
    for (std::size_t i = 0; i < s.values.size(); ++i)
        EXPECT_NEAR(evaluateFitted(fit, s.values[i]), s.sums[i], 1.0) << "class " << s.values[i];
    float previous = 0;
    for (float x = s.values.front() - 2; x <= s.values.back() + 2; x += 0.05f) {
        const float y = evaluateFitted(fit, x);
        EXPECT_GE(y, previous - 0.001f) << x;
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 100.0f);
        previous = y;
    }
}

TEST(CumulativeFit, OneSeasonClimateGetsALowDegreeCurve) {
    const Series s = seriesOf(-5, 40, [](double x) { return normalCdf(x, 21, 7); });
    const FittedCurve fit = fitCumulativeCurve(s.values, s.sums);
    ASSERT_TRUE(fit.rational);
    EXPECT_GE(fit.rSquared, 0.999f);
    EXPECT_LE(fit.numeratorDegree + fit.denominatorDegree, 6);
    expectFollows(fit, s);
}

// Cold winters and hot summers with little between: the running sums climb,
// level off and climb again, so the curve bends one way and then the other
// twice over.
TEST(CumulativeFit, TwoSeasonClimateBendsBothWays) {
    const Series s = seriesOf(-10, 40, [](double x) { return 0.5 * normalCdf(x, 2, 3) + 0.5 * normalCdf(x, 27, 3); });
    const FittedCurve fit = fitCumulativeCurve(s.values, s.sums);
    ASSERT_TRUE(fit.rational) << "no rational curve qualified";
    EXPECT_GE(fit.rSquared, 0.999f);
    EXPECT_GE(fit.numeratorDegree, 3);
    expectFollows(fit, s);
    // The plateau between the seasons stays level.
    EXPECT_NEAR(evaluateFitted(fit, 14.5f), 50.0f, 1.0f);
}

// One measured year at tenths of a degree (classes -10 to 32, as a PRB file
// holds them): the best low-degree curves dip a little and must be pulled
// back to rising, within the few refining steps there are.
TEST(CumulativeFit, MeasuredYearIsPulledBackToRising) {
    const float shares[] = {0.0114f, 0.0342f, 0.0342f, 0.0571f, 0.1370f, 0.0457f, 0.2169f, 0.3196f, 0.4795f,
                            0.7534f, 1.0388f, 0.8562f, 1.2329f, 1.4726f, 1.6553f, 1.4498f, 1.9178f, 1.4612f,
                            2.2032f, 1.9292f, 2.6712f, 2.1233f, 2.8653f, 2.2717f, 3.7557f, 3.4018f, 4.2009f,
                            4.2922f, 5.8447f, 5.9932f, 8.0479f, 6.6667f, 6.8950f, 4.8516f, 4.9201f, 3.4361f,
                            3.3562f, 2.5342f, 2.2603f, 1.4041f, 0.7534f, 0.1256f, 0.0228f};
    Series s;
    float sum = 0;
    for (std::size_t i = 0; i < std::size(shares); ++i) {
        s.values.push_back(-10.0f + static_cast<float>(i));
        s.sums.push_back(sum += shares[i]);
    }
    const FittedCurve fit = fitCumulativeCurve(s.values, s.sums);
    ASSERT_TRUE(fit.rational) << "no rational curve qualified";
    EXPECT_GE(fit.rSquared, 0.999f);
    expectFollows(fit, s);
}

TEST(CumulativeFit, CutsAtTheFirstHundredAndTheLastZero) {
    // Classes 0..3 hold nothing, 29 on reaches 100.
    Series s = seriesOf(0, 35, [](double x) { return x < 3.5 ? 0.0 : x > 29.5 ? 1.0 : (x - 3.5) / 26; });
    const FittedCurve fit = fitCumulativeCurve(s.values, s.sums);
    EXPECT_TRUE(fit.zeroCut);
    EXPECT_TRUE(fit.hundredCut);
    EXPECT_EQ(fit.xs.front(), 3.0f);
    EXPECT_EQ(fit.xs.back(), 29.0f);
    EXPECT_EQ(evaluateFitted(fit, 3.0f), 0.0f);
    EXPECT_EQ(evaluateFitted(fit, -20.0f), 0.0f);
    EXPECT_EQ(evaluateFitted(fit, 29.0f), 100.0f);
    EXPECT_EQ(evaluateFitted(fit, 80.0f), 100.0f);
    EXPECT_GT(evaluateFitted(fit, 3.5f), 0.0f);
    expectFollows(fit, s);
}

TEST(CumulativeFit, TooFewClassesFollowStraightLines) {
    const std::vector<float> values{5, 6, 7}, sums{1, 3, 6};
    const FittedCurve fit = fitCumulativeCurve(values, sums);
    EXPECT_FALSE(fit.rational);
    const struct { float x, y; } cases[] = {{4.9f, 0}, {5, 1}, {5.5f, 2}, {6, 3}, {6.25f, 3.75f}, {7, 6}, {15, 6}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(evaluateFitted(fit, c.x), c.y) << c.x;
    // A station without a tabulated curve has no R-squared line then.
    EXPECT_FALSE(CumulativeCurve::forChart("r759a28.PRB", values, sums).rSquared());
}

TEST(CumulativeFit, TabulatedStationsKeepTheirCurves) {
    const std::vector<float> values{5, 6, 7}, sums{1, 3, 6};
    for (const char* name : {"r692a28.PRB", "r692a43.PRB", "r766a28.PRB", "R777A43.PRB"}) {
        const CumulativeCurve curve = CumulativeCurve::forChart(name, values, sums);
        ASSERT_TRUE(curve.rSquared()) << name;
        EXPECT_EQ(*curve.rSquared(), findCurveFit(name)->rSquared);
        for (float x = -10; x <= 100; x += 0.25f) {
            float y = -1;
            fittedCumulative(x, y, name);
            EXPECT_EQ(curve.at(x), y) << name << " " << x;
        }
    }
}

}  // namespace
}  // namespace tembrix
