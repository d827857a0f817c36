#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "models/curve_fit.h"

namespace tembrix {

// A cumulative curve fitted to a chart's points (class value, running sum
// in per cent) for a station without a tabulated curve: a rational function
// of degree n <= 5 over degree m <= 5 with denominator constant 1, least
// squares (the linearised problem, then refined), in the lowest degrees that
// reach R^2 >= 0.999, have no pole and do not decrease over the data's range
// and stay within one percentage point of every running sum. When none
// does, the curve is the straight lines between the running sums.
//
// Cut-offs: 0 at and below the last class whose running sum is 0 (below the
// first class when none is), 100 at and above the first class whose running
// sum is 100; past the last class the curve keeps its value there.
struct FittedCurve {
    bool rational = false;  // false: straight lines between the points
    int numeratorDegree = 0;
    int denominatorDegree = 0;
    // In t = (x - centre) / halfWidth, which keeps the powers within [-1, 1].
    std::array<double, 6> numerator{};
    std::array<double, 6> denominator{};  // denominator[0] is 1
    double centre = 0;
    double halfWidth = 1;
    float rSquared = 0;

    std::vector<float> xs, ys;  // the points of the data range
    bool zeroCut = false;       // x <= xs.front() gives 0 (else x < xs.front())
    bool hundredCut = false;    // x >= xs.back() gives 100 (else its value there)
};

// Fits the points (values[i], sums[i]); the values ascending.
FittedCurve fitCumulativeCurve(std::span<const float> values, std::span<const float> sums);

// The fitted cumulative probability at x, in per cent, 0 to 100.
float evaluateFitted(const FittedCurve& curve, float x);

// The cumulative curve of one chart: the station's tabulated curve when the
// table has one (evaluated exactly as fittedCumulative does), else the fit
// to the chart's points.
class CumulativeCurve {
public:
    static CumulativeCurve forChart(std::string_view fileName, std::span<const float> values,
                                    std::span<const float> sums);
    float at(float x) const;
    // R^2 of the tabulated or fitted rational curve; none for straight lines.
    std::optional<float> rSquared() const;
    const FittedCurve& fitted() const { return fitted_; }

private:
    const CurveFit* tabulated_ = nullptr;
    FittedCurve fitted_;
};

}  // namespace tembrix
