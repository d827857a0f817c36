// Number conversions and field reading: what every chart pass and every
// value written to the screen goes through.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "textio/number_format.h"
#include "textio/text_file.h"

namespace {

namespace fs = std::filesystem;

// Probabilities, temperatures and humidities as the charts write them.
std::vector<float> sampleValues() {
    std::vector<float> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back(static_cast<float>(i % 97) * 0.0137f - 0.4f + static_cast<float>(i));
    return values;
}

void BM_NumberText(benchmark::State& state) {
    const auto values = sampleValues();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tembrix::numberText(values[i++ % values.size()]));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NumberText);

void BM_FormatTemplate(benchmark::State& state) {
    const auto values = sampleValues();
    std::size_t i = 0;
    for (auto _ : state) {
        const float pair[2] = {values[i % values.size()], values[(i + 1) % values.size()]};
        ++i;
        benchmark::DoNotOptimize(
            tembrix::formatTemplate("T = ###.## \xF8"
                                    "C, RH = ###.##%",
                                    pair));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_FormatTemplate);

// A joint-distribution file of about 1 MB: one record per line, three
// fields, the layout the station files use.
class CrsFile {
public:
    CrsFile() {
        dir_ = fs::temp_directory_path() / ("tembrix-bench-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream out(dir_ / "bench.crs", std::ios::binary);
        while (bytes_ < 1'000'000) {
            for (int t = -10; t <= 40 && bytes_ < 1'000'000; ++t) {
                for (int rh = 0; rh <= 100; ++rh) {
                    const float p = static_cast<float>((t + 11) * (rh + 1) % 23) * 0.0117f;
                    const std::string line = tembrix::numberText(static_cast<float>(t)) + " " +
                                             tembrix::numberText(static_cast<float>(rh)) + " " +
                                             tembrix::numberText(p) + " \r\n";
                    out << line;
                    bytes_ += line.size();
                    fields_ += 3;
                }
            }
        }
    }
    ~CrsFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t fields() const { return fields_; }

private:
    fs::path dir_;
    std::size_t bytes_ = 0;
    std::size_t fields_ = 0;
};

void BM_ReadFieldCrsFile(benchmark::State& state) {
    const CrsFile crs;
    const tembrix::FileContext files{crs.dir(), {}};
    for (auto _ : state) {
        tembrix::TextFileReader reader(files, "bench.crs");
        float sum = 0;
        while (!reader.atEndOfFile()) sum += reader.readField();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * crs.bytes()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * crs.fields()));
}
BENCHMARK(BM_ReadFieldCrsFile)->Unit(benchmark::kMillisecond);

}  // namespace
