#include "tools/heat_stress.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "models/psychrometrics.h"

namespace tembrix {

double temperatureHumidityIndex(double temperature, double humidity) {
    return 0.8 * temperature + humidity / 100.0 * (temperature - 14.4) + 46.4;
}

ThiLimits parseThiLimits(std::string_view text) {
    std::array<double, 3> v{};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    const auto refuse = [&] {
        return ThiLimitsError("--thi-limits wants three ascending numbers MILD,MODERATE,SEVERE, not '" +
                              std::string(text) + "'");
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto [next, ec] = std::from_chars(p, end, v[i]);
        const bool last = i + 1 == v.size();
        if (ec != std::errc() || !std::isfinite(v[i]) || (last ? next != end : (next == end || *next != ',')))
            throw refuse();
        p = next + (last ? 0 : 1);
    }
    if (!(v[0] < v[1] && v[1] < v[2])) throw refuse();
    return {v[0], v[1], v[2]};
}

ThiShares thiShares(std::span<const CellShare> cells, const ThiLimits& limits) {
    ThiShares s;
    for (const CellShare& c : cells) {
        const double thi = temperatureHumidityIndex(c.temperature, c.humidity);
        (thi < limits.mild       ? s.none
         : thi < limits.moderate ? s.mild
         : thi < limits.severe   ? s.moderate
                                 : s.severe) += c.share;
    }
    return s;
}

double moistAirValue(MoistAirQuantity quantity, double temperature, double humidity, double pressure) {
    const double rh = std::clamp(humidity, 0.0, 100.0);
    const double w = humidityRatioAt(temperature, rh, pressure);
    switch (quantity) {
    case MoistAirQuantity::DewPoint:
        return dewPointTemperature(temperature, rh / 100.0 * saturationVapourPressure(temperature));
    case MoistAirQuantity::HumidityRatio: return 1000.0 * w;
    case MoistAirQuantity::Enthalpy: return moistAirEnthalpy(temperature, w);
    }
    return 0;
}

std::vector<std::pair<int, double>> moistAirDistribution(std::span<const CellShare> cells, MoistAirQuantity quantity,
                                                         double pressure) {
    std::map<int, double> classes;
    for (const CellShare& c : cells) {
        const double v = moistAirValue(quantity, c.temperature, c.humidity, pressure);
        // A wild cell of a hostile file must not overflow the class number.
        if (std::abs(v) < 1e6) classes[static_cast<int>(std::nearbyint(v))] += c.share;
    }
    return {classes.begin(), classes.end()};
}

}  // namespace tembrix
