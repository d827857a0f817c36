// What a user of tembrix-report waits for: the whole report over every
// catalogue station (ten shipped, Hengchun missing), both index passes and
// the accounting of each, written as text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/report_command.h"

namespace tembrix {
namespace {

void BM_ReportAllStations(benchmark::State& st) {
    // An empty working directory: the stations and the defaults come from the data directory.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "tembrix-report-bench";
    std::filesystem::create_directories(work);
    const FileContext files{work, TEMBRIX_STATIONS};
    const std::vector<std::string> args = {"--all"};
    for (auto _ : st) {
        std::ostringstream out, err;
        const int status = runReport(args, out, err, files);
        if (status != 0) st.SkipWithError(("tembrix-report failed: " + err.str()).c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
    std::filesystem::remove_all(work);
}
BENCHMARK(BM_ReportAllStations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
