#include "files/wet_bulb_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace tembrix {
namespace {

// Inputs that differ in any value have keys of their own; inputs with
// finer decimals than the key holds, or beyond the weather met, have none.
TEST(WetBulbMemo, KeysOfTheInputsWeatherFilesWrite) {
    const std::vector<std::tuple<double, double, double>> keyed = {
        {23.4, 61.0, 101325.0},  {23.5, 61.0, 101325.0},  {23.41, 61.0, 101325.0},
        {-23.4, 61.0, 101325.0}, {23.4, 61.1, 101325.0},  {23.4, 61.0, 101326.0},
        {-90.0, 0.0, 0.0},       {70.0, 102.3, 262143.0}, {0.0, 61.0, 101325.0},
    };
    std::vector<std::uint64_t> keys;
    for (const auto& [t, rh, p] : keyed) {
        const std::uint64_t key = WetBulbMemo::keyOf(t, rh, p);
        EXPECT_NE(key, 0u) << t << " " << rh << " " << p;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << t << " " << rh << " " << p;
        keys.push_back(key);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [t, rh, p] : std::vector<std::tuple<double, double, double>>{{23.415, 61.0, 101325.0},
                                                                                  {23.4, 61.05, 101325.0},
                                                                                  {23.4, 61.0, 101325.5},
                                                                                  {-0.0, 61.0, 101325.0},
                                                                                  {-90.01, 61.0, 101325.0},
                                                                                  {70.01, 61.0, 101325.0},
                                                                                  {23.4, 102.4, 101325.0},
                                                                                  {23.4, 61.0, 262144.0},
                                                                                  {nan, 61.0, 101325.0},
                                                                                  {23.4, -0.1, 101325.0}})
        EXPECT_EQ(WetBulbMemo::keyOf(t, rh, p), 0u) << t << " " << rh << " " << p;
}

// What is remembered is found under its key alone, the classes as given;
// classes beyond a byte each are not remembered.
TEST(WetBulbMemo, FindsWhatItRemembers) {
    WetBulbMemo memo;
    const std::uint64_t a = WetBulbMemo::keyOf(23.4, 61.0, 101325.0), b = WetBulbMemo::keyOf(23.5, 61.0, 101325.0);
    EXPECT_FALSE(memo.find(a));
    for (const WetBulbClasses c : {WetBulbClasses{-100, 170}, WetBulbClasses{18, 5}, WetBulbClasses{127, 0}}) {
        memo.insert(a, c);
        const auto found = memo.find(a);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->wetBulb, c.wetBulb);
        EXPECT_EQ(found->depression, c.depression);
        EXPECT_FALSE(memo.find(b));
    }
    memo.insert(b, {200, 3});
    memo.insert(b, {3, -1});
    EXPECT_FALSE(memo.find(b));
}

}  // namespace
}  // namespace tembrix
