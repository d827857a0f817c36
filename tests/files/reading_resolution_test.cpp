#include "files/reading_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "files/station_bins.h"
#include "models/psychrometrics.h"

namespace tembrix {
namespace {

constexpr double kSeaLevel = 101325.0;

double fahrenheitToCelsius(double f) { return (f - 32.0) * 5.0 / 9.0; }
double tenths(double c) { return std::round(c * 10.0) / 10.0; }
// The humidity of a temperature and dew point by the Magnus formula: not the
// program's, so a test of agreement does not lean on its own formula.
double magnusHumidity(double t, double td) {
    return 100.0 * std::exp(17.625 * td / (243.04 + td)) / std::exp(17.625 * t / (243.04 + t));
}

// 1000 hours of one kind, temperatures from 5 to 35 degC.
std::vector<HourlyObservation> hoursOf(const char* kind, std::mt19937& random) {
    std::uniform_real_distribution<double> f(41.0, 95.0), depression(1.0, 15.0), rh(20.0, 100.0);
    std::vector<HourlyObservation> hours;
    for (int i = 0; i < 1000; ++i) {
        const double wholeF = std::round(f(random));
        HourlyObservation h{tenths(fahrenheitToCelsius(wholeF)), std::round(rh(random)), kSeaLevel};
        const std::string k = kind;
        if (k == "whole C") h.temperature = std::round(fahrenheitToCelsius(f(random)));
        if (k == "tenths C") h.temperature = tenths(fahrenheitToCelsius(f(random)));
        if (k == "dew point") {
            h.dewPoint = tenths(fahrenheitToCelsius(std::round(wholeF - depression(random))));
            h.humidity = std::round(magnusHumidity(h.temperature, h.dewPoint));
        }
        if (k == "dew point, humidity measured") h.dewPoint = tenths(fahrenheitToCelsius(std::round(wholeF - 8)));
        hours.push_back(h);
    }
    return hours;
}

TEST(ReadingResolution, JudgedFromTheValuesOfTheMonth) {
    const struct {
        const char* kind;
        ReadingStep temperature, dewPoint;
        bool fromDewPoint;
    } cases[] = {
        {"whole F", ReadingStep::WholeFahrenheit, ReadingStep::Fine, false},
        {"whole C", ReadingStep::WholeCelsius, ReadingStep::Fine, false},
        {"tenths C", ReadingStep::Fine, ReadingStep::Fine, false},
        {"dew point", ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, true},
        {"dew point, humidity measured", ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, false},
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ResolutionTally tally;
        for (const HourlyObservation& h : hoursOf(c.kind, random)) tally.add(h);
        const SourceResolution r = judgeResolution(tally);
        EXPECT_EQ(r.temperature, c.temperature);
        EXPECT_EQ(r.dewPoint, c.dewPoint);
        EXPECT_EQ(r.humidity, ReadingStep::WholePercent);
        EXPECT_EQ(r.humidityFromDewPoint, c.fromDewPoint);
        EXPECT_EQ(r.coarse(), c.temperature != ReadingStep::Fine);
    }
}

TEST(ReadingResolution, NinetyPerCentMakeAMonthCoarse) {
    for (const auto& [fine, coarse] : {std::pair{10, true}, std::pair{11, false}}) {
        ResolutionTally tally;
        for (int i = 0; i < 100; ++i)
            tally.add(HourlyObservation{i < fine ? 20.2 : fahrenheitToCelsius(60 + i % 20), 50.0, kSeaLevel});
        EXPECT_EQ(judgeResolution(tally).coarse(), coarse) << fine << " of 100 fine";
    }
}

// Hours whose humidity lies right at 1.5 points from the one of their dew
// point (by the program's saturation pressure, over ice and over water)
// count as that formula says: a faster form of the test must not move one across.
TEST(ReadingResolution, HumidityAtTheLimitOfTheDewPointsCountsAsTheFormulaSays) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> temperature(-60.0, 50.0), depression(0.0, 30.0);
    int counted = 0;
    for (int n = 0; n < 400; ++n) {
        const double t = temperature(random), td = t - depression(random);
        const double computed = 100.0 * saturationVapourPressure(td) / saturationVapourPressure(t);
        for (double off : {-1e-3, -1e-9, -1e-13, 0.0, 1e-13, 1e-9, 1e-3})
            for (double side : {-1.0, 1.0}) {
                const double rh = computed + side * (1.5 + off);
                ResolutionTally tally;
                tally.add(HourlyObservation{t, rh, kSeaLevel, 1, -1, 3600, td});
                const bool within = std::abs(rh - computed) <= 1.5;
                EXPECT_EQ(tally.humidityFromDewPoint, within ? 1 : 0) << t << " " << td << " " << rh;
                counted += within;
            }
    }
    EXPECT_GT(counted, 400);
}

TEST(ReadingResolution, TypicalYearJudgedMonthByMonth) {
    ResolutionSurvey survey;
    for (int i = 0; i < 200; ++i) {
        survey.add(HourlyObservation{tenths(fahrenheitToCelsius(50 + i % 30)), 60.0, kSeaLevel, 1});
        survey.add(HourlyObservation{20.03 + 0.17 * (i % 40), 60.0, kSeaLevel, 2});
    }
    const ReadingResolution months = survey.judge(true);
    EXPECT_TRUE(months.of(1).coarse());
    EXPECT_FALSE(months.of(2).coarse());
    EXPECT_FALSE(months.present[3]);
    // As one source the file is half coarse: fine.
    EXPECT_FALSE(survey.judge(false).anyCoarse());
    EXPECT_EQ(describeResolution(months, true),
              (std::vector<std::string>{"Resolution month 1: temperature whole \xF8"
                                        "F, humidity whole %",
                                        "Resolution month 2: temperature fine, humidity whole %",
                                        "Readings binned as recorded, to the nearest class"}));
}

// Bins that spread the hours of every month of one resolution.
StationBins spreading(const SourceResolution& r) {
    ReadingResolution all;
    all.byMonth.fill(r);
    all.present.fill(true);
    all.spread = true;
    return StationBins(all);
}

double share(const StationBins& bins, PrbVariable v, int k) {
    return 100.0 * double(bins.classes(v).count(k)) / double(bins.units());
}

TEST(SpreadBinning, AWholeFahrenheitReadingCoversItsStep) {
    // 51 degF, written 10.6 degC, stands for 10.28-10.83 degC: four of its
    // ten samples (10.31, 10.36, 10.42, 10.47) lie below 10.5.
    SourceResolution r;
    r.temperature = ReadingStep::WholeFahrenheit;
    StationBins bins = spreading(r);
    bins.add(HourlyObservation{10.6, 70.0, kSeaLevel});
    EXPECT_EQ(bins.hours(), 1);
    EXPECT_DOUBLE_EQ(share(bins, PrbVariable::Temperature, 10), 40.0);
    EXPECT_DOUBLE_EQ(share(bins, PrbVariable::Temperature, 11), 60.0);
    EXPECT_DOUBLE_EQ(share(bins, PrbVariable::RelativeHumidity, 70), 100.0);

    // Measured whole-per-cent humidity is spread with it over their rectangle.
    r.humidity = ReadingStep::WholePercent;
    StationBins rectangle = spreading(r);
    rectangle.add(HourlyObservation{10.6, 70.0, kSeaLevel});
    // Counts are units of time: the hour's share of them.
    EXPECT_EQ(rectangle.cells(), (std::vector<std::pair<std::pair<int, int>, std::int64_t>>{
                                     {{10, 70}, 40 * kUnitsPerHour / 100}, {{11, 70}, 60 * kUnitsPerHour / 100}}));
}

TEST(SpreadBinning, HumidityFromTheDewPointGrid) {
    SourceResolution r{ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, ReadingStep::WholePercent, true};
    // Dew point equal to the temperature: samples whose dew point lies above
    // their temperature are saturated, none goes past 100 %.
    StationBins saturated = spreading(r);
    HourlyObservation fog{tenths(fahrenheitToCelsius(60)), 100.0, kSeaLevel};
    fog.dewPoint = fog.temperature;
    saturated.add(fog);
    const auto humidities = saturated.classes(PrbVariable::RelativeHumidity).entries();
    ASSERT_FALSE(humidities.empty());
    EXPECT_EQ(humidities.back().first, 100);
    EXPECT_GT(humidities.back().second, 50);  // 55 of the 100 samples lie at or above it
    EXPECT_LT(humidities.front().first, 98);  // the driest sample, 1 degF below: about 96.8 %

    // The mean humidity of the samples stays at the recorded one.
    StationBins bins = spreading(r);
    HourlyObservation h{tenths(fahrenheitToCelsius(80)), 0.0, kSeaLevel};
    h.dewPoint = tenths(fahrenheitToCelsius(65));
    h.humidity = std::round(magnusHumidity(h.temperature, h.dewPoint));
    bins.add(h);
    double mean = 0;
    for (const auto& [k, n] : bins.classes(PrbVariable::RelativeHumidity).entries()) mean += k * double(n);
    mean /= double(bins.units());
    EXPECT_NEAR(mean, h.humidity, 0.3);
    EXPECT_GE(bins.classes(PrbVariable::RelativeHumidity).entries().size(), 4u);
}

TEST(SpreadBinning, SumsDoNotDependOnOrderAndFineMonthsStayAsRecorded) {
    ReadingResolution resolution;
    resolution.present.fill(true);
    resolution.spread = true;
    resolution.byMonth[1] = {ReadingStep::WholeFahrenheit, ReadingStep::WholeFahrenheit, ReadingStep::WholePercent,
                             true};
    std::mt19937 random(3);
    std::vector<HourlyObservation> hours = hoursOf("dew point", random);
    for (std::size_t i = 0; i < hours.size(); ++i) hours[i].month = 1 + static_cast<int>(i % 2);
    StationBins forwards(resolution), backwards(resolution), halves(resolution), otherHalf(resolution);
    for (const HourlyObservation& h : hours) forwards.add(h);
    for (auto it = hours.rbegin(); it != hours.rend(); ++it) backwards.add(*it);
    for (std::size_t i = 0; i < hours.size(); ++i) (i % 3 ? halves : otherHalf).add(hours[i]);
    halves.add(otherHalf);
    for (const StationBins* other : {&backwards, &halves}) {
        EXPECT_EQ(other->cells(), forwards.cells());
        for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity, PrbVariable::WetBulbTemperature,
                              PrbVariable::WetBulbDepression})
            EXPECT_EQ(other->classes(v).entries(), forwards.classes(v).entries());
    }

    // The fine month's hours alone give the bins of the nearest classes.
    StationBins fineSpread(resolution), recorded;
    for (const HourlyObservation& h : hours)
        if (h.month == 2) {
            fineSpread.add(h);
            recorded.add(h);
        }
    EXPECT_EQ(fineSpread.cells(), recorded.cells());
    EXPECT_EQ(fineSpread.classes(PrbVariable::WetBulbTemperature).entries(),
              recorded.classes(PrbVariable::WetBulbTemperature).entries());
}

}  // namespace
}  // namespace tembrix
