// Presenting one frame in the window: the screen model rendered in the VGA
// palette, uploaded and shown by SDL. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "platform/headless/script_runner.h"
#include "platform/window/command_screen.h"
#include "platform/window/window_frame.h"
#include "platform/window/window_host.h"
#include "screen/font.h"

namespace tembrix {
namespace {

PcScreen screenAfter(const std::string& keys) {
    ScriptOptions options;
    options.dir = TEMBRIX_STATIONS;
    options.keys = keys;
    return runScript(options).screen;
}

const PcScreen& mainMenu() {
    static const PcScreen screen = screenAfter("{Enter}");
    return screen;
}

const PcScreen& jointMap() {
    static const PcScreen screen = screenAfter("{Enter}5{Enter}a{Enter}1{Enter}");
    return screen;
}

// A window for the benchmark; none, with the benchmark skipped, where no
// window can open (no display).
std::unique_ptr<WindowHost> openWindow(benchmark::State& state) {
    try {
        return std::make_unique<WindowHost>(defaultFont(), WindowOptions{});
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void presentFrames(benchmark::State& state, PcScreen screen) {
    const std::unique_ptr<WindowHost> host = openWindow(state);
    if (!host) return;
    std::uint8_t flip = 0;
    for (auto _ : state) {
        // A change every frame, as when the program draws.
        if (screen.mode == 12)
            screen.pixels[0] = flip;
        else
            screen.textCell(25, 80).ch = flip;
        ++flip;
        host->present(screen);
    }
}

// One cell or one pixel changed per frame, as in a menu or a cross-hair step.
void BM_WindowPresentTextScreen(benchmark::State& state) { presentFrames(state, mainMenu()); }
BENCHMARK(BM_WindowPresentTextScreen)->Unit(benchmark::kMillisecond);

void BM_WindowPresentChart(benchmark::State& state) { presentFrames(state, jointMap()); }
BENCHMARK(BM_WindowPresentChart)->Unit(benchmark::kMillisecond);

// Every row new: two charts that differ in every pixel, shown in turn.
void BM_WindowPresentWholeChart(benchmark::State& state) {
    const std::unique_ptr<WindowHost> host = openWindow(state);
    if (!host) return;
    PcScreen frames[2] = {jointMap(), jointMap()};
    for (auto& p : frames[1].pixels) p ^= 1;
    int i = 0;
    for (auto _ : state) host->present(frames[i++ & 1]);
}
BENCHMARK(BM_WindowPresentWholeChart)->Unit(benchmark::kMillisecond);

// A change of screen mode: the whole window redrawn, borders included.
void BM_WindowPresentModeChange(benchmark::State& state) {
    const std::unique_ptr<WindowHost> host = openWindow(state);
    if (!host) return;
    int i = 0;
    for (auto _ : state) host->present(i++ & 1 ? jointMap() : mainMenu());
}
BENCHMARK(BM_WindowPresentModeChange)->Unit(benchmark::kMillisecond);

// The part of a frame that is ours: the model to ARGB pixels.
void BM_WindowFramePixels(benchmark::State& state) {
    const PcScreen& screen = jointMap();
    std::vector<std::uint32_t> argb;
    for (auto _ : state) {
        expandToArgb(renderScreen(screen, defaultFont()), argb);
        benchmark::DoNotOptimize(argb.data());
    }
}
BENCHMARK(BM_WindowFramePixels)->Unit(benchmark::kMillisecond);

// The whole chart into a 1920 x 1080 window (a maximised one on a 1080p
// desktop): smoothed at 2.25, as the window's default draws it there, against
// the sharp 2x copy it would be with --scale sharp.
void drawWholeChart(benchmark::State& state, ScaleChoice choice) {
    const NibbleFrame frame = packFrame(renderScreen(jointMap(), defaultFont()).pixels, kGraphicsWidth);
    const Placement place = placeScreen(1920, 1080, frame.width, frame.height, choice);
    std::vector<std::uint32_t> window(1920 * 1080);
    const PixelTarget target{window.data(), 1920, 1920, 1080};
    for (auto _ : state) {
        if (place.smoothed())
            smoothRows(frame, {0, frame.height}, place, target, {}, {}, 0);
        else
            scaleRows(frame, {0, frame.height}, place, target, {});
        benchmark::DoNotOptimize(window.data());
    }
}
void BM_WindowSmoothWholeChart1080p(benchmark::State& state) { drawWholeChart(state, {}); }
BENCHMARK(BM_WindowSmoothWholeChart1080p)->Unit(benchmark::kMillisecond);
void BM_WindowSharpWholeChart1080p(benchmark::State& state) { drawWholeChart(state, {ScaleChoice::Mode::Sharp, 1}); }
BENCHMARK(BM_WindowSharpWholeChart1080p)->Unit(benchmark::kMillisecond);

// A full command screen (the shell's 80 x 25 cells) drawn with the PC font.
void BM_CommandScreenRender(benchmark::State& state) {
    CommandScreen screen;
    std::string text;
    for (int row = 0; row < 25; ++row)
        text += "\x1b[3" + std::to_string(row % 8) + "m" + std::string(79, 'a' + row % 26) + "\r\n";
    screen.feed(text);
    std::vector<std::uint32_t> argb;
    for (auto _ : state) {
        screen.render(argb, defaultFont(), true);
        benchmark::DoNotOptimize(argb.data());
    }
}
BENCHMARK(BM_CommandScreenRender)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrix
