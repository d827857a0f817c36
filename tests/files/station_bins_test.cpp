#include "files/station_bins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "files/station_files.h"
#include "files/weather_input.h"
#include "models/psychrometrics.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

const char* kSuffixes[] = {"a28.crs", "a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"};

// The wet bulb found only as exactly as its classes need bins every hour
// of the shipped weather files as the bisection to 0.001 degC does: the
// station files are the same byte for byte.
TEST(StationBins, WeatherFilesBinAsWithTheBisection) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEMBRIX_WEATHER)) {
        ++files;
        StationBins classes(WetBulbMethod::Classes), bisection(WetBulbMethod::Bisection);
        readWeatherFile(entry.path(), {}, [&](const HourlyObservation& h) {
            classes.add(h);
            bisection.add(h);
        });
        ASSERT_GT(classes.hours(), 8000) << entry.path();
        test::TempDir fast, reference;
        const StationHeader header{"Station test", "Source: " + entry.path().filename().string(), "test"};
        writeStationFiles(classes, header, fast.path(), "test");
        writeStationFiles(bisection, header, reference.path(), "test");
        for (const char* suffix : kSuffixes) {
            const std::string name = std::string("test") + suffix;
            EXPECT_TRUE(fast.read(name) == reference.read(name)) << entry.path().filename() << " " << name;
        }
    }
    EXPECT_GE(files, 2);
}

// A humidity whose wet bulb (by the bisection) lies within 0.002 degC of a
// wet bulb class edge, or of a depression class edge below the dry bulb.
struct EdgeHour {
    HourlyObservation hour;
    bool depressionEdge;
};

std::optional<EdgeHour> hourNearAnEdge(std::mt19937_64& random) {
    std::uniform_real_distribution<double> temperature(-40.0, 50.0), pressure(60000.0, 105000.0), depression(0.0, 25.0),
        offset(-0.002, 0.002);
    const double t = temperature(random), p = pressure(random);
    const bool depressionEdge = random() % 2 == 1;
    const double edge =
        depressionEdge ? t - (std::floor(depression(random)) + 0.5) : std::floor(t - depression(random)) + 0.5;
    const double target = edge + offset(random);
    // The humidity ratio the psychrometer equation gives for that wet bulb, as a relative humidity.
    const double w = humidityRatioFromWetBulb(t, target, p);
    const double rh = 100.0 * w * p / (0.621945 + w) / saturationVapourPressure(t);
    if (!(rh > 0.0 && rh < 100.0)) return std::nullopt;
    const double wb = wetBulbTemperature(t, rh, p);
    const double from = depressionEdge ? t - wb : wb;
    const double near = depressionEdge ? t - edge : edge;
    if (std::abs(from - near) > 0.002) return std::nullopt;
    return EdgeHour{{t, rh, p}, depressionEdge};
}

TEST(StationBins, HoursNearAClassEdgeGetTheBisectionsClasses) {
    std::mt19937_64 random(29);
    int found = 0, depressionEdges = 0;
    while (found < 1000) {
        const auto near = hourNearAnEdge(random);
        if (!near) continue;
        ++found;
        depressionEdges += near->depressionEdge;
        StationBins classes(WetBulbMethod::Classes), bisection(WetBulbMethod::Bisection);
        classes.add(near->hour);
        bisection.add(near->hour);
        for (PrbVariable v : {PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression})
            ASSERT_EQ(classes.classes(v).entries(), bisection.classes(v).entries())
                << near->hour.temperature << " degC, " << near->hour.humidity << " %, " << near->hour.pressure << " Pa";
    }
    EXPECT_GT(depressionEdges, 300);
    EXPECT_LT(depressionEdges, 700);
}

// Hours added in groups (their wet bulbs and spread hours remembered) bin
// as the same hours one by one: spread months (whole degF, some hours
// without a key) beside months as recorded, groups of every size, and bins
// that do not spread at all.
TEST(StationBins, HoursInGroupsBinAsOneByOne) {
    ReadingResolution resolution;
    resolution.present.fill(true);
    resolution.spread = true;
    for (int m = 1; m <= 6; ++m)
        resolution.byMonth[static_cast<std::size_t>(m)].temperature = ReadingStep::WholeFahrenheit;
    std::mt19937_64 random(26);
    std::uniform_int_distribution<int> f(20, 100), rh(10, 100);
    std::vector<HourlyObservation> hours;
    for (int n = 0; n < 3000; ++n) {
        HourlyObservation h{std::round((f(random) - 32) * 5.0 / 9.0 * 10.0) / 10.0, double(rh(random)),
                            101325.0 - n % 7};
        h.month = 1 + n % 12;
        if (n % 10 == 0) h.pressure += 0.5;  // no key: spread, or its wet bulb solved, without the memos
        hours.push_back(h);
    }
    // The same hours again, in another order: now found in the memos.
    for (int n = 0; n < 3000; ++n) hours.push_back(hours[static_cast<std::size_t>(n * 7 % 3000)]);
    for (const std::size_t group : {1u, 5u, 16u, 17u, 6000u}) {
        for (bool spread : {true, false}) {
            StationBins one = spread ? StationBins(resolution) : StationBins(),
                        grouped = spread ? StationBins(resolution) : StationBins();
            for (const HourlyObservation& h : hours) one.add(h);
            const std::span<const HourlyObservation> all(hours);
            for (std::size_t i = 0; i < all.size(); i += group)
                grouped.add(all.subspan(i, std::min(group, all.size() - i)));
            EXPECT_EQ(grouped.units(), one.units()) << group;
            EXPECT_EQ(grouped.cells(), one.cells()) << group;
            for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity,
                                  PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression})
                EXPECT_EQ(grouped.classes(v).entries(), one.classes(v).entries())
                    << group << " " << static_cast<int>(v);
        }
    }
}

}  // namespace
}  // namespace tembrix
