#include "files/reading_spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "files/station_bins.h"
#include "files/weather_input.h"
#include "models/psychrometrics.h"

namespace tembrix {
namespace {

double tenths(double c) { return std::round(c * 10.0) / 10.0; }
double fahrenheitToCelsius(double f) { return (f - 32.0) * 5.0 / 9.0; }

// A sample's classes binned alone, its wet bulb by the bisection: temperature, humidity, wet bulb, depression.
std::array<int, 4> alone(double t, double rh, double p) {
    const double wb = wetBulbTemperature(t, rh, p);
    return {static_cast<int>(std::lrint(t)), static_cast<int>(std::lrint(rh)), static_cast<int>(std::lrint(wb)),
            static_cast<int>(std::lrint(t - wb))};
}

std::array<int, 4> asArray(const SampleClasses& c) { return {c.temperature, c.humidity, c.wetBulb, c.depression}; }

// Hours of one kind of coarse reading over the weather met, from -50 to 50
// degC, dry to saturated, at sea level and on high stations.
struct HourKind {
    const char* name;
    SourceResolution resolution;
};

HourlyObservation randomHour(const SourceResolution& r, std::mt19937_64& random) {
    std::uniform_real_distribution<double> f(-58.0, 122.0), depression(0.0, 20.0), rh(0.0, 100.0),
        pressure(60000.0, 105000.0), noise(-1.0, 1.0);
    const auto reading = [&](double celsius, ReadingStep step) {
        if (step == ReadingStep::WholeFahrenheit) return tenths(fahrenheitToCelsius(std::round(celsius * 1.8 + 32)));
        return step == ReadingStep::WholeCelsius ? std::round(celsius) : tenths(celsius);
    };
    const double t = fahrenheitToCelsius(f(random));
    // Whole pascal, as weather files give the pressure: the hours are remembered.
    HourlyObservation h{reading(t, r.temperature), rh(random), std::round(pressure(random))};
    if (r.humidity == ReadingStep::WholePercent) h.humidity = std::round(h.humidity);
    if (r.humidityFromDewPoint) {
        h.dewPoint = reading(t - depression(random), r.dewPoint);
        const double computed = 100.0 * saturationVapourPressure(std::min(h.dewPoint, h.temperature)) /
                                saturationVapourPressure(h.temperature);
        h.humidity = std::clamp(std::round(computed + noise(random)), 0.0, 100.0);
    }
    return h;
}

// Every sample of random hours gets the classes binning it alone gives,
// and only samples near a class edge (or hours near 0 degC) are solved alone.
TEST(SpreadByClasses, RandomHoursClassedAsEachSampleAlone) {
    const HourKind kinds[] = {
        {"whole degF, humidity whole %", {ReadingStep::WholeFahrenheit, ReadingStep::Fine, ReadingStep::WholePercent}},
        {"whole degC, humidity fine", {ReadingStep::WholeCelsius, ReadingStep::Fine, ReadingStep::Fine}},
        {"whole degF, from the dew point in whole degF",
         {ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, ReadingStep::WholePercent, true}},
        {"fine, from the dew point in whole degC",
         {ReadingStep::Fine, ReadingStep::WholeCelsius, ReadingStep::Fine, true}},
    };
    std::mt19937_64 random(29);
    for (const HourKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int samples = 0, solved = 0;
        for (int n = 0; n < 1500; ++n) {
            const HourlyObservation h = randomHour(kind.resolution, random);
            const SpreadSamples s = spreadSamples(h, kind.resolution);
            std::array<SampleClasses, kMostSamples> classes;
            classifySamples(
                s, h.pressure,
                [&](double t, double rh) {
                    ++solved;
                    const auto c = alone(t, rh, h.pressure);
                    return WetBulbClasses{c[2], c[3]};
                },
                classes);
            for (int i = 0; i < s.temperatures; ++i)
                for (int j = 0; j < s.humidities; ++j, ++samples)
                    ASSERT_EQ(asArray(classes[static_cast<std::size_t>(i * s.humidities + j)]),
                              alone(s.temperature[i], s.humidity[i][j], h.pressure))
                        << s.temperature[i] << " degC " << s.humidity[i][j] << " % " << h.pressure << " Pa";
        }
        EXPECT_LT(solved, samples / 10) << solved << " of " << samples << " solved alone";
    }
}

// Bins that spread every month of one resolution.
ReadingResolution everyMonth(const SourceResolution& r) {
    ReadingResolution all;
    all.byMonth.fill(r);
    all.present.fill(true);
    all.spread = true;
    return all;
}

void expectSameBins(const StationBins& a, const StationBins& b) {
    EXPECT_EQ(a.units(), b.units());
    EXPECT_EQ(a.cells(), b.cells());
    for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity, PrbVariable::WetBulbTemperature,
                          PrbVariable::WetBulbDepression})
        EXPECT_EQ(a.classes(v).entries(), b.classes(v).entries()) << static_cast<int>(v);
}

// The shipped weather files (whole degF readings) spread hour by hour, with
// the hours remembered, bin share for share as each sample alone by the bisection.
TEST(SpreadByClasses, WeatherFilesBinAsEachSampleAloneByTheBisection) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TEMBRIX_WEATHER)) {
        std::vector<HourlyObservation> hours;
        ResolutionSurvey survey;
        const WeatherFileSummary summary = readWeatherFile(entry.path(), {}, [&](const HourlyObservation& h) {
            hours.push_back(h);
            survey.add(h);
        });
        ReadingResolution resolution = survey.judge(summary.typicalYear);
        resolution.spread = true;
        ASSERT_TRUE(resolution.anyCoarse()) << entry.path();
        ++files;
        StationBins classes(resolution), reference(resolution, WetBulbMethod::Bisection);
        for (const HourlyObservation& h : hours) {
            classes.add(h);
            reference.add(h);
        }
        SCOPED_TRACE(entry.path().filename().string());
        expectSameBins(classes, reference);
    }
    EXPECT_GE(files, 2);
}

// Hours remembered under one key have the same shares: hours that differ in
// any reading, step or the pressure have keys of their own, and hours with
// finer decimals than the key holds have none (they are spread alone).
TEST(SpreadByClasses, HoursThatDifferHaveKeysOfTheirOwn) {
    const SourceResolution derived{ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit,
                                   ReadingStep::WholePercent, true};
    const SourceResolution measured{ReadingStep::WholeFahrenheit, ReadingStep::Fine, ReadingStep::WholePercent};
    const SourceResolution celsius{ReadingStep::WholeCelsius, ReadingStep::Fine, ReadingStep::Fine};
    HourlyObservation base{tenths(fahrenheitToCelsius(70)), 61.0, 101325.0};
    base.dewPoint = tenths(fahrenheitToCelsius(56));
    const auto with = [&](auto change) {
        HourlyObservation h = base;
        change(h);
        return h;
    };
    struct Case {
        const char* what;
        HourlyObservation hour;
        SourceResolution resolution;
    };
    const std::vector<Case> keyed = {
        {"the hour", base, derived},
        {"a degF warmer", with([](HourlyObservation& h) { h.temperature = tenths(fahrenheitToCelsius(71)); }), derived},
        {"a dew point a degF higher", with([](HourlyObservation& h) { h.dewPoint = tenths(fahrenheitToCelsius(57)); }),
         derived},
        {"a humidity a tenth higher", with([](HourlyObservation& h) { h.humidity = 61.1; }), derived},
        {"a pascal more", with([](HourlyObservation& h) { h.pressure = 101326.0; }), derived},
        {"the humidity measured", base, measured},
        {"a per cent more, measured", with([](HourlyObservation& h) { h.humidity = 62.0; }), measured},
        {"whole degC", with([](HourlyObservation& h) { h.temperature = 21.0; }), celsius},
        {"whole degC, a tenth of humidity more", with([](HourlyObservation& h) {
             h.temperature = 21.0;
             h.humidity = 61.1;
         }),
         celsius},
    };
    std::vector<std::uint64_t> keys;
    for (const auto& k : keyed) {
        const std::uint64_t key = spreadKey(k.hour, k.resolution);
        EXPECT_NE(key, 0u) << k.what;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << k.what;
        keys.push_back(key);
    }
    const std::vector<Case> unkeyed = {
        {"a fraction of a pascal", with([](HourlyObservation& h) { h.pressure = 101325.5; }), derived},
        {"a humidity in hundredths", with([](HourlyObservation& h) { h.humidity = 61.05; }), derived},
        {"a fine humidity in hundredths", with([](HourlyObservation& h) {
             h.temperature = 21.0;
             h.humidity = 61.05;
         }),
         celsius},
    };
    for (const auto& k : unkeyed) EXPECT_EQ(spreadKey(k.hour, k.resolution), 0u) << k.what;
    // Binned together (remembered or not) they bin as each alone.
    for (const SourceResolution& r : {derived, measured, celsius}) {
        StationBins classes(everyMonth(r)), reference(everyMonth(r), WetBulbMethod::Bisection);
        for (int pass = 0; pass < 2; ++pass)
            for (const std::vector<Case>* list : {&keyed, &unkeyed})
                for (const Case& k : *list)
                    if (k.resolution == r) {
                        classes.add(k.hour);
                        reference.add(k.hour);
                    }
        expectSameBins(classes, reference);
    }
}

// Parts binned on threads of their own, remembering hours together, add up
// to the same bins whatever their number.
TEST(SpreadByClasses, PartsOnThreadsAddUpAlike) {
    const SourceResolution r{ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, ReadingStep::WholePercent,
                             true};
    std::mt19937_64 random(3);
    std::vector<HourlyObservation> hours;
    for (int n = 0; n < 6000; ++n) hours.push_back(randomHour(r, random));
    // Each hour again later, as the years of a long file repeat readings.
    for (int n = 0; n < 6000; ++n) hours.push_back(hours[static_cast<std::size_t>(n * 7 % 6000)]);
    std::vector<StationBins> results;
    for (std::size_t threads : {1u, 3u, 15u}) {
        StationBins whole(everyMonth(r));
        std::vector<StationBins> parts;
        for (std::size_t i = 0; i < threads; ++i) parts.push_back(whole.emptyPart());
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                for (std::size_t k = hours.size() * i / threads; k < hours.size() * (i + 1) / threads; ++k)
                    parts[i].add(hours[k]);
            });
        for (std::thread& t : workers) t.join();
        for (const StationBins& part : parts) whole.add(part);
        results.push_back(std::move(whole));
    }
    StationBins reference(everyMonth(r), WetBulbMethod::Bisection);
    for (const HourlyObservation& h : hours) reference.add(h);
    for (const StationBins& bins : results) expectSameBins(bins, reference);
}

}  // namespace
}  // namespace tembrix
