// Fitting a cumulative curve when a chart opens: 100 classes, the most a
// chart keeps. One season (found at low degree), two seasons (a high degree,
// pulled back to rising), and sums no rational curve follows (every degree
// tried before the straight lines); and the humidity classes of the shipped
// TMY3 file converted as City / User converts it, which no curve follows
// within a point either.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "files/prb_file.h"
#include "files/weather_conversion.h"
#include "models/cumulative_fit.h"

namespace tembrix {
namespace {

double normalCdf(double x, double mean, double sd) { return 0.5 * std::erfc(-(x - mean) / (sd * std::sqrt(2.0))); }

struct Series {
    std::vector<float> values, sums;
};

template <class Cdf>
Series hundredClasses(Cdf cdf) {
    Series s;
    float sum = 0;
    for (int k = 0; k < 100; ++k) {
        sum += static_cast<float>(std::round(100 * (cdf(k + 0.5) - cdf(k - 0.5)) * 1e4) / 1e4);
        s.values.push_back(static_cast<float>(k));
        s.sums.push_back(sum);
    }
    return s;
}

void fit(benchmark::State& state, const Series& s) {
    for (auto _ : state) {
        FittedCurve c = fitCumulativeCurve(s.values, s.sums);
        benchmark::DoNotOptimize(c);
    }
}

void BM_FitOneSeason(benchmark::State& state) {
    fit(state, hundredClasses([](double x) { return normalCdf(x, 70, 15); }));
}
void BM_FitTwoSeasons(benchmark::State& state) {
    fit(state, hundredClasses([](double x) { return 0.5 * normalCdf(x, 30, 6) + 0.5 * normalCdf(x, 75, 6); }));
}
void BM_FitNone(benchmark::State& state) {
    // Steps every 10 classes: no rational curve of degree 5 over 5 keeps within a point.
    fit(state,
        hundredClasses([](double x) { return std::floor(x / 10) / 10 + normalCdf(std::fmod(x, 10), 5, 0.3) / 10; }));
}

void BM_FitConvertedTmy3Humidity(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tembrix-fit-bench";
    fs::create_directories(dir);
    const ConvertedStation station = convertWeatherFile(fs::path(TEMBRIX_WEATHER) / "FL-Miami_Intl_Ap.tmy3", dir);
    Series s;
    PrbPairReader reader(FileContext{dir, {}}, prbFileName(PrbVariable::RelativeHumidity, station.dataFile));
    float sum = 0;
    for (auto p = std::optional<PrbPair>(reader.first()); p; p = reader.next()) {
        s.values.push_back(p->classValue);
        s.sums.push_back(sum += p->probability);
    }
    reader.close();
    fs::remove_all(dir);
    state.counters["classes"] = static_cast<double>(s.values.size());
    fit(state, s);
}

BENCHMARK(BM_FitOneSeason)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitTwoSeasons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitNone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitConvertedTmy3Humidity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tembrix
