#include "models/wet_bulb_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "models/psychrometrics.h"

namespace tembrix {
namespace {

// Accepts any interval a little narrower than the bisection's tolerance.
bool narrow(double, double low, double high) { return high - low < 2.5 * kWetBulbTolerance; }

// The interval holds the bisection's result over the weather that is met,
// from ice bulbs near 0 degC to dry air at the pressure of high stations;
// where the solver gives none, only the bisection can tell.
TEST(WetBulbInterval, HoldsTheBisectionsResult) {
    int cases = 0, given = 0;
    for (double t = -90.0; t <= 70.0; t += 0.7)
        for (double rh : {0.0, 0.5, 7.0, 33.3, 62.0, 99.95, 100.0})
            for (double p : {30000.0, 61000.0, 101325.0, 120000.0}) {
                // Air near its boiling point (hot, at the pressure of 9 km up) is never met.
                if (2 * saturationVapourPressure(t) > p) continue;
                ++cases;
                const auto interval = wetBulbInterval(t, rh, p, narrow);
                if (!interval) continue;
                ++given;
                const double wb = wetBulbTemperature(t, rh, p);
                EXPECT_LE(interval->first, wb) << t << " degC " << rh << " % " << p << " Pa";
                EXPECT_GE(interval->second, wb) << t << " degC " << rh << " % " << p << " Pa";
            }
    // The few hours whose roots near 0 degC are ambiguous are left to the bisection.
    EXPECT_GT(given, cases * 99 / 100) << given << " of " << cases;
}

// Near 0 degC the bisection chose between an ice and a water root; an
// interval is only given where that choice cannot matter.
TEST(WetBulbInterval, IceAndWaterNearZero) {
    int given = 0;
    for (double t = -2.0; t <= 12.0; t += 0.05)
        for (double rh = 0.0; rh <= 100.0; rh += 1.0) {
            const auto interval = wetBulbInterval(t, rh, 101325.0, narrow);
            if (!interval) continue;
            ++given;
            const double wb = wetBulbTemperature(t, rh, 101325.0);
            ASSERT_LE(interval->first, wb) << t << " degC " << rh << " %";
            ASSERT_GE(interval->second, wb) << t << " degC " << rh << " %";
        }
    EXPECT_GT(given, 0);
}

TEST(WetBulbInterval, NothingOutsideTheWeatherMet) {
    for (auto [t, rh, p] : {std::tuple{75.0, 50.0, 101325.0}, std::tuple{-95.0, 50.0, 101325.0},
                            std::tuple{69.5, 50.0, 30000.0}, std::tuple{20.0, std::nan(""), 101325.0}})
        EXPECT_FALSE(wetBulbInterval(t, rh, p, narrow)) << t << " " << rh << " " << p;
}

// The humidity ratio of air as wetBulbTemperature computes it.
double ratioOf(double t, double rh, double p) { return humidityRatio(rh / 100.0 * saturationVapourPressure(t), p); }

// Boxes of the size a spread hour spans (up to a degree and a few per cent)
// over the weather met: the bisection's result for any air inside lies
// within the box's bounds, and the ratios around a wet bulb tell its side
// whenever the result lies more than the bisection's reach from it.
TEST(WetBulbBox, BoundsAndSidesOfTheAirInside) {
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> temperature(-60.0, 55.0), width(0.0, 1.0), humidity(0.0, 100.0),
        spread(0.0, 8.0), pressure(60000.0, 105000.0), unit(0.0, 1.0), offset(-0.004, 0.004);
    int boxes = 0, decided = 0, near = 0;
    for (int n = 0; n < 3000; ++n) {
        const double tLow = temperature(random), tHigh = tLow + width(random), p = pressure(random);
        const double rhLow = humidity(random), rhHigh = std::min(100.0, rhLow + spread(random));
        const auto box = WetBulbBox::of(tLow, ratioOf(tLow, rhLow, p), tHigh, ratioOf(tHigh, rhHigh, p), p);
        if (!box) continue;
        ++boxes;
        for (int k = 0; k < 10; ++k) {
            const double t = tLow + (tHigh - tLow) * unit(random), rh = rhLow + (rhHigh - rhLow) * unit(random);
            const double wb = wetBulbTemperature(t, rh, p), w = ratioOf(t, rh, p);
            ASSERT_GE(wb, box->low()) << t << " degC " << rh << " % " << p << " Pa";
            ASSERT_LE(wb, box->high()) << t << " degC " << rh << " % " << p << " Pa";
            // A wet bulb near the result, kept within the box's bounds.
            const double x = std::clamp(wb + offset(random), box->low(), box->high());
            const auto [below, above] = box->ratiosAround(t, x);
            if (w < below) {
                EXPECT_LT(wb, x) << t << " degC " << rh << " % " << p << " Pa, " << x;
            } else if (w > above) {
                EXPECT_GT(wb, x) << t << " degC " << rh << " % " << p << " Pa, " << x;
            } else {
                EXPECT_LT(std::abs(wb - x), 1.1 * kWetBulbTolerance) << t << " degC " << rh << " % " << p << " Pa";
            }
            decided += w < below || w > above;
            near += std::abs(wb - x) < kWetBulbTolerance;
        }
    }
    EXPECT_GT(boxes, 2000);
    EXPECT_GT(decided, boxes * 5);
    EXPECT_GT(near, boxes);
}

// Where a box reaches 0 degC (or its roots lie near it, where the ice and
// the water roots meet) or beyond the weather met, only air by air can tell.
TEST(WetBulbBox, NothingNearZeroOrBeyondTheWeatherMet) {
    const double p = 101325.0;
    for (auto [tLow, rhLow, tHigh, rhHigh] : {
             std::tuple{-0.3, 50.0, 0.2, 60.0},    // dry bulbs on both sides of 0 degC
             std::tuple{-0.005, 80.0, 0.5, 80.0},  // from just below it
             std::tuple{4.0, 40.0, 4.5, 41.0},     // wet bulbs near 0 degC on dry bulbs above it
             std::tuple{69.5, 10.0, 70.5, 10.0},   // hotter than the weather met
             std::tuple{20.0, 60.0, 19.0, 61.0},   // an empty box
         })
        EXPECT_FALSE(WetBulbBox::of(tLow, ratioOf(tLow, rhLow, p), tHigh, ratioOf(tHigh, rhHigh, p), p))
            << tLow << " " << rhLow << " " << tHigh << " " << rhHigh;
    EXPECT_TRUE(WetBulbBox::of(-5.5, ratioOf(-5.5, 80.0, p), -5.0, ratioOf(-5.0, 81.0, p), p));
    EXPECT_TRUE(WetBulbBox::of(24.5, ratioOf(24.5, 80.0, p), 25.0, ratioOf(25.0, 100.0, p), p));
}

}  // namespace
}  // namespace tembrix
