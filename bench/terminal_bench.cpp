// Presenting one chart frame on a terminal in each graphics mode: the whole
// frame after a text screen, and a cross-hair step (a line pair moved by one
// pixel, or the cumulative chart's single line over an emptied data area),
// through the real terminal host onto a pseudo-terminal of 120 x 40 cells;
// symbols also on 80 x 30 and 160 x 60, which give them their smallest grid
// and one of twice its cells each way (120 x 40 gives 104 x 39).
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "charts/chart_frame.h"
#include "charts/joint_map.h"
#include "host/drawing_host.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/symbol_canvas.h"
#include "platform/terminal/symbol_grid.h"
#include "platform/terminal/terminal_host.h"
#include "screen/console.h"
#include "screen/font.h"
#include "state/app_state.h"
#include "support/pty_terminal.h"

namespace tembrix {
namespace {

// A joint map over a generated CRS file of every cell the map holds.
PcScreen chartFrame() {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "tembrix-terminal-bench.crs";
    {
        std::ofstream out(file, std::ios::binary);
        for (int t = -10; t <= 40; ++t)
            for (int rh = 0; rh <= 100; ++rh) out << t << ' ' << rh << ' ' << ((t * 7 + rh * 3) % 25) / 100.0 << "\r\n";
    }
    DrawingHost host;
    Console con(host, defaultFont(), FileContext{file.parent_path(), {}});
    AppState state;
    state.dataFile = file.filename().string();
    state.stationLabel = "[Bench]";
    state.ps = {10, 30, 55, 85};
    state.stageWidth = 4;
    state.aws.stageCount = 1;
    state.aws.stages[0] = {{8, 95}, {13, 95}, {13, 45}, {8, 45}};
    ChartFrame frame;
    drawJointMap(state, con, frame, JointMapOptions{1, 1, 1, 1, 1});
    fs::remove(file);
    return con.screen();
}

// The chart with a one-pixel cross hair at (x, y).
PcScreen withCrossHair(PcScreen screen, int x, int y) {
    for (int i = 50; i <= 600; ++i) screen.pixels[static_cast<std::size_t>(y * kGraphicsWidth + i)] = 15;
    for (int j = 40; j <= 400; ++j) screen.pixels[static_cast<std::size_t>(j * kGraphicsWidth + x)] = 15;
    ++screen.version;
    return screen;
}

void presentWholeFrame(benchmark::State& st, GraphicsMode mode, int cols = 120, int rows = 40) {
    const PcScreen chart = chartFrame();
    PcScreen text;
    test::PtyTerminal terminal(cols, rows, mode);
    std::size_t chartBytes = 0;
    for (auto _ : st) {
        st.PauseTiming();
        terminal.host().present(text);
        const std::size_t before = terminal.bytes();
        st.ResumeTiming();
        terminal.host().present(chart);
        st.PauseTiming();
        chartBytes += terminal.bytes() - before;
        st.ResumeTiming();
    }
    st.counters["bytes"] = static_cast<double>(chartBytes) / static_cast<double>(st.iterations());
}

// The cumulative chart's own cross hair: one vertical line in colour 5 moved by a pixel.
PcScreen withVerticalCrossHair(PcScreen screen, int x) {
    for (int j = 63; j <= 377; ++j) screen.pixels[static_cast<std::size_t>(j * kGraphicsWidth + x)] = 5;
    ++screen.version;
    return screen;
}

// Presents two frames in turn, one step a time, and counts the bytes a step sends.
void presentAlternately(benchmark::State& st, GraphicsMode mode, const std::array<PcScreen, 2>& frames, int cols,
                        int rows) {
    test::PtyTerminal terminal(cols, rows, mode);
    terminal.host().present(frames[1]);
    const std::size_t before = terminal.bytes();
    std::size_t i = 0;
    for (auto _ : st) terminal.host().present(frames[i++ & 1]);
    st.counters["bytes"] = static_cast<double>(terminal.bytes() - before) / static_cast<double>(st.iterations());
}

void presentVerticalCrossHairStep(benchmark::State& st, GraphicsMode mode, int cols = 120, int rows = 40) {
    PcScreen chart = chartFrame();
    std::fill(chart.pixels.begin() + 41 * kGraphicsWidth, chart.pixels.begin() + 400 * kGraphicsWidth, 0);
    // A step onto the first pixel of a cell of the symbols' grid (304 of 80 and of 160 columns).
    const SymbolGrid grid = symbolGridFor(cols, rows);
    const int x = cellBox(grid, 0, gridColumnOf(grid, 304)).x0;
    presentAlternately(st, mode, {withVerticalCrossHair(chart, x - 1), withVerticalCrossHair(chart, x)}, cols, rows);
}

void presentCrossHairStep(benchmark::State& st, GraphicsMode mode, int cols = 120, int rows = 40) {
    const PcScreen chart = chartFrame();
    presentAlternately(st, mode, {withCrossHair(chart, 300, 200), withCrossHair(chart, 301, 201)}, cols, rows);
}

BENCHMARK_CAPTURE(presentWholeFrame, symbols, GraphicsMode::Symbols)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(presentWholeFrame, symbols_80x30, GraphicsMode::Symbols, 80, 30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(presentWholeFrame, symbols_160x60, GraphicsMode::Symbols, 160, 60)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(presentWholeFrame, sixel, GraphicsMode::Sixel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(presentWholeFrame, kitty, GraphicsMode::Kitty)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(presentWholeFrame, iterm, GraphicsMode::Iterm)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(presentCrossHairStep, symbols, GraphicsMode::Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentCrossHairStep, symbols_80x30, GraphicsMode::Symbols, 80, 30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentCrossHairStep, symbols_160x60, GraphicsMode::Symbols, 160, 60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentCrossHairStep, sixel, GraphicsMode::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentCrossHairStep, kitty, GraphicsMode::Kitty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentCrossHairStep, iterm, GraphicsMode::Iterm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentVerticalCrossHairStep, symbols, GraphicsMode::Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentVerticalCrossHairStep, symbols_80x30, GraphicsMode::Symbols, 80, 30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentVerticalCrossHairStep, symbols_160x60, GraphicsMode::Symbols, 160, 60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentVerticalCrossHairStep, sixel, GraphicsMode::Sixel)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(presentVerticalCrossHairStep, kitty, GraphicsMode::Kitty)->Unit(benchmark::kMillisecond);

// The encoders alone, without a terminal.
void BM_SixelEncodeChart(benchmark::State& st) {
    const PcScreen chart = chartFrame();
    const IndexedImage frame{kGraphicsWidth, kGraphicsHeight, chart.pixels};
    std::size_t bytes = 0;
    for (auto _ : st) bytes = encodeSixel(frame).size();
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelEncodeChart)->Unit(benchmark::kMillisecond);

void BM_SymbolCanvasChart(benchmark::State& st) {
    const PcScreen chart = chartFrame();
    const SymbolGrid grid{static_cast<int>(st.range(0)), static_cast<int>(st.range(1))};
    for (auto _ : st) {
        SymbolCanvas canvas;  // a new one each time: every cell converted
        benchmark::DoNotOptimize(canvas.render(chart, defaultFont(), grid).data());
    }
}
BENCHMARK(BM_SymbolCanvasChart)->Args({80, 30})->Args({104, 39})->Args({160, 60})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
