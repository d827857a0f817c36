// The terminal host on a pseudo-terminal: what the keyboard bytes become.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "screen/pc_screen.h"
#include "support/pty_terminal.h"

namespace tembrix {
namespace {

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(TerminalHost, KeySequencesBecomeOneKeyEach) {
    test::PtyTerminal pty;
    const std::pair<const char*, std::string> cases[] = {
        {"\033OA", ext('H')}, {"\033OD", ext('K')}, {"\033OP", ext(59)},  {"\033[21~", ext(68)},
        {"\033[3~", ext(83)}, {"\033OH", ext(71)},  {"\033[6~", ext(81)}, {"\r", "\r"},
        {"\177", "\b"},       {"H", "H"},           {"\xC3\xA9", "\x82"},
    };
    for (const auto& [bytes, key] : cases) {
        ASSERT_TRUE(pty.type(bytes));
        EXPECT_EQ(pty.nextKey(1000), key) << "bytes " << bytes + 1;
        EXPECT_EQ(pty.host().pollKey(), "") << "after " << bytes + 1;
    }
}

TEST(TerminalHost, EscapeAloneArrivesQuicklyAndArrowsAreNeverEscapePlusLetters) {
    test::PtyTerminal pty;
    // The yardstick, measured now on this machine: an ordinary key, and a
    // 25 ms wait as long as the escape delay the host sets.
    ASSERT_TRUE(pty.type("x"));
    double plain = 0;
    EXPECT_EQ(pty.nextKey(2000, &plain), "x");
    EXPECT_EQ(pty.host().pollKey(), "");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const double delay = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(pty.type("\033"));
    double elapsed = 0;
    EXPECT_EQ(pty.nextKey(3000, &elapsed), "\033");
    std::printf("Esc delivered after %.1f ms; a key after %.1f ms, a 25 ms wait took %.1f ms\n", elapsed, plain, delay);
    // A key plus the escape delay; the terminal library's own second would be 25 times that.
    EXPECT_LT(elapsed, 3 * (plain + delay));
    // An arrow whose bytes arrive in two reads is still one key.
    ASSERT_TRUE(pty.type("\033"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(pty.type("OB"));
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pty.host().pollKey(), "");
}

TEST(TerminalHost, MouseReportsAreSwitchedOnAndNeverBecomeKeys) {
    test::PtyTerminal pty;
    pty.record();
    ASSERT_TRUE(pty.type("\033[<0;31;1M\033[<0;31;1mx\033[<64;2;3M\033OB"));
    EXPECT_EQ(pty.nextKey(1000), "x");
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    EXPECT_EQ(pty.nextKey(100), "");
    pty.closeHost();
    EXPECT_NE(pty.output().find("\033[?1006l\033[?1000l"), std::string::npos);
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

// The raster size of the first sixel image in what the host wrote.
std::string sixelSize(const std::string& out) {
    const std::string start = "\033P0;1;0q\"1;1;";
    const auto at = out.find(start);
    if (at == std::string::npos) return "(no sixel image)";
    return out.substr(at + start.size(), out.find('#', at) - at - start.size());
}

PcScreen blankChart() {
    PcScreen chart;
    chart.mode = 12;
    return chart;
}

TEST(TerminalHost, SixelImagesKeepToTheTerminalsLimitAndKeysTypedMeanwhileStay) {
    // 160 x 62 cells of 8 x 16 pixels have room for the chart at 1280 x 960.
    const std::pair<const char*, const char*> cases[] = {
        {"\033[?2;0;4096;4096S\033[?63;4c", "1280;960"},
        {"\033[?2;0;800;400S\033[?63;4c", "533;399"},
        {"\033[?63;4c", "640;480"},  // no answer to the size query: the common 1000 x 1000
        {"", "640;480"},             // no answer at all, for 200 ms
    };
    for (const auto& [answers, size] : cases) {
        test::PtyTerminal pty(160, 62, GraphicsMode::Sixel);
        pty.answerQueriesWith(answers);
        pty.record();
        ASSERT_TRUE(pty.type("a\033OB\xC3\xA9"));
        pty.host().present(blankChart());
        const std::string out = pty.output();
        EXPECT_NE(out.find("\033[?2;1S\033[c"), std::string::npos) << answers;
        EXPECT_EQ(sixelSize(out), size) << answers;
        EXPECT_EQ(pty.nextKey(1000), "a") << answers;
        EXPECT_EQ(pty.nextKey(1000), ext('P')) << answers;
        EXPECT_EQ(pty.nextKey(1000), "\x82") << answers;
        // Asked once only.
        pty.host().present(PcScreen{});
        pty.host().present(blankChart());
        const std::string again = pty.output();
        EXPECT_EQ(again.find("\033[?2;1S", again.find("\033[?2;1S") + 1), std::string::npos) << answers;
    }
}

TEST(TerminalHost, SymbolChartsAskA24RowTerminalToGrowAndGiveItsSizeBack) {
    for (const bool grows : {true, false}) {
        test::PtyTerminal pty(80, 24);
        pty.answerQueriesWith("\033[8;24;80t\033[?1;2c");
        pty.allowResizing(grows);
        pty.record();
        pty.host().present(PcScreen{});
        pty.host().present(blankChart());
        const std::string out = pty.output();
        EXPECT_NE(out.find("\033[18t\033[c"), std::string::npos) << grows;
        EXPECT_NE(out.find("\033[8;30;80t"), std::string::npos) << grows;
        EXPECT_EQ(pty.rows(), grows ? 30 : 24);
        EXPECT_EQ(out.find("Charts drawn as symbols need 80 x 30; the menus need 80 x 24.") == std::string::npos,
                  grows);
        pty.record();
        pty.closeHost();
        EXPECT_EQ(pty.output().find("\033[8;24;80t") != std::string::npos, grows) << grows;
    }
}

}  // namespace
}  // namespace tembrix
