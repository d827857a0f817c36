#pragma once
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/report_cells.h"

namespace tembrix {

// The temperature-humidity index of dairy cattle: 0.8 T + RH/100 (T - 14.4) + 46.4
// (T in degC, RH in per cent).
double temperatureHumidityIndex(double temperature, double humidity);

// The lower limits of the mild, moderate and severe classes; below the
// first there is no heat stress.
struct ThiLimits {
    double mild = 72;
    double moderate = 79;
    double severe = 89;
};

class ThiLimitsError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "72,79,89": three ascending numbers. Throws ThiLimitsError.
ThiLimits parseThiLimits(std::string_view text);

// The shares of the station's hours in each class, per cent.
struct ThiShares {
    double none = 0;
    double mild = 0;
    double moderate = 0;
    double severe = 0;
};

ThiShares thiShares(std::span<const CellShare> cells, const ThiLimits& limits);

// The moist-air quantities that the report charts from the cells.
enum class MoistAirQuantity { DewPoint, HumidityRatio, Enthalpy };

// The value of one cell: dew point in degC, humidity ratio in g/kg,
// enthalpy in kJ/kg, at the pressure given in pascal.
double moistAirValue(MoistAirQuantity quantity, double temperature, double humidity, double pressure);

// The station's share in per cent per whole-unit class of the quantity
// (values rounded to the nearest, halves to even), ascending.
std::vector<std::pair<int, double>> moistAirDistribution(std::span<const CellShare> cells, MoistAirQuantity quantity,
                                                         double pressure);

}  // namespace tembrix
