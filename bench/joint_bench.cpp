// What the user waits for on the joint map: the map pass with the EEI pass
// over a station file, and the whole map screen from GO to a PNG frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "charts/effectiveness_indices.h"
#include "charts/joint_map.h"
#include "host/drawing_host.h"
#include "screen/console.h"
#include "screen/font.h"
#include "screen/screen_image.h"
#include "state/app_state.h"

namespace tembrix {
namespace {

// The largest shipped CRS file (r692a28.crs), or else a generated file of every cell of the
// map (-10..40 degrees by 0..100 per cent, the most a station file holds).
std::filesystem::path stationFile() {
    namespace fs = std::filesystem;
    fs::path best;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(TEMBRIX_STATIONS, ec)) {
        if (e.path().extension() == ".crs" && e.file_size() > size) {
            best = e.path();
            size = e.file_size();
        }
    }
    if (!best.empty()) return best;
    const fs::path generated = fs::temp_directory_path() / "tembrix-bench-full.crs";
    std::ofstream out(generated, std::ios::binary);
    for (int t = -10; t <= 40; ++t)
        for (int rh = 0; rh <= 100; ++rh) out << t << ' ' << rh << ' ' << ((t * 7 + rh * 3) % 25) / 100.0 << "\r\n";
    return generated;
}

struct Setup {
    std::filesystem::path file = stationFile();
    DrawingHost host;
    Console con{host, defaultFont(), FileContext{file.parent_path(), {}}};
    AppState state;
    ChartFrame frame;
    JointMapOptions all{1, 1, 1, 1, 1};

    Setup() {
        state.dataFile = file.filename().string();
        state.stationLabel = "[Bench]";
        state.ps = {10, 30, 55, 85};
        state.stageWidth = 4;
        const AwsStage stages[] = {{{8, 95}, {13, 95}, {13, 45}, {8, 45}},
                                   {{14, 95}, {18, 92}, {18, 45}, {14, 45}},
                                   {{19, 90}, {23, 86}, {23, 45}, {19, 45}},
                                   {{24, 84}, {28, 78}, {28, 45}, {24, 45}},
                                   {{29, 75}, {33, 65}, {33, 40}, {29, 42}}};
        state.aws.stageCount = 5;
        for (int i = 0; i < 5; ++i) state.aws.stages[i] = stages[i];
    }
};

// The anchor of the index passes: read the station file's bytes and count
// its lines, the least any reading of it costs.
void BM_ReadStationFile(benchmark::State& st) {
    Setup s;
    std::vector<char> buffer(64 * 1024);
    for (auto _ : st) {
        std::FILE* f = std::fopen(s.file.c_str(), "rb");
        if (!f) {
            st.SkipWithError("cannot open the station file");
            return;
        }
        std::size_t lines = 0;
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f))
            lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    st.SetLabel(s.file.filename().string());
}
BENCHMARK(BM_ReadStationFile)->Unit(benchmark::kMicrosecond);

// What GO computes, without drawing: the map pass (every record's class
// colour, WEI on the way) and the EEI pass, sharing one read of the file.
void BM_JointMapPasses(benchmark::State& st) {
    Setup s;
    const FileContext files{s.file.parent_path(), {}};
    for (auto _ : st) {
        CrsRecords records(files, s.state.dataFile);
        CrsRecords::Pass map = records.pass();
        float wei = 0;
        int colours = 0;
        while (auto r = map.next()) {
            if (r->probability <= 0) continue;
            colours += mapColour(r->probability);
            weiStep(s.state.ps, *r, wei);
        }
        benchmark::DoNotOptimize(colours);
        benchmark::DoNotOptimize(wei);
        benchmark::DoNotOptimize(eeiPass(records, s.state.ps, s.state.aws));
    }
    st.SetLabel(s.file.filename().string());
}
BENCHMARK(BM_JointMapPasses)->Unit(benchmark::kMicrosecond);

// The two passes as the map screen runs them, cells and progress lines drawn.
void BM_MapPassAndEeiPass(benchmark::State& st) {
    Setup s;
    openChartScreen(s.con);
    s.con.setWorldWindow(-15, -5, 45, 105);
    for (auto _ : st) {
        CrsRecords records(s.con.files(), s.state.dataFile);
        benchmark::DoNotOptimize(mapPass(s.state, s.con, s.all, records));
        benchmark::DoNotOptimize(eeiPass(s.state, s.con, records));
    }
    st.SetLabel(s.file.filename().string());
}
BENCHMARK(BM_MapPassAndEeiPass)->Unit(benchmark::kMillisecond);

// The passes alone, without a screen (what a report computes).
void BM_IndexPassesWithoutScreen(benchmark::State& st) {
    Setup s;
    const FileContext files{s.file.parent_path(), {}};
    for (auto _ : st) {
        benchmark::DoNotOptimize(weiOnlyPass(files, s.state.dataFile, s.state.ps));
        benchmark::DoNotOptimize(eeiPass(files, s.state.dataFile, s.state.ps, s.state.aws));
    }
    st.SetLabel(s.file.filename().string());
}
BENCHMARK(BM_IndexPassesWithoutScreen)->Unit(benchmark::kMillisecond);

// GO to the presented frame: the whole map screen, then the PNG of it.
void BM_JointMapFrameToPng(benchmark::State& st) {
    Setup s;
    for (auto _ : st) {
        drawJointMap(s.state, s.con, s.frame, s.all);
        const auto png = encodePng(renderScreen(s.con.screen(), defaultFont()));
        benchmark::DoNotOptimize(png.data());
        s.con.setScreenMode(0);
    }
    st.SetLabel(s.file.filename().string());
}
BENCHMARK(BM_JointMapFrameToPng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
