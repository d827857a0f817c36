// The charts and look-ups that read PRB files, drawn over arbitrary bytes as
// the file of their variable: the first byte picks one of the eight screens
// of the analysis menu. A damaged file may stop a screen only with the
// reader's "Input past end of file".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charts/charts.h"
#include "fuzz_support.h"
#include "host/keys.h"
#include "screen/font.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

enum class Screen { Distribution, Cumulative, Lookup };

struct Choice {
    Screen screen;
    PrbVariable variable;
};

constexpr Choice kChoices[] = {
    {Screen::Distribution, PrbVariable::Temperature},        {Screen::Distribution, PrbVariable::RelativeHumidity},
    {Screen::Distribution, PrbVariable::WetBulbTemperature}, {Screen::Distribution, PrbVariable::WetBulbDepression},
    {Screen::Cumulative, PrbVariable::Temperature},          {Screen::Cumulative, PrbVariable::RelativeHumidity},
    {Screen::Lookup, PrbVariable::WetBulbTemperature},       {Screen::Lookup, PrbVariable::WetBulbDepression},
};

// Keys a user gives each screen: the cross hair moved both ways with the
// step changed, a value typed for the look-ups, then the keys that leave.
std::vector<std::string> keysFor(Screen screen) {
    if (screen == Screen::Lookup) return {"1", "5", "\r", "\x1B"};
    return {kKeyRight, kKeyUp, kKeyRight, kKeyRight, kKeyDown, kKeyLeft, kKeyLeft, "\r", "\x1B"};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Choice choice = kChoices[data[0] % std::size(kChoices)];
    AppState state = fuzz::shippedState();
    auto& dir = fuzz::ScratchDir::instance();
    dir.write(prbFileName(choice.variable, state.dataFile), data, size);

    fuzz::FuzzHost host(keysFor(choice.screen));
    Console con(host, defaultFont(), dir.files());
    ChartFrame frame;
    try {
        switch (choice.screen) {
        case Screen::Distribution: showDistributionChart(state, con, frame, choice.variable); break;
        case Screen::Cumulative: showCumulativeChart(state, con, frame, choice.variable); break;
        case Screen::Lookup: showCumulativeLookup(state, con, choice.variable); break;
        }
    } catch (const HostClosed&) {
    } catch (const RunError& e) {
        FUZZ_CHECK(std::string_view(e.what()) == kInputPastEnd);
    }
    return 0;
}
