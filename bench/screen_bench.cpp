// What a user waits for on the main screen: start-up to the drawn main menu,
// and its presentation as text and as a PNG.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/headless/script_runner.h"
#include "screen/font.h"
#include "screen/screen_image.h"

namespace {

tembrix::ScriptOutcome mainScreen() {
    tembrix::ScriptOptions o;
    o.dir = std::filesystem::temp_directory_path();
    o.dataDir = TEMBRIX_STATIONS;
    o.keys = "{Enter}";
    return tembrix::runScript(o);
}

void BM_StartUpToMainScreen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(mainScreen());
}
BENCHMARK(BM_StartUpToMainScreen)->Unit(benchmark::kMicrosecond);

void BM_MainScreenAsText(benchmark::State& state) {
    const auto screen = mainScreen().screen;
    for (auto _ : state) benchmark::DoNotOptimize(tembrix::screenText(screen));
}
BENCHMARK(BM_MainScreenAsText)->Unit(benchmark::kMicrosecond);

void BM_MainScreenAsPng(benchmark::State& state) {
    const auto screen = mainScreen().screen;
    const auto& font = tembrix::defaultFont();
    for (auto _ : state) benchmark::DoNotOptimize(tembrix::encodePng(tembrix::renderScreen(screen, font)));
}
BENCHMARK(BM_MainScreenAsPng)->Unit(benchmark::kMicrosecond);

}  // namespace
