#include <gtest/gtest.h>

#include "platform/terminal/terminal_mouse.h"

namespace tembrix {
namespace {

TEST(TerminalMouse, SgrReportsGiveButtonCellAndPress) {
    struct Case {
        const char* text;
        std::optional<MouseReport> report;
    } cases[] = {
        {"0;31;1M", MouseReport{0, 31, 1, true}},
        {"0;31;1m", MouseReport{0, 31, 1, false}},
        {"2;80;24M", MouseReport{2, 80, 24, true}},
        {"16;5;7M", MouseReport{0, 5, 7, true}},       // with Ctrl
        {"64;10;10M", MouseReport{64, 10, 10, true}},  // wheel up
        {"32;5;7M", std::nullopt},                     // a drag
        {"0;0;1M", std::nullopt},
        {"0;31M", std::nullopt},
        {"0;31;1;4M", std::nullopt},
        {"0;31;1x", std::nullopt},
        {"a;31;1M", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseMouseReport(c.text), c.report) << c.text;
}

}  // namespace
}  // namespace tembrix
