#include "models/wet_bulb_interval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "models/psychrometrics.h"

namespace tembrix {

namespace {

// The saturation pressure of one phase on a grid of 1/8 degC with its slope
// at each node: a cubic Hermite between the nodes stays within 1e-9 of the
// formula and costs no log or exp.
class PressureTable {
public:
    PressureTable(LogPressure (*form)(double), double first, double last) : first_(first) {
        for (double x = first; x <= last + kStep / 2; x += kStep) {
            const LogPressure lp = form(x);
            const double value = std::exp(lp.value);
            nodes_.push_back({value, value * lp.slope * kStep});
        }
    }

    // The pressure and its slope by temperature, for x inside the grid.
    std::pair<double, double> at(double x) const {
        const double u = (x - first_) * (1 / kStep);
        const auto i = static_cast<std::size_t>(u);
        const double s = u - static_cast<double>(i);
        const Node& a = nodes_[i];
        const Node& b = nodes_[i + 1];
        const double d = b.value - a.value;
        const double c2 = 3 * d - 2 * a.step - b.step;
        const double c3 = a.step + b.step - 2 * d;
        return {a.value + s * (a.step + s * (c2 + s * c3)), (a.step + s * (2 * c2 + 3 * s * c3)) * (1 / kStep)};
    }

private:
    static constexpr double kStep = 0.125;
    struct Node {
        double value, step;  // the pressure, and its slope times the grid step
    };
    double first_;
    std::vector<Node> nodes_;
};

// One smooth piece of the psychrometer equation: the wet bulb on ice (below
// 0 degC) or on water, with the saturation pressure over ice (up to the
// triple point) or over water. The piece holds wet bulbs from low to high.
struct EquationPiece {
    const PressureTable* table;
    bool onIce;
    double low, high;
};

// The psychrometer equation's humidity ratio less the air's, w, multiplied
// by the two positive denominators, so that it costs no division: its sign
// is that of the comparison the bisection makes.
struct Residual {
    double value, slope, scale;  // scale: what one unit of humidity ratio counts
};

// At a wet bulb whose saturation pressure is pv, rising by dpv a degree.
Residual residual(bool onIce, double dryBulb, double wetBulb, double pv, double dpv, double pressure, double w) {
    const double a = onIce ? 2830.0 - 0.24 * wetBulb : 2501.0 - 2.326 * wetBulb;
    const double da = onIce ? -0.24 : -2.326;
    const double dd = onIce ? -2.1 : -4.186;
    const double d = (onIce ? 2830.0 : 2501.0) + 1.86 * dryBulb + dd * wetBulb;
    const double e = 1.006 * (dryBulb - wetBulb) + w * d;
    const double de = -1.006 + w * dd;
    const double dry = pressure - pv;
    return {a * kWaterToAirMass * pv - e * dry, kWaterToAirMass * (da * pv + a * dpv) - de * dry + e * dpv, d * dry};
}

Residual residual(const EquationPiece& piece, double dryBulb, double wetBulb, double pressure, double w) {
    const auto [pv, dpv] = piece.table->at(wetBulb);
    return residual(piece.onIce, dryBulb, wetBulb, pv, dpv, pressure, w);
}

// A first wet bulb for Newton's steps: the bisection's result at two
// pressures on a coarse grid, taken bilinearly and along the pressure.
class GuessTable {
public:
    GuessTable() {
        for (std::size_t k = 0; k < kPressures.size(); ++k)
            for (std::size_t i = 0; i < kTemperatures; ++i)
                for (std::size_t j = 0; j < kHumidities; ++j)
                    planes_[k][i][j] =
                        static_cast<float>(wetBulbTemperature(kLowest + kTemperatureStep * static_cast<double>(i),
                                                              kHumidityStep * static_cast<double>(j), kPressures[k]));
    }

    // By multiplications only: a guess need not be rounded as divisions round.
    double at(double dryBulb, double rh, double pressure) const {
        const double u = std::clamp((dryBulb - kLowest) * (1 / kTemperatureStep), 0.0, kTemperatures - 1.001);
        const double v = std::clamp(rh * (1 / kHumidityStep), 0.0, kHumidities - 1.001);
        const auto i = static_cast<std::size_t>(u);
        const auto j = static_cast<std::size_t>(v);
        const double s = u - static_cast<double>(i), t = v - static_cast<double>(j);
        const auto plane = [&](std::size_t k) {
            const auto& g = planes_[k];
            return (1 - s) * ((1 - t) * g[i][j] + t * g[i][j + 1]) + s * ((1 - t) * g[i + 1][j] + t * g[i + 1][j + 1]);
        };
        const double f = (pressure - kPressures[0]) * (1 / (kPressures[1] - kPressures[0]));
        return plane(0) + f * (plane(1) - plane(0));
    }

private:
    static constexpr double kLowest = -100.0, kTemperatureStep = 2.0, kHumidityStep = 10.0;
    static constexpr std::size_t kTemperatures = 86, kHumidities = 11;
    static constexpr std::array<double, 2> kPressures{101325.0, 61325.0};
    std::array<std::array<std::array<float, kHumidities>, kTemperatures>, 2> planes_{};
};

// The two phases' tables reach a little past the triple point, where the
// pieces of the equation below meet; made once, at the first use.
struct Tables {
    PressureTable ice{logPressureOverIce, -101.0, 0.25};
    PressureTable water{logPressureOverWater, -0.25, 71.0};
    // The saturation pressures at the joints: over ice at 0 degC and on either side of the triple point.
    double iceAtZero = ice.at(0.0).first;
    double iceAtTriple = ice.at(kTriplePoint).first;
    double waterAtTriple = water.at(kTriplePoint).first;
    double highestAtJoints = std::max({iceAtZero, iceAtTriple, waterAtTriple});
    GuessTable guesses;
};

const Tables& tables() {
    static const Tables made;
    return made;
}

// Room for the tables' error and the rounding of the bisection's own tests.
constexpr double kSlack = 1e-6;                                     // degC
constexpr double kRatioSlack = 1e-9;                                // humidity ratio
constexpr double kBisectionReach = kWetBulbTolerance / 2 + kSlack;  // its midpoint to the sign change

// Where the residual changes sign. Near 0 degC the pieces meet; where the
// residual drops through zero at a joint, both sides hold a root and the
// bisection's path picks one (ambiguous). Else the sign changes once: at a
// joint it rises through (riseAt) or inside one piece.
struct SignChange {
    bool ambiguous = false;
    std::optional<double> riseAt;
    EquationPiece piece{};
};

// The residual's sign at a joint: +1, -1, or 0 when too close to zero to tell.
int jointSign(bool onIce, double joint, double pv, double dryBulb, double pressure, double w) {
    const Residual r = residual(onIce, dryBulb, joint, pv, 0.0, pressure, w);
    const double slack = kRatioSlack * r.scale;
    return r.value > slack ? 1 : r.value < -slack ? -1 : 0;
}

SignChange findSignChange(const Tables& t, double dryBulb, double pressure, double w) {
    const EquationPiece ice{&t.ice, true, -100.0, 0.0};
    const EquationPiece iceWater{&t.ice, false, 0.0, kTriplePoint};
    const EquationPiece water{&t.water, false, kTriplePoint, 70.0};
    SignChange change;
    if (dryBulb <= 0.0) {
        change.piece = {ice.table, true, ice.low, dryBulb};
        return change;
    }
    // Above the dry bulb of 0.023 degC the equation at a joint gives no more than
    // the saturated humidity ratio there: air moister than that has its root on water.
    const double pv = t.highestAtJoints;
    if (dryBulb > 0.023 && w * (pressure - pv) > 1.0001 * kWaterToAirMass * pv) {
        change.piece = {water.table, false, kTriplePoint, dryBulb};
        return change;
    }
    const int belowZero = jointSign(true, 0.0, t.iceAtZero, dryBulb, pressure, w);
    const int atZero = jointSign(false, 0.0, t.iceAtZero, dryBulb, pressure, w);
    if (belowZero >= 0 && atZero <= 0) {
        change.ambiguous = true;
    } else if (belowZero > 0) {
        change.piece = ice;
    } else if (atZero > 0) {
        change.riseAt = 0.0;
    } else if (dryBulb <= kTriplePoint) {
        change.piece = {iceWater.table, false, 0.0, dryBulb};
    } else {
        const int belowTriple = jointSign(false, kTriplePoint, t.iceAtTriple, dryBulb, pressure, w);
        const int aboveTriple = jointSign(false, kTriplePoint, t.waterAtTriple, dryBulb, pressure, w);
        if (belowTriple >= 0 && aboveTriple <= 0)
            change.ambiguous = true;
        else if (belowTriple > 0)
            change.piece = iceWater;
        else if (aboveTriple > 0)
            change.riseAt = kTriplePoint;
        else
            change.piece = {water.table, false, kTriplePoint, dryBulb};
    }
    return change;
}

// Newton's steps on one piece from a guess, kept inside a bracket whose
// ends have the residual's signs; after each step, the interval that must
// hold the root is offered to decided.
std::optional<std::pair<double, double>> solvePiece(const EquationPiece& piece, double dryBulb, double pressure,
                                                    double w, double guess, WetBulbDecided decided) {
    double low = piece.low, high = piece.high;
    double x = guess > low && guess < high ? guess : high;
    for (int step = 0; step < 60; ++step) {
        const Residual r = residual(piece, dryBulb, x, pressure, w);
        if (r.value > 0)
            high = x;
        else
            low = x;
        if (!(r.slope > 0)) return std::nullopt;
        const double newton = r.value / r.slope;
        const double distance = std::abs(newton);
        // Near the root the slope barely changes over the distance, so the
        // root lies within a little more than one Newton step.
        if (distance <= 0.01) {
            const double reach = 1.05 * distance + kSlack;
            const double from = std::max(x - reach, low - kSlack) - kBisectionReach;
            const double to = std::min(x + reach, high + kSlack) + kBisectionReach;
            if (decided(dryBulb, from, to)) return std::pair{from, to};
            if (distance < 1e-9) return std::nullopt;  // within the bisection's reach of an edge
        }
        const double next = x - newton;
        x = next > low && next < high ? next : 0.5 * (low + high);
    }
    return std::nullopt;
}

// The psychrometer equation's humidity ratio at the wet bulb x on one
// phase, with the tabled saturation pressure: humidityRatioFromWetBulb.
double psychrometerRatio(const Tables& t, bool onIce, double dryBulb, double x, double pressure) {
    const double ws = humidityRatio((onIce ? t.ice : t.water).at(x).first, pressure);
    if (onIce) return ((2830.0 - 0.24 * x) * ws - 1.006 * (dryBulb - x)) / (2830.0 + 1.86 * dryBulb - 2.1 * x);
    return ((2501.0 - 2.326 * x) * ws - 1.006 * (dryBulb - x)) / (2501.0 + 1.86 * dryBulb - 4.186 * x);
}

// Narrow enough for a corner of a box: a tenth of a millidegree beyond the bisection's reach.
bool narrowCorner(double, double low, double high) { return high - low <= 2 * kBisectionReach + 1e-4; }

// The interval of one corner of a box whose roots all lie on one phase.
std::optional<std::pair<double, double>> cornerInterval(const Tables& t, bool onIce, double dryBulb, double w,
                                                        double pressure) {
    const PressureTable& table = onIce ? t.ice : t.water;
    const double saturated = table.at(dryBulb).first;
    // Saturated air: the root is the dry bulb (to the tables' error).
    if (w >= humidityRatio(saturated, pressure))
        return std::pair{dryBulb - kBisectionReach - kSlack, dryBulb + kBisectionReach + kSlack};
    const EquationPiece piece =
        onIce ? EquationPiece{&t.ice, true, -100.0, dryBulb} : EquationPiece{&t.water, false, kTriplePoint, dryBulb};
    const double vapour = w * pressure / (kWaterToAirMass + w);
    const double guess = t.guesses.at(dryBulb, 100.0 * vapour / saturated, pressure);
    return solvePiece(piece, dryBulb, pressure, w, guess, narrowCorner);
}

}  // namespace

double tabledSaturationPressure(double temperature) {
    if (!(temperature >= -100.0 && temperature <= 70.5)) return saturationVapourPressure(temperature);
    const Tables& t = tables();
    return (temperature <= kTriplePoint ? t.ice : t.water).at(temperature).first;
}

// Why the corners bound the box: g(x; t), the equation's ratio at the wet
// bulb x, is (a(x) ws(x) - 1.006 (t - x)) / d(x, t) with d > 0 rising with
// t. Where g > 0 its numerator is positive, so g rises with x (a ws rises
// far faster than a falls) and falls with t. A root of air (t, w) is where
// g(.; t) = w. On ice (t < 0) that is one root; on water, air whose ratio
// lies above g at every joint near 0 degC has it only on water, and if the
// corner (tLow, wLow) does, every air of the box does, since its g at a
// joint is no higher and its w no lower. Then g(x; t) < w below the low
// corner's root and g(x; t) >= w above the high corner's one.
std::optional<WetBulbBox> WetBulbBox::of(double tLow, double wLow, double tHigh, double wHigh, double pressure) {
    if (!(tLow <= tHigh && wLow <= wHigh && wLow >= 0.0 && tLow >= -90.0 && tHigh <= 70.0 && pressure >= 10000.0 &&
          pressure <= 200000.0))
        return std::nullopt;
    const bool onIce = tHigh <= -0.01;
    if (!onIce && tLow < 0.1) return std::nullopt;
    const Tables& t = tables();
    if (2 * (onIce ? t.ice : t.water).at(tHigh).first > pressure) return std::nullopt;
    if (!onIce) {
        const SignChange change = findSignChange(t, tLow, pressure, wLow);
        if (change.ambiguous || change.riseAt || change.piece.table != &t.water) return std::nullopt;
    }
    const auto low = cornerInterval(t, onIce, tLow, wLow, pressure);
    const auto high = cornerInterval(t, onIce, tHigh, wHigh, pressure);
    // Wet bulbs on water stay clear of the triple point, where its pressure joins the ice's.
    if (!low || !high || (!onIce && low->first < kTriplePoint + 0.01)) return std::nullopt;
    return WetBulbBox(onIce, low->first, high->second, pressure);
}

std::pair<double, double> WetBulbBox::ratiosAround(double dryBulb, double wetBulb) const {
    // A root below wetBulb - margin puts the bisection's result below wetBulb, with room for the tables' error.
    constexpr double kMargin = kBisectionReach + kSlack;
    const Tables& t = tables();
    return {psychrometerRatio(t, onIce_, dryBulb, wetBulb - kMargin, pressure_),
            psychrometerRatio(t, onIce_, dryBulb, wetBulb + kMargin, pressure_)};
}

std::optional<std::pair<double, double>> wetBulbInterval(double dryBulb, double relativeHumidity, double pressure,
                                                         WetBulbDecided decided) {
    if (!(dryBulb >= -90.0 && dryBulb <= 70.0 && pressure >= 10000.0 && pressure <= 200000.0) ||
        std::isnan(relativeHumidity))
        return std::nullopt;
    const double rh = std::clamp(relativeHumidity, 0.0, 100.0) / 100.0;
    const Tables& t = tables();
    const double saturated = (dryBulb <= kTriplePoint ? t.ice : t.water).at(dryBulb).first;
    if (2 * saturated > pressure) return std::nullopt;  // near boiling: the equation's shape changes
    const auto reach = [&](double wetBulb) -> std::optional<std::pair<double, double>> {
        const double from = wetBulb - kBisectionReach, to = wetBulb + kBisectionReach;
        if (decided(dryBulb, from, to)) return std::pair{from, to};
        return std::nullopt;
    };
    // Saturated air: the wet bulb is the dry bulb.
    if (rh >= 1.0) return reach(dryBulb);
    const double w = humidityRatio(rh * saturated, pressure);
    const SignChange change = findSignChange(t, dryBulb, pressure, w);
    if (change.ambiguous) return std::nullopt;
    if (change.riseAt) return reach(*change.riseAt);
    return solvePiece(change.piece, dryBulb, pressure, w, t.guesses.at(dryBulb, 100.0 * rh, pressure), decided);
}

}  // namespace tembrix
