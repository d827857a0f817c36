// What binning costs a converted hour once it is parsed: coarse readings
// spread over their step (100 samples an hour) beside the same hours as
// recorded, over 10 and 100 years whose hours differ (each year's
// temperatures moved by a seeded walk of whole degF, as bench/varying-years
// writes them): the longer file meets more of its hours again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <span>
#include <vector>

#include "files/station_bins.h"
#include "files/weather_input.h"

namespace tembrix {
namespace {

struct CoarseYears {
    std::vector<HourlyObservation> hours;
    ReadingResolution resolution;

    explicit CoarseYears(int years) {
        std::vector<HourlyObservation> year;
        ResolutionSurvey survey;
        const auto summary = readWeatherFile(std::filesystem::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw", {},
                                             [&](const HourlyObservation& h) { year.push_back(h); });
        std::mt19937_64 random(29);
        int walk = 0;
        for (int y = 0; y < years; ++y)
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

const CoarseYears& coarseYears(int years) {
    if (years == 10) {
        static const CoarseYears ten(10);
        return ten;
    }
    static const CoarseYears hundred(100);
    return hundred;
}

// Hours added one by one, or (grouped) in groups as a reader's buffer holds them.
void binHours(benchmark::State& state, bool spread, bool grouped = false) {
    const CoarseYears& data = coarseYears(static_cast<int>(state.range(0)));
    constexpr std::size_t kGroup = 64;
    for (auto _ : state) {
        StationBins bins = spread ? StationBins(data.resolution) : StationBins();
        if (grouped) {
            const std::span<const HourlyObservation> all(data.hours);
            for (std::size_t i = 0; i < all.size(); i += kGroup)
                bins.add(all.subspan(i, std::min(kGroup, all.size() - i)));
        } else {
            for (const HourlyObservation& h : data.hours) bins.add(h);
        }
        benchmark::DoNotOptimize(bins.units());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.hours.size()));
}

void BM_BinHoursAsRecorded(benchmark::State& state) { binHours(state, false); }
void BM_BinHoursSpread(benchmark::State& state) { binHours(state, true); }
void BM_BinHoursAsRecordedInGroups(benchmark::State& state) { binHours(state, false, true); }
void BM_BinHoursSpreadInGroups(benchmark::State& state) { binHours(state, true, true); }
BENCHMARK(BM_BinHoursAsRecorded)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinHoursSpread)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinHoursAsRecordedInGroups)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinHoursSpreadInGroups)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
