#include <gtest/gtest.h>

#include "platform/terminal/symbol_colours.h"
#include "platform/terminal/terminal_replies.h"

namespace tembrix {
namespace {

TEST(TerminalReplies, AnswersAreSeparatedFromKeysTypedMeanwhile) {
    struct Case {
        std::string bytes;
        std::vector<std::string> answers;
        std::string keys;
        bool deviceAttributes;
    } cases[] = {
        {"\033[?2;0;1000;1000S\033[?63;1;2;4c", {"\033[?2;0;1000;1000S", "\033[?63;1;2;4c"}, "", true},
        // Keys before, between and after; an arrow and Shift-F4 end like no answer.
        {"a\033[A\033[?2;0;800;600Sb\033[1;2S\033[?1;2cc",
         {"\033[?2;0;800;600S", "\033[?1;2c"},
         "a\033[Ab\033[1;2Sc",
         true},
        {"\033[8;24;80t\033[?1;2c", {"\033[8;24;80t", "\033[?1;2c"}, "", true},
        {"\033]4;1;rgb:cdcd/0000/0000\033\\x", {"\033]4;1;rgb:cdcd/0000/0000\033\\"}, "x", false},
        {"\033]4;2;rgb:0000/cdcd/0000\a", {"\033]4;2;rgb:0000/cdcd/0000\a"}, "", false},
        // Cut off by the wait: an answer is dropped, a key's sequence kept for the decoder.
        {"q\033[?2;0;10", {}, "q", false},
        {"\033]4;1;rgb:cd", {}, "", false},
        {"\033[1;5", {}, "\033[1;5", false},
        {"\033", {}, "\033", false},
        {"\033x\r", {}, "\033x\r", false},
        {"\033[<0;12;1M", {}, "\033[<0;12;1M", false},  // a mouse report is input
    };
    for (const Case& c : cases) {
        const TerminalReplies r = splitReplies(c.bytes);
        EXPECT_EQ(r.answers, c.answers) << c.bytes.substr(1);
        EXPECT_EQ(r.keys, c.keys) << c.bytes.substr(1);
        EXPECT_EQ(r.deviceAttributes, c.deviceAttributes) << c.bytes.substr(1);
    }
}

TEST(TerminalReplies, SixelLimitFromTheAnswerElseTheCommonOne) {
    const std::pair<std::string, PixelSize> cases[] = {
        {"\033[?2;0;1000;1000S\033[?63;4c", {1000, 1000}},
        {"\033[?2;0;4096;4096S\033[?63;4c", {4096, 4096}},
        {"\033[?2;0;640;480S", {640, 480}},
        {"\033[?63;4c", {1000, 1000}},              // device attributes first: no such query
        {"\033[?2;3;0S\033[?63;4c", {1000, 1000}},  // failure status
        {"\033[?2;0;0;480S", {1000, 1000}},
        {"\033[?1;0;256S\033[?2;0;800;600S", {800, 600}},  // colour registers answered too
        {"", {1000, 1000}},
    };
    for (const auto& [bytes, size] : cases) EXPECT_EQ(sixelLimit(splitReplies(bytes)), size) << bytes.substr(1);
}

TEST(TerminalReplies, PaletteColoursOfAnyDigitCount) {
    TerminalPalette palette{};
    palette.fill(0x123456);
    const std::string answers =
        "\033]4;1;rgb:cdcd/0000/0000\033\\"  // xterm: four digits
        "\033]4;3;rgb:cd/cd/00\a"            // two, ended by BEL
        "\033]4;12;rgb:5/5/f\033\\"          // one
        "\033]4;16;rgb:ff/ff/ff\033\\"       // not one of the 16
        "\033]4;2;cmy:1/0/1\033\\"           // another colour space
        "\033]4;4;rgb:00/00\033\\"           // two channels
        "\033[?62;4c";
    EXPECT_EQ(readPalette(splitReplies(answers), palette), 3);
    EXPECT_EQ(palette[1], 0xCD0000u);
    EXPECT_EQ(palette[3], 0xCDCD00u);
    EXPECT_EQ(palette[12], 0x5555FFu);
    EXPECT_EQ(palette[2], 0x123456u);
    EXPECT_EQ(palette[4], 0x123456u);
    EXPECT_EQ(paletteQuery().substr(0, 18), "\033]4;0;?\033\\\033]4;1;?\033\\");
}

TEST(TerminalReplies, TextAreaInCells) {
    EXPECT_EQ(reportedTextArea(splitReplies("\033[8;24;80t\033[?1;2c")), (std::pair{24, 80}));
    EXPECT_EQ(reportedTextArea(splitReplies("\033[4;384;640t\033[8;40;100t")), (std::pair{40, 100}));
    EXPECT_FALSE(reportedTextArea(splitReplies("\033[?1;2c")));
    EXPECT_FALSE(reportedTextArea(splitReplies("\033[8;0;80t")));
}

}  // namespace
}  // namespace tembrix
