// The terminal host on a pseudo-terminal: what the keyboard bytes become.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "support/pty_terminal.h"

namespace tembrix {
namespace {

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(TerminalHost, KeySequencesBecomeOneKeyEach) {
    test::PtyTerminal pty;
    const std::pair<const char*, std::string> cases[] = {
        {"\033OA", ext('H')},   {"\033OD", ext('K')}, {"\033OP", ext(59)}, {"\033[21~", ext(68)},
        {"\033[3~", ext(83)},   {"\033OH", ext(71)},  {"\033[6~", ext(81)}, {"\r", "\r"},
        {"\177", "\b"},         {"H", "H"},           {"\xC3\xA9", "\x82"},
    };
    for (const auto& [bytes, key] : cases) {
        ASSERT_TRUE(pty.type(bytes));
        EXPECT_EQ(pty.nextKey(1000), key) << "bytes " << bytes + 1;
        EXPECT_EQ(pty.host().pollKey(), "") << "after " << bytes + 1;
    }
}

TEST(TerminalHost, EscapeAloneArrivesQuicklyAndArrowsAreNeverEscapePlusLetters) {
    test::PtyTerminal pty;
    ASSERT_TRUE(pty.type("\033"));
    double elapsed = 0;
    EXPECT_EQ(pty.nextKey(2000, &elapsed), "\033");
    std::printf("Esc delivered after %.1f ms\n", elapsed);
    EXPECT_LT(elapsed, 150.0);  // 25 ms of ESCDELAY plus one poll; loose for loaded machines
    // An arrow whose bytes arrive in two reads is still one key.
    ASSERT_TRUE(pty.type("\033"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(pty.type("OB"));
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pty.host().pollKey(), "");
}

TEST(TerminalHost, TwoEqualKeysArrivingTogetherAreTwoKeystrokes) {
    test::PtyTerminal pty;
    ASSERT_TRUE(pty.type("\033OB\033OB"));
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    EXPECT_EQ(pty.host().pollKey(), "");  // the gap between two keystrokes
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
}

TEST(TerminalHost, ReportsTheLocalDate) {
    test::PtyTerminal pty;
    const std::time_t now = std::time(nullptr);
    char expected[16];
    std::strftime(expected, sizeof expected, "%m-%d-%Y", std::localtime(&now));
    EXPECT_EQ(pty.host().currentDate(), expected);
    EXPECT_FALSE(pty.host().displayIsMonochrome());
}

}  // namespace
}  // namespace tembrix
