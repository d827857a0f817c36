#include <gtest/gtest.h>

#include "platform/terminal/graphics_detect.h"

namespace tembrix {
namespace {

TEST(GraphicsDetect, Da1ParameterFourMeansSixel) {
    const std::pair<const char*, bool> cases[] = {
        {"\033[?63;1;2;4;6;9;15;16;22;28c", true},        // xterm -ti vt340
        {"\033[?64;1;2;6;9;15;16;17;18;21;22;28c", false},  // default xterm
        {"\033[?1;2c", false},                             // tmux
        {"\033[?4c", true},
        {"\033[?62;4c", true},
        {"\033[?64;14;24c", false},  // 14 and 24 are not 4
        {"\033[?62;4", false},        // cut off before the final c
        {"", false},
        {"garbage\033[?65;4;1c", true},
    };
    for (const auto& [reply, sixel] : cases) EXPECT_EQ(da1ReportsSixel(reply), sixel) << reply + 1;
}

TEST(GraphicsDetect, OverrideThenDatabaseThenDeviceAttributes) {
    struct Case {
        GraphicsClues clues;
        GraphicsMode expected;
    };
    const Case cases[] = {
        {{"", false, false, false, ""}, GraphicsMode::Symbols},
        {{"", true, false, false, ""}, GraphicsMode::Kitty},
        {{"", false, true, false, ""}, GraphicsMode::Iterm},
        {{"", false, false, true, ""}, GraphicsMode::Sixel},
        {{"", false, false, false, "\033[?63;4c"}, GraphicsMode::Sixel},
        {{"symbols", true, false, false, ""}, GraphicsMode::Symbols},
        {{"sixel", false, false, false, ""}, GraphicsMode::Sixel},
        {{"kitty", false, false, false, "\033[?63;4c"}, GraphicsMode::Kitty},
        {{"iterm", false, false, false, ""}, GraphicsMode::Iterm},
        {{"SIXEL", true, false, false, ""}, GraphicsMode::Sixel},
        {{"pixels", true, false, false, ""}, GraphicsMode::Kitty},  // unknown value: detection decides
        {{"bogus", false, false, false, ""}, GraphicsMode::Symbols},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseGraphicsMode(c.clues), c.expected) << "override '" << c.clues.override << "'";
}

}  // namespace
}  // namespace tembrix
