// What binning costs a converted hour once it is parsed: coarse readings
// spread over their step (100 samples an hour) beside the same hours as
// recorded, over ten years whose hours differ (each year's temperatures
// moved by a seeded walk of whole degF, as bench/varying-years writes them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "files/station_bins.h"
#include "files/weather_input.h"

namespace tembrix {
namespace {

struct CoarseYears {
    std::vector<HourlyObservation> hours;
    ReadingResolution resolution;

    CoarseYears() {
        std::vector<HourlyObservation> year;
        ResolutionSurvey survey;
        const auto summary = readWeatherFile(std::filesystem::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw", {},
                                             [&](const HourlyObservation& h) { year.push_back(h); });
        std::mt19937_64 random(29);
        int walk = 0;
        for (int y = 0; y < 10; ++y)
            for (HourlyObservation h : year) {
                walk = std::clamp(walk + static_cast<int>(random() % 3) - 1, -5, 5);
                const double f = std::round(h.temperature * 9 / 5 + 32) + walk;
                h.temperature = std::round((f - 32) * 5 / 9 * 10) / 10;
                hours.push_back(h);
                survey.add(h);
            }
        resolution = survey.judge(summary.typicalYear);
        resolution.spread = true;
    }
};

const CoarseYears& coarseYears() {
    static const CoarseYears made;
    return made;
}

void binHours(benchmark::State& state, bool spread) {
    const CoarseYears& data = coarseYears();
    for (auto _ : state) {
        StationBins bins = spread ? StationBins(data.resolution) : StationBins();
        for (const HourlyObservation& h : data.hours) bins.add(h);
        benchmark::DoNotOptimize(bins.units());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.hours.size()));
}

void BM_BinHoursAsRecorded(benchmark::State& state) { binHours(state, false); }
void BM_BinHoursSpread(benchmark::State& state) { binHours(state, true); }
BENCHMARK(BM_BinHoursAsRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinHoursSpread)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
