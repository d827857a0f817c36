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

}  // namespace tembrix
