#include "tools/sample_stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "files/crs_reader.h"
#include "files/prb_file.h"
#include "models/curve_fit.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

const std::filesystem::path kStations = TEMBRIX_STATIONS;
const char* kCodes[] = {"r692", "r699", "r708", "r741", "r744", "r748", "r749", "r753", "r766", "r777"};
const char* kSuffixes[] = {"a28.crs", "a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"};

TEST(SampleStations, RegeneratingReproducesTheShippedFiles) {
    test::TempDir dir;
    writeSampleStations(dir.path());
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected;
    for (const char* code : kCodes)
        for (const char* suffix : kSuffixes) expected.push_back(std::string(code) + suffix);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    for (const std::string& name : expected) {
        ASSERT_TRUE(std::filesystem::exists(kStations / name)) << name << " is not in stations/";
        EXPECT_TRUE(dir.read(name) == test::readFile(kStations / name)) << name << " differs from stations/";
    }
    for (const char* suffix : kSuffixes)
        EXPECT_FALSE(std::filesystem::exists(kStations / (std::string("r759") + suffix))) << suffix;
}

// Class value and probability pairs as the charts read them.
std::vector<std::pair<float, float>> prbPairs(const std::string& name) {
    PrbPairReader in(FileContext{kStations, {}}, name);
    PrbPair first = in.first();
    std::vector<std::pair<float, float>> pairs{{first.classValue, first.probability}};
    while (auto p = in.next()) pairs.push_back({p->classValue, p->probability});
    EXPECT_FALSE(in.endedAtFileEnd()) << name;
    return pairs;
}

TEST(SampleStations, RunningSumsFollowTheFittedCurves) {
    double largest = 0.0;
    std::string where;
    for (const char* code : kCodes) {
        for (auto [suffix, lo, hi] : {std::tuple{"a28.PRB", -10, 40}, std::tuple{"a43.PRB", 0, 100}}) {
            const std::string name = std::string(code) + suffix;
            std::map<int, float> classes;
            for (auto [k, p] : prbPairs(name)) classes[int(k)] = p;
            ASSERT_FALSE(classes.empty()) << name;
            EXPECT_GE(classes.begin()->first, lo) << name;
            EXPECT_LE(classes.rbegin()->first, hi) << name;
            // Every class of the chart's range: below the first class the
            // running sum is 0, after the last one 100.
            double sum = 0.0;
            for (int k = lo; k <= hi; ++k) {
                if (auto it = classes.find(k); it != classes.end()) sum += it->second;
                float y = -1.0f;
                fittedCumulative(float(k), y, name);
                ASSERT_GE(y, 0.0f) << name;
                double gap = std::abs(sum - y);
                EXPECT_LE(gap, 1.5) << name << " at " << k << ": running sum " << sum << ", curve " << y;
                if (gap > largest) {
                    largest = gap;
                    where = name + " at " + std::to_string(k);
                }
            }
        }
    }
    std::printf("largest gap of running sums vs fitted curves: %.4f percentage points (%s)\n", largest, where.c_str());
}

TEST(SampleStations, JointFileAgreesWithTheSingleVariableFiles) {
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        CrsReader in(FileContext{kStations, {}}, std::string(code) + "a28.crs");
        std::map<int, double> byTemperature, byHumidity;
        double total = 0.0;
        float lastT = -1000.0f;
        while (auto r = in.next()) {
            EXPECT_GE(r->temperature, lastT);
            EXPECT_GT(r->probability, 0.0f);
            lastT = r->temperature;
            byTemperature[int(r->temperature)] += r->probability;
            byHumidity[int(r->humidity)] += r->probability;
            total += r->probability;
        }
        EXPECT_NEAR(total, 100.0, 0.001);
        for (auto [suffix, marginal] : {std::pair{"a28.PRB", &byTemperature}, std::pair{"a43.PRB", &byHumidity}})
            for (auto [k, p] : prbPairs(std::string(code) + suffix)) EXPECT_NEAR(p, (*marginal)[int(k)], 0.0001) << k;
        for (const char* suffix : {"TWB.PRB", "WBD.PRB"}) {
            double sum = 0.0;
            for (auto [k, p] : prbPairs(std::string(code) + suffix)) sum += p;
            EXPECT_NEAR(sum, 100.0, 0.01) << suffix;
        }
    }
}

TEST(SampleStations, FilesAndReadmeSayTheyAreSynthetic) {
    for (const char* code : kCodes) {
        std::string head = test::readFile(kStations / (std::string(code) + "a28.PRB")).substr(0, 200);
        EXPECT_NE(head.find("synthetic sample, not measured data"), std::string::npos) << code;
    }
    std::string readme = test::readFile(kStations / "README.md");
    EXPECT_NE(readme.find("synthetic samples, not the original measurements"), std::string::npos);
}

TEST(SampleStations, ElevenYearsOfHoursAtEachStationsPressure) {
    for (const SampleStation& s : sampleStations()) {
        SCOPED_TRACE(s.code);
        std::vector<HourlyObservation> hours = sampleHours(s);
        ASSERT_EQ(hours.size(), 96408u);  // 1981-1991, two leap years
        // Alishan stands at about 2400 m (some 75.5 kPa), the others near sea level.
        if (s.code == "r753")
            EXPECT_NEAR(hours.front().pressure, 75500.0, 400.0);
        else
            EXPECT_GT(hours.front().pressure, 100000.0);
        for (const HourlyObservation& h : hours) {
            ASSERT_GE(h.humidity, 0.0);
            ASSERT_LE(h.humidity, 100.0);
        }
    }
}

}  // namespace
}  // namespace tembrix
