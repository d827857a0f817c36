#include "models/wet_bulb_interval.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace tembrix
