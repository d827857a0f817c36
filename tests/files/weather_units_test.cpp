#include "files/weather_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tembrix {
namespace {

TEST(WeatherUnits, NamesGiveKeysAndUnits) {
    struct Case {
        const char* name;
        const char* key;
        TemperatureUnit temperature;
        HumidityUnit humidity;
        double pressureScale;
    };
    const auto U = TemperatureUnit::Unknown;
    const auto F = TemperatureUnit::Fahrenheit;
    const auto K = TemperatureUnit::Kelvin;
    const auto C = TemperatureUnit::Celsius;
    const auto H = HumidityUnit::Unknown;
    const Case cases[] = {
        {"Temperature (C)", "temperature", C, H, 0},
        {"Temp_C", "temp", C, H, 0},
        {"temp_F", "temp", F, H, 0},
        {"T (\xC2\xB0"
         "F)",
         "t", F, H, 0},  // UTF-8 degree sign
        {"T [\xF8"
         "F]",
         "t", F, H, 0},  // code page 437
        {"Air Temperature degF", "airtemperature", F, H, 0},
        {"Dry Bulb Fahrenheit", "drybulb", F, H, 0},
        {"Dry-Bulb (K)", "drybulb", K, H, 0},
        {"RH (%)", "rh", U, HumidityUnit::Percent, 0},
        {"Relative Humidity", "relativehumidity", U, H, 0},
        {"Station Pressure (kPa)", "stationpressure", U, H, 1000},
        {"P (inHg)", "p", U, H, 3386.389},
        {"pressure (mbar)", "pressure", U, H, 100},
        {"Pres_hPa", "pres", U, H, 100},
        {"Dew Point", "dewpoint", U, H, 0},
        {"td", "td", U, H, 0},
        // A blank or underscore only splits off a unit word.
        {"Temp_Avg", "tempavg", U, H, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(columnKey(c.name), c.key) << c.name;
        const NamedUnits u = unitsOfName(c.name);
        EXPECT_EQ(u.temperature, c.temperature) << c.name;
        EXPECT_EQ(u.humidity, c.humidity) << c.name;
        EXPECT_EQ(u.pressureScale, c.pressureScale) << c.name;
    }
}

std::vector<double> repeated(std::initializer_list<double> values, int times) {
    std::vector<double> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), values);
    return out;
}

TEST(WeatherUnits, ValuesTellUnitsTheirNamesDoNot) {
    const std::vector<double> none;
    // Kelvin by the median, missing codes left out.
    EXPECT_EQ(temperatureUnitOfValues(repeated({290.1, 300.2, 9999, -999}, 50), none, none), TemperatureUnit::Kelvin);
    // Fahrenheit by the median, or by more than 1 % above 60 in a cold file.
    EXPECT_EQ(temperatureUnitOfValues(repeated({55, 70, 82}, 50), none, none), TemperatureUnit::Fahrenheit);
    std::vector<double> cold = repeated({20, 25, 30, 35}, 49);
    cold.insert(cold.end(), {61, 62, 63});
    EXPECT_EQ(temperatureUnitOfValues(cold, none, none), TemperatureUnit::Fahrenheit);
    // A cold degF file with few values above 60: its dew points tell, and so
    // does a mild degC file's.
    const std::vector<double> t = repeated({30, 35, 40}, 40);
    const std::vector<double> tdF = repeated({25, 28, 30}, 40);
    std::vector<double> rhF, rhC;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto e = [](double c) { return 6.112 * std::exp(17.62 * c / (243.12 + c)); };
        rhF.push_back(100 * e((tdF[i] - 32) / 1.8) / e((t[i] - 32) / 1.8));
        rhC.push_back(100 * e(tdF[i]) / e(t[i]));
    }
    EXPECT_EQ(temperatureUnitOfValues(t, rhF, tdF), TemperatureUnit::Fahrenheit);
    EXPECT_EQ(temperatureUnitOfValues(t, rhC, tdF), TemperatureUnit::Unknown);
    EXPECT_EQ(temperatureUnitOfValues(repeated({12, 25, 38}, 50), none, none), TemperatureUnit::Unknown);

    EXPECT_EQ(humidityUnitOfValues(repeated({0.35, 0.8, 1.0, NAN, 999}, 30)), HumidityUnit::Fraction);
    EXPECT_EQ(humidityUnitOfValues(repeated({0.5, 35, 80}, 30)), HumidityUnit::Unknown);

    struct P {
        double value;
        const char* unit;  // null: none fits
    };
    for (const P& p : {P{29.9, "inHg"}, P{101.3, "kPa"}, P{1013.2, "hPa"}, P{92000, "Pa"}, P{5, nullptr}}) {
        const auto found = pressureScaleOfValues(repeated({p.value}, 10));
        if (p.unit) {
            ASSERT_TRUE(found) << p.value;
            EXPECT_EQ(found->second, p.unit);
        } else {
            EXPECT_FALSE(found) << p.value;
        }
    }
}

}  // namespace
}  // namespace tembrix
