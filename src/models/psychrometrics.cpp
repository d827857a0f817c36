#include "models/psychrometrics.h"

#include <algorithm>
#include <cmath>

namespace tembrix {

namespace {

constexpr double kKelvin = 273.15;
constexpr double kLowestTemperature = -100.0;

}  // namespace

LogPressure logPressureOverIce(double temperature) {
    double t = temperature + kKelvin;
    return {-5.6745359e+03 / t + 6.3925247 - 9.677843e-03 * t + 6.2215701e-07 * t * t + 2.0747825e-09 * t * t * t -
                9.484024e-13 * t * t * t * t + 4.1635019 * std::log(t),
            5.6745359e+03 / (t * t) - 9.677843e-03 + 2 * 6.2215701e-07 * t + 3 * 2.0747825e-09 * t * t -
                4 * 9.484024e-13 * t * t * t + 4.1635019 / t};
}

LogPressure logPressureOverWater(double temperature) {
    double t = temperature + kKelvin;
    return {
        -5.8002206e+03 / t + 1.3914993 - 4.8640239e-02 * t + 4.1764768e-05 * t * t - 1.4452093e-08 * t * t * t +
            6.5459673 * std::log(t),
        5.8002206e+03 / (t * t) - 4.8640239e-02 + 2 * 4.1764768e-05 * t - 3 * 1.4452093e-08 * t * t + 6.5459673 / t};
}

namespace {

LogPressure logSaturationPressure(double temperature) {
    return temperature <= kTriplePoint ? logPressureOverIce(temperature) : logPressureOverWater(temperature);
}

}  // namespace

double saturationVapourPressure(double temperature) { return std::exp(logSaturationPressure(temperature).value); }

double dewPointTemperature(double dryBulb, double vapourPressure) {
    if (vapourPressure <= 0.0) return kLowestTemperature;
    // Newton steps on ln(pws) from the dry bulb; a handful reach 1e-6 degC.
    double target = std::log(vapourPressure);
    double t = dryBulb;
    for (int i = 0; i < 50; ++i) {
        LogPressure lp = logSaturationPressure(t);
        double step = (lp.value - target) / lp.slope;
        t = std::clamp(t - step, kLowestTemperature, dryBulb);
        if (std::abs(step) < 1e-6) break;
    }
    return t;
}

double humidityRatioFromWetBulb(double dryBulb, double wetBulb, double pressure) {
    double ws = humidityRatio(saturationVapourPressure(wetBulb), pressure);
    // Above freezing the wet bulb carries liquid water, below it ice.
    if (wetBulb >= 0.0)
        return ((2501.0 - 2.326 * wetBulb) * ws - 1.006 * (dryBulb - wetBulb)) /
               (2501.0 + 1.86 * dryBulb - 4.186 * wetBulb);
    return ((2830.0 - 0.24 * wetBulb) * ws - 1.006 * (dryBulb - wetBulb)) / (2830.0 + 1.86 * dryBulb - 2.1 * wetBulb);
}

double wetBulbTemperature(double dryBulb, double relativeHumidity, double pressure) {
    double rh = std::clamp(relativeHumidity, 0.0, 100.0) / 100.0;
    double w = humidityRatio(rh * saturationVapourPressure(dryBulb), pressure);
    // The wet bulb lies between the dew point and the dry bulb. Near 0 degC
    // the ice and the water forms can both have a root; bisecting this bracket
    // decides between them as the handbook's procedure does.
    double low = dewPointTemperature(dryBulb, rh * saturationVapourPressure(dryBulb));
    double high = dryBulb;
    while (high - low > kWetBulbTolerance) {
        double mid = 0.5 * (low + high);
        if (humidityRatioFromWetBulb(dryBulb, mid, pressure) > w)
            high = mid;
        else
            low = mid;
    }
    return 0.5 * (low + high);
}

double humidityRatioAt(double dryBulb, double relativeHumidity, double pressure) {
    return humidityRatio(relativeHumidity / 100.0 * saturationVapourPressure(dryBulb), pressure);
}

double moistAirEnthalpy(double dryBulb, double humidityRatio) {
    return 1.006 * dryBulb + humidityRatio * (2501.0 + 1.86 * dryBulb);
}

double standardPressure(double elevation) { return 101325.0 * std::pow(1.0 - 2.25577e-05 * elevation, 5.2559); }

}  // namespace tembrix
