#include "models/curve_fit.h"

#include <cctype>
#include <string>

namespace tembrix {

namespace {

using V = CurveVariable;
using L = LowCut;

// Coefficients as fitted to each station's 1981-1991 hourly data; each value
// is the shortest decimal that gives the stored single.
constexpr std::array<CurveFit, 20> kCurveFits{{
    {"R692",
     V::Temperature,
     {-1.2098e-06f, -7.6815e-06f, 1.90251e-05f, 0.002423282f, 0.0f, 0.0f},
     {-0.00030856f, -0.00341975f, 0.000132531f, -9.5812e-07f, 0.0f},
     L::AtOrBelow,
     3.0f,
     true,
     37.0f,
     0.9983f},
    {"R692",
     V::Humidity,
     {-1.5694365e-09f, -5.509111e-08f, -1.8412995e-06f, -4.9118815e-05f, 1.3582004e-06f, 0.0f},
     {-1.1844084e-07f, -3.7485258e-06f, -3.5523528e-06f, 3.4448703e-08f, 0.0f},
     L::None,
     0.0f,
     true,
     99.0f,
     0.9993f},
    {"R699",
     V::Temperature,
     {1.3906056f, -0.533841f, 0.040795702f, 0.0f, 0.0f, 0.0f},
     {-0.06464171f, 0.001298508f, 0.0f, 0.0f, 0.0f},
     L::AtOrBelow,
     7.0f,
     true,
     35.0f,
     0.9995f},
    {"R699",
     V::Humidity,
     {-1.2537503e-09f, -4.8807863e-08f, -1.7608966e-06f, -4.9820053e-05f, 1.073238e-06f, 0.0f},
     {-1.148483e-07f, -3.5006162e-06f, -4.6394202e-06f, 4.25344e-08f, 0.0f},
     L::None,
     0.0f,
     true,
     99.0f,
     0.9996f},
    {"R708",
     V::Temperature,
     {1.0978405f, -0.5307007f, 0.053066015f, 0.0f, 0.0f, 0.0f},
     {-0.06221364f, 0.001347294f, 0.0f, 0.0f, 0.0f},
     L::AtOrBelow,
     7.0f,
     true,
     35.0f,
     0.9992f},
    {"R708",
     V::Humidity,
     {-8.9865365e-10f, -3.57877e-08f, -1.298506e-06f, -3.616608e-05f, 7.376303e-07f, 0.0f},
     {-6.070411e-08f, -1.8701173e-06f, -3.6727115e-06f, 3.0696814e-08f, 0.0f},
     L::AtOrBelow,
     45.0f,
     true,
     99.0f,
     0.9994f},
    {"R741",
     V::Temperature,
     {-0.8365147f, -0.030873226f, 0.02026806f, 0.0f, 0.0f, 0.0f},
     {-0.059214853f, 0.0010616778f, 0.0f, 0.0f, 0.0f},
     L::AtOrBelow,
     7.0f,
     true,
     35.0f,
     0.9988f},
    {"R741",
     V::Humidity,
     {-1.7662068e-09f, -6.474338e-08f, -2.216876e-06f, -5.9713082e-05f, 1.3354138e-06f, 0.0f},
     {-1.6301836e-07f, -4.9008063e-06f, -4.1227513e-06f, 3.926167e-08f, 0.0f},
     L::AtOrBelow,
     45.0f,
     true,
     99.0f,
     0.9996f},
    {"R744",
     V::Temperature,
     {0.8672914f, -0.29579943f, 0.022799674f, 0.0f, 0.0f, 0.0f},
     {-0.061515473f, 0.0010897788f, 0.0f, 0.0f, 0.0f},
     L::AtOrBelow,
     7.0f,
     true,
     35.0f,
     0.999f},
    {"R744",
     V::Humidity,
     {-1.7335962e-09f, -6.581728e-08f, -2.3293685e-06f, -6.511618e-05f, 1.3916003e-06f, 0.0f},
     {-1.9221316e-07f, -5.7352618e-06f, -4.9547175e-06f, 4.7622812e-08f, 0.0f},
     L::AtOrBelow,
     30.0f,
     true,
     99.0f,
     0.9995f},
    {"R748",
     V::Temperature,
     {1.9058351e-08f, 2.2950363e-07f, 2.7672415e-06f, 3.1488304e-05f, 0.0002760212f, 0.0f},
     {-5.521749e-07f, 1.9493064e-06f, 9.392345e-05f, -6.5036734e-06f, 1.6923339e-07f},
     L::AtOrBelow,
     7.0f,
     true,
     35.0f,
     0.9985f},
    {"R748",
     V::Humidity,
     {-6.2334005e-10f, -2.4484137e-08f, -8.9181873e-07f, -2.5370182e-05f, 6.5682605e-07f, 0.0f},
     {-3.2599477e-08f, -1.0757021e-06f, -3.3740287e-06f, 2.7771154e-08f, 0.0f},
     L::AtOrBelow,
     30.0f,
     true,
     99.0f,
     0.9986f},
    {"R749",
     V::Temperature,
     {0.10679501f, -0.21531373f, 0.03472482f, 0.0f, 0.0f, 0.0f},
     {-0.05927877f, 0.001162305f, 0.0f, 0.0f, 0.0f},
     L::AtOrBelow,
     5.0f,
     true,
     35.0f,
     0.9992f},
    {"R749",
     V::Humidity,
     {-1.2485122e-09f, -4.4197684e-08f, -1.4909621e-06f, -4.019006e-05f, 1.2317796e-06f, 0.0f},
     {-8.469341e-08f, -2.7868468e-06f, -3.8003113e-06f, 3.6504233e-08f, 0.0f},
     L::AtOrBelow,
     30.0f,
     true,
     99.0f,
     0.9993f},
    {"R753",
     V::Temperature,
     {1.2286664f, 1.2359093f, -0.04959545f, 0.0017257585f, 0.0f, 0.0f},
     {-0.13376132f, 0.0067085894f, -0.00010093881f, 0.0f, 0.0f},
     L::None,
     0.0f,
     true,
     22.0f,
     0.9999f},
    {"R753",
     V::Humidity,
     {-0.0006783194f, -0.011209754f, 0.0008248741f, 0.0f, 0.0f, 0.0f},
     {-0.0210264f, 0.00018493082f, -6.767265e-07f, 0.0f, 0.0f},
     L::AtOrBelow,
     20.0f,
     false,
     0.0f,
     0.9996f},
    {"R766",
     V::Temperature,
     {-0.02339189f, -0.16185117f, 0.014677664f, 0.0f, 0.0f, 0.0f},
     {-0.08326593f, 0.0023631244f, -2.000976e-05f, 0.0f, 0.0f},
     L::Below,
     10.0f,
     true,
     35.0f,
     0.9997f},
    {"R766",
     V::Humidity,
     {1.5761666e-11f, 5.079972e-10f, 1.4621614e-08f, 3.001879e-07f, -3.399076e-07f, 8.341211e-09f},
     {-8.345332e-09f, -3.9073188e-07f, -1.2123513e-05f, 1.9354086e-07f, -7.7313045e-10f},
     L::AtOrBelow,
     25.0f,
     false,
     0.0f,
     0.9999f},
    {"R777",
     V::Temperature,
     {-2.2185311f, 0.15447149f, 0.022664782f, 0.0f, 0.0f, 0.0f},
     {-0.058344483f, 0.0011030876f, 0.0f, 0.0f, 0.0f},
     L::Below,
     5.0f,
     true,
     35.0f,
     0.9973f},
    {"R777",
     V::Humidity,
     {-1.2675831e-09f, -4.8425306e-08f, -1.7215741e-06f, -4.8143e-05f, 1.0934655e-06f, 0.0f},
     {-1.0977111e-07f, -3.393348e-06f, -4.5779307e-06f, 4.2299124e-08f, 0.0f},
     L::AtOrBelow,
     30.0f,
     false,
     0.0f,
     0.9997f},
}};

bool lowCutApplies(const CurveFit& fit, float x) {
    switch (fit.lowCut) {
    case LowCut::AtOrBelow: return x <= fit.lowThreshold;
    case LowCut::Below: return x < fit.lowThreshold;
    case LowCut::None: break;
    }
    return false;
}

}  // namespace

std::span<const CurveFit> curveFits() { return kCurveFits; }

const CurveFit* findCurveFit(std::string_view fileName) {
    std::string code(fileName.substr(0, 4));
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CurveVariable variable =
        fileName.size() >= 7 && fileName.substr(5, 2) == "28" ? CurveVariable::Temperature : CurveVariable::Humidity;
    for (const CurveFit& fit : kCurveFits)
        if (fit.stationCode == code && fit.variable == variable) return &fit;
    return nullptr;
}

float evaluateCurve(const CurveFit& fit, float x) {
    // The powers are singles; the sums are formed in double, each then rounded
    // to single, as the curves were fitted.
    float x2 = x * x;
    float x3 = x2 * x;
    float x4 = x2 * x2;
    double num = double(fit.a[1]) * x + fit.a[0];
    num += double(fit.a[2]) * x2;
    num += double(fit.a[3]) * x3;
    num += double(fit.a[4]) * x4;
    num += double(fit.a[5]) * x4 * x;
    double den = double(fit.b[0]) * x + 1.0;
    den += double(fit.b[1]) * x2;
    den += double(fit.b[2]) * x3;
    den += double(fit.b[3]) * x4;
    den += double(fit.b[4]) * x4 * x;
    float y = static_cast<float>(num) / static_cast<float>(den);
    if (y < 0.0f) y = 0.0f;
    if (y > 100.0f) y = 100.0f;
    if (lowCutApplies(fit, x)) y = 0.0f;
    if (fit.hasHighCut && x >= fit.highThreshold) y = 100.0f;
    return y;
}

void fittedCumulative(float x, float& y, std::string_view fileName) {
    if (const CurveFit* fit = findCurveFit(fileName)) y = evaluateCurve(*fit, x);
}

}  // namespace tembrix
