// What reading a data row costs: the rows of a year of EPW and TMY3 read
// from one buffer as the chunked passes read them (times alone, values
// alone, both), beside splitting each row into fields first and beside
// only finding the line ends (what wc -l does).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/record_parser.h"
#include "files/weather_input.h"

namespace tembrix {
namespace {

struct Rows {
    RowLayout layout;
    std::string text;  // the data rows
    std::int64_t count = 0;

    explicit Rows(const char* name) {
        std::ostringstream file;
        file << std::ifstream(std::filesystem::path(TEMBRIX_WEATHER) / name, std::ios::binary).rdbuf();
        const std::string all = file.str();
        const WeatherFormat& format = *weatherFormatOfName(name);
        HeaderLines header;
        std::size_t at = 0;
        for (int line = 0; line < format.headerLines; ++line) {
            const std::size_t end = all.find('\n', at);
            header.emplace_back(all, at, end - at);
            at = end + 1;
        }
        WeatherFileSummary summary;
        layout = format.layout(header, WeatherOptions{}, summary);
        text = all.substr(at);
        for (char c : text) count += c == '\n';
    }
};

const Rows& rows(bool epw) {
    static const Rows e("USA_TX_Houston.epw"), t("FL-Miami_Intl_Ap.tmy3");
    return epw ? e : t;
}

void plainRows(benchmark::State& state, bool epw, RecordParser::Parts parts) {
    const Rows& data = rows(epw);
    RecordParser parser(data.layout, false, parts);
    const char* end = data.text.data() + data.text.size();
    for (auto _ : state) {
        RawRecord r;
        double sum = 0;
        for (const char* p = data.text.data(); p < end;) {
            const char* lineEnd = parser.plainRow(p, end, true, r);
            if (!lineEnd) {
                state.SkipWithError("a row is not plain");
                return;
            }
            sum += r.temperature + r.time.month;
            p = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * data.count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.text.size()));
}

void splitRows(benchmark::State& state, bool epw, RecordParser::Parts parts) {
    const Rows& data = rows(epw);
    RecordParser parser(data.layout, false, parts);
    const char* end = data.text.data() + data.text.size();
    for (auto _ : state) {
        RawRecord r;
        double sum = 0;
        std::int64_t line = 0;
        for (const char* p = data.text.data(); p < end;) {
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            std::string_view row(p, static_cast<std::size_t>(nl - p));
            if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
            parser.splitRow(row, ++line, r);
            sum += r.temperature + r.time.month;
            p = nl + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * data.count);
}

void lineEnds(benchmark::State& state, bool epw) {
    const Rows& data = rows(epw);
    const char* end = data.text.data() + data.text.size();
    for (auto _ : state) {
        std::int64_t lines = 0;
        for (const char* p = data.text.data(); p < end; ++lines)
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) + 1;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * data.count);
}

using Parts = RecordParser::Parts;
BENCHMARK_CAPTURE(lineEnds, epw, true);
BENCHMARK_CAPTURE(plainRows, epw_times, true, Parts::Times);
BENCHMARK_CAPTURE(plainRows, epw_values, true, Parts::Values);
BENCHMARK_CAPTURE(plainRows, epw_all, true, Parts::All);
BENCHMARK_CAPTURE(splitRows, epw_times, true, Parts::Times);
BENCHMARK_CAPTURE(splitRows, epw_values, true, Parts::Values);
BENCHMARK_CAPTURE(lineEnds, tmy3, false);
BENCHMARK_CAPTURE(plainRows, tmy3_times, false, Parts::Times);
BENCHMARK_CAPTURE(plainRows, tmy3_values, false, Parts::Values);
BENCHMARK_CAPTURE(splitRows, tmy3_times, false, Parts::Times);
BENCHMARK_CAPTURE(splitRows, tmy3_values, false, Parts::Values);

}  // namespace
}  // namespace tembrix
