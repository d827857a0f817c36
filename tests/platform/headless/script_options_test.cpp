#include "platform/headless/script_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace tembrix {
namespace {

struct Parsed {
    std::optional<int> status;
    ScriptOptions options;
    std::string err;
};

Parsed parse(const std::vector<std::string>& args) {
    Parsed p;
    std::ostringstream out, err;
    p.status = parseScriptOptions(args, p.options, out, err);
    p.err = err.str();
    return p;
}

TEST(ScriptOptions, ArgumentsBecomeSettings) {
    test::TempDir dir;
    const Parsed p =
        parse({"--dir", dir.path().string(), "--date", "07-04-2030", "--mono", "--keys", "5{Enter}", "--text", "t.txt",
               "--attrs", "a.txt", "--png", "p.png", "--snap", "s", "--commands", "c.txt"});
    ASSERT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.dir, dir.path());
    EXPECT_EQ(p.options.date, "07-04-2030");
    EXPECT_TRUE(p.options.monochrome);
    EXPECT_EQ(p.options.keys, "5{Enter}");
    EXPECT_EQ(p.options.textOut + p.options.attrsOut + p.options.pngOut + p.options.snapPrefix + p.options.commandsOut,
              "t.txta.txtp.pngsc.txt");

    // The keys file is taken byte for byte; line ends are the key script's to ignore.
    dir.write("keys.txt", "5\r\n{Enter}\n");
    const Parsed fromFile = parse({"--keys-file", (dir.path() / "keys.txt").string()});
    ASSERT_FALSE(fromFile.status) << fromFile.err;
    EXPECT_EQ(fromFile.options.keys, "5\r\n{Enter}\n");
    EXPECT_FALSE(fromFile.options.monochrome);
}

TEST(ScriptOptions, UnusableArgumentsAreUsageErrors) {
    test::TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--keys", "x", "--dir", missing}, "--dir needs a directory, got " + missing},
        {{"--keys", "x", "--date", "13-01-2027"}, "--date needs MM-DD-YYYY, got 13-01-2027"},
        {{"--keys-file", missing}, "cannot read keys file " + missing},
        {{"--mono"}, "give --keys or --keys-file"},
        {{"--keys", "{Bogus}"}, ""},
        {{"--keys", "x", "--keys-file", missing}, ""},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.args.back();
        EXPECT_TRUE(p.err.starts_with("tembrix-script: " + c.message)) << p.err;
        EXPECT_TRUE(p.err.ends_with("\n(tembrix-script --help tells how to use it)\n")) << p.err;
    }
}

}  // namespace
}  // namespace tembrix
