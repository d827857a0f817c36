#pragma once
#include <optional>
#include <utility>

namespace tembrix {

// Whether all wet bulbs from low to high fall in one class of the caller's
// (for the given dry bulb).
using WetBulbDecided = bool (*)(double dryBulb, double low, double high);

// An interval that holds wetBulbTemperature's result for these inputs, found
// by a few Newton steps on tabled saturation pressures (no log or exp) and
// narrowed only until decided(dryBulb, low, high). Nothing when only the
// bisection can tell: its result within its tolerance of a class edge, the
// ice and the water forms both with a root near 0 degC, or inputs outside
// the weather that is met (-90 to 70 degC, air far from boiling).
std::optional<std::pair<double, double>> wetBulbInterval(double dryBulb, double relativeHumidity, double pressure,
                                                         WetBulbDecided decided);

// The saturation pressure of saturationVapourPressure (over ice up to the
// triple point, over water above it) from the solver's tables, within 1e-9
// of it and without its log and exp; from -100 to 70 degC.
double tabledSaturationPressure(double temperature);

// The wet bulbs wetBulbTemperature gives for air at one pressure whose dry
// bulbs lie in [tLow, tHigh] and humidity ratios in [wLow, wHigh] (each ratio
// as it computes it from its dry bulb and humidity, or with the tabled
// saturation pressure: the bounds leave room for the tables' error), when all of them lie on
// one smooth piece of the psychrometer equation: wholly on ice (dry bulbs
// below 0 degC) or wholly on water (roots clear of the triple point). There
// every root is the only one of its air and rises with the dry bulb and with
// the ratio, so the two far corners bound them all, and on which side of a
// given wet bulb a root lies is told by comparing ratios.
class WetBulbBox {
public:
    // Nothing when the box reaches 0 degC, or beyond the weather met.
    static std::optional<WetBulbBox> of(double tLow, double wLow, double tHigh, double wHigh, double pressure);

    // Every result of wetBulbTemperature for air in the box lies in [low, high].
    double low() const { return low_; }
    double high() const { return high_; }

    // For air of this dry bulb in the box: below the first ratio its result
    // lies below wetBulb, above the second above it (wetBulb in [low, high]).
    std::pair<double, double> ratiosAround(double dryBulb, double wetBulb) const;

private:
    WetBulbBox(bool onIce, double low, double high, double pressure)
        : onIce_(onIce), low_(low), high_(high), pressure_(pressure) {}
    bool onIce_;
    double low_, high_, pressure_;
};

}  // namespace tembrix
