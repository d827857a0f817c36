#pragma once
#include <array>
#include <span>
#include <string_view>

namespace tembrix {

enum class CurveVariable { Temperature, Humidity };

// How a low cut compares x with its threshold.
enum class LowCut { None, AtOrBelow, Below };

// The fitted cumulative-probability curve of one station and variable: a
// rational function of degree five over degree five with cut-offs at the ends.
struct CurveFit {
    std::string_view stationCode;  // upper case, e.g. "R692"
    CurveVariable variable;
    std::array<float, 6> a;  // numerator a0..a5
    std::array<float, 5> b;  // denominator b1..b5; its constant term is 1
    LowCut lowCut;
    float lowThreshold;
    bool hasHighCut;
    float highThreshold;
    float rSquared;
};

// Every fitted curve the program carries (ten stations, two variables each).
std::span<const CurveFit> curveFits();

// The curve for a probability file name: the station from its first four
// characters (case ignored), the variable from characters 6-7 ("28" is
// temperature, anything else humidity). Null when none exists.
const CurveFit* findCurveFit(std::string_view fileName);

// The curve's cumulative probability in per cent at x, clamped and cut.
float evaluateCurve(const CurveFit& fit, float x);

// Sets y to the fitted cumulative probability at x for the file's station and
// variable; leaves y exactly as passed when no curve exists.
void fittedCumulative(float x, float& y, std::string_view fileName);

}  // namespace tembrix
