#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal/graphics_detect.h"

namespace tembrix {
namespace {

TEST(GraphicsDetect, Da1ParameterFourMeansSixel) {
    const std::pair<const char*, bool> cases[] = {
        {"\033[?63;1;2;4;6;9;15;16;22;28c", true},          // xterm -ti vt340
        {"\033[?64;1;2;6;9;15;16;17;18;21;22;28c", false},  // default xterm
        {"\033[?1;2c", false},                              // tmux
        {"\033[?4c", true},
        {"\033[?62;4c", true},
        {"\033[?64;14;24c", false},  // 14 and 24 are not 4
        {"\033[?62;4", false},       // cut off before the final c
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
        {{"", false, false, false, "", ""}, GraphicsMode::Symbols},
        {{"", true, false, false, "", ""}, GraphicsMode::Kitty},
        {{"", false, true, false, "", ""}, GraphicsMode::Iterm},
        {{"", false, false, true, "", ""}, GraphicsMode::Sixel},
        {{"", false, false, false, "\033[?63;4c", ""}, GraphicsMode::Sixel},
        {{"symbols", true, false, false, "", ""}, GraphicsMode::Symbols},
        {{"sixel", false, false, false, "", ""}, GraphicsMode::Sixel},
        {{"kitty", false, false, false, "\033[?63;4c", ""}, GraphicsMode::Kitty},
        {{"iterm", false, false, false, "", ""}, GraphicsMode::Iterm},
        {{"SIXEL", true, false, false, "", ""}, GraphicsMode::Sixel},
        {{"pixels", true, false, false, "", ""}, GraphicsMode::Kitty},  // unknown value: detection decides
        {{"bogus", false, false, false, "", ""}, GraphicsMode::Symbols},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseGraphicsMode(c.clues), c.expected) << "override '" << c.clues.override << "'";
}

// The terminal's side sends `first` at once, as keys typed ahead and the
// answer's start, and `rest` after restMs; the program's side asks.
struct AskedPty {
    DeviceAttributesAnswer answer;
    std::string leftUnread;  // what the program's side could still read afterwards
};
AskedPty askOnPty(const std::string& first, const std::string& rest, int restMs) {
    int master = -1, slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    EXPECT_EQ(write(master, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
        if (!rest.empty()) {
            EXPECT_EQ(write(master, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        }
    });
    AskedPty out;
    out.answer = queryDeviceAttributes(slave, 250);
    later.join();
    for (;;) {
        pollfd p{slave, POLLIN, 0};
        char buffer[64];
        ssize_t n = 0;
        if (poll(&p, 1, 100) <= 0 || (n = read(slave, buffer, sizeof buffer)) <= 0) break;
        out.leftUnread.append(buffer, static_cast<std::size_t>(n));
    }
    close(slave);
    close(master);
    return out;
}

// Keys typed before, during or after the answer all reach the program in
// their order, also when the answer comes cut off at the timeout; no part of
// the answer becomes keys.
TEST(GraphicsDetect, KeysTypedWhileTheTerminalIsAskedAreKept) {
    struct Case {
        const char* what;
        std::string first, rest;
        int restMs;
        std::string reply;
    };
    const Case cases[] = {
        {"answered at once", "ab\033[?62;4c", "cd", 50, "\033[?62;4c"},
        {"cut off at the timeout", "x\033[?63;1;", "4cyz", 450, "\033[?63;1;4c"},
        {"no answer", "q\033OA", "r", 400, ""},
    };
    for (const Case& c : cases) {
        const AskedPty asked = askOnPty(c.first, c.rest, c.restMs);
        EXPECT_EQ(asked.answer.reply, c.reply) << c.what;
        std::string keys = c.first + c.rest;
        if (!c.reply.empty()) keys.erase(keys.find("\033[?"), c.reply.size());
        EXPECT_EQ(asked.answer.keys + asked.leftUnread, keys) << c.what;
    }
}

}  // namespace
}  // namespace tembrix
