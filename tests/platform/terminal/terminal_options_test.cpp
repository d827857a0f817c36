#include "platform/terminal/terminal_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace tembrix {
namespace {

TEST(TerminalOptions, SettingsComeFromTheEnvironment) {
    test::EnvironmentList env{"NO_COLOR=1",         "SHELL=/bin/zsh", "PAGER=most -s",
                              "PATH=/opt/bin:/bin", "TERM=xterm",     "TEMBRIX_GRAPHICS=sixel"};
    TerminalOptions options;
    std::ostringstream out, err;
    EXPECT_FALSE(parseTerminalOptions({}, env.list(), options, out, err));
    EXPECT_TRUE(options.monochrome);
    EXPECT_EQ(options.commands.shell, "/bin/zsh");
    EXPECT_EQ(options.commands.pager, "most -s");
    EXPECT_EQ(options.commands.path, "/opt/bin:/bin");
    EXPECT_EQ(options.graphicsOverride, "sixel");
    EXPECT_EQ(out.str() + err.str(), "");

    // NO_COLOR counts only with a value; nothing set leaves the defaults.
    for (const char* noColor : {"NO_COLOR=", "NO_COLORS=1"}) {
        test::EnvironmentList other{noColor};
        TerminalOptions plain;
        EXPECT_FALSE(parseTerminalOptions({}, other.list(), plain, out, err));
        EXPECT_FALSE(plain.monochrome) << noColor;
        EXPECT_EQ(plain.commands.shell, "");
        EXPECT_EQ(plain.graphicsOverride, "");
    }
}

TEST(TerminalOptions, TrueColourWhereColortermSaysSo) {
    const std::pair<const char*, bool> cases[] = {
        {"COLORTERM=truecolor", true}, {"COLORTERM=24bit", true},        {"COLORTERM=", false},
        {"COLORTERM=yes", false},      {"COLORTERM_X=truecolor", false},
    };
    for (const auto& [setting, trueColour] : cases) {
        test::EnvironmentList env{setting};
        TerminalOptions options;
        std::ostringstream out, err;
        EXPECT_FALSE(parseTerminalOptions({}, env.list(), options, out, err));
        EXPECT_EQ(options.trueColour, trueColour) << setting;
    }
}

TEST(TerminalOptions, HelpEndsAtOnceAndAnUnknownOptionIsAUsageError) {
    test::EnvironmentList env{};
    TerminalOptions options;
    std::ostringstream out, err;
    EXPECT_EQ(parseTerminalOptions({"--help"}, env.list(), options, out, err), 0);
    EXPECT_TRUE(out.str().starts_with("Usage: tembrix [--help] [--version]\n")) << out.str();
    EXPECT_NE(out.str().find("NO_COLOR"), std::string::npos);
    std::ostringstream out2, err2;
    EXPECT_EQ(parseTerminalOptions({"--mono"}, env.list(), options, out2, err2), 2);
    EXPECT_EQ(err2.str(), "tembrix: unknown option --mono\n(tembrix --help tells how to use it)\n");
}

}  // namespace
}  // namespace tembrix
