#include "platform/window/window_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace tembrix {
namespace {

TEST(WindowOptions, SettingsComeFromTheEnvironment) {
    test::EnvironmentList env{"NO_COLOR=yes", "SHELL=/bin/dash", "PAGER=less -R", "PATH=/usr/bin",
                              "TEMBRIX_WINDOW_SNAPSHOT=/tmp/frame.png"};
    WindowOptions options;
    std::ostringstream out, err;
    EXPECT_FALSE(parseWindowOptions({}, env.list(), options, out, err));
    EXPECT_TRUE(options.monochrome);
    EXPECT_EQ(options.commands.shell, "/bin/dash");
    EXPECT_EQ(options.commands.pager, "less -R");
    EXPECT_EQ(options.commands.path, "/usr/bin");
    EXPECT_EQ(options.snapshotPath, "/tmp/frame.png");
    EXPECT_EQ(out.str() + err.str(), "");

    test::EnvironmentList none{"NO_COLOR="};
    WindowOptions plain;
    EXPECT_FALSE(parseWindowOptions({}, none.list(), plain, out, err));
    EXPECT_FALSE(plain.monochrome) << "an empty NO_COLOR is no request";
    EXPECT_EQ(plain.snapshotPath, "");
    EXPECT_EQ(plain.title, "tembrix");
}

TEST(WindowOptions, VersionEndsAtOnceAndAStrayArgumentIsAUsageError) {
    test::EnvironmentList env{};
    WindowOptions options;
    std::ostringstream out, err;
    EXPECT_EQ(parseWindowOptions({"--version"}, env.list(), options, out, err), 0);
    EXPECT_TRUE(out.str().starts_with("tembrix ")) << out.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(parseWindowOptions({"station.crs"}, env.list(), options, out2, err2), 2);
    EXPECT_EQ(err2.str(),
              "tembrix-window: unexpected argument 'station.crs'\n(tembrix-window --help tells how to use it)\n");
}

TEST(WindowOptions, ScaleNamesSharpFitOrAWholeFactor) {
    test::EnvironmentList env{};
    struct Case {
        std::vector<std::string> args;
        ScaleChoice expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"--scale", "sharp"}, {ScaleChoice::Mode::Sharp, 1}},
        {{"--scale=fit"}, {ScaleChoice::Mode::Fit, 1}},
        {{"--scale", "3"}, {ScaleChoice::Mode::Fixed, 3}},
        {{"--scale", "10"}, {ScaleChoice::Mode::Fixed, 10}},
    };
    for (const Case& c : cases) {
        WindowOptions options;
        std::ostringstream out, err;
        EXPECT_FALSE(parseWindowOptions(c.args, env.list(), options, out, err)) << err.str();
        EXPECT_EQ(options.scale, c.expected) << (c.args.empty() ? "" : c.args.back());
    }
    for (const std::string bad : {"0", "11", "2x", "-1", "Sharp", "1.5", ""}) {
        WindowOptions options;
        std::ostringstream out, err;
        EXPECT_EQ(parseWindowOptions({"--scale", bad}, env.list(), options, out, err), 2) << bad;
        EXPECT_EQ(err.str(),
                  "tembrix-window: --scale takes sharp, fit or a whole number from 1 to 10\n"
                  "(tembrix-window --help tells how to use it)\n")
            << bad;
    }
}

}  // namespace
}  // namespace tembrix
