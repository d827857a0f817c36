// The command-line convention every program shares, in-process and through
// the built programs.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include <sys/wait.h>

#include "support/test_support.h"

namespace tembrix {
namespace {

struct Parsed {
    std::optional<int> status;
    std::string out, err;
    std::string name;
    bool flag = false;
    std::vector<std::string> files;
};

Parsed parse(const std::vector<std::string>& args) {
    Parsed p;
    CommandLine commandLine("demo", "Usage: demo [--name N] [--flag] FILE...\n");
    commandLine.app().add_option("--name", p.name);
    commandLine.app().add_flag("--flag", p.flag);
    commandLine.app().add_option("files", p.files);
    std::ostringstream out, err;
    p.status = commandLine.parse(args, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

const std::regex kVersion("tembrix 2\\.1\\.[0-9]+\n");

TEST(CommandLine, TakesBothValueFormsAndTheLastOfARepeatedOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--name", "a b", "f1"}, {"--name=a b", "f1"}, {"--name", "x", "f1", "--name=a b"}}) {
        const Parsed p = parse(args);
        EXPECT_FALSE(p.status) << args.front();
        EXPECT_EQ(p.name, "a b");
        EXPECT_EQ(p.files, std::vector<std::string>{"f1"});
        EXPECT_EQ(p.out + p.err, "");
    }
    const Parsed dashes = parse({"--flag", "--", "--name"});
    EXPECT_TRUE(dashes.flag);
    EXPECT_EQ(dashes.files, std::vector<std::string>{"--name"});
}

TEST(CommandLine, HelpAndVersionGoToStdoutUsageErrorsToStderrWithStatus2) {
    const Parsed help = parse({"f1", "--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, "Usage: demo [--name N] [--flag] FILE...\n");
    EXPECT_EQ(help.err, "");
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, kVersion)) << version.out;
    EXPECT_EQ(version.err, "");

    const struct {
        std::vector<std::string> args;
        const char* message;
    } errors[] = {
        {{"--bogus"}, "demo: unknown option --bogus\n"},
        {{"-x", "f1"}, "demo: unknown option -x\n"},
        {{"--name"}, "demo: --name needs a value\n"},
        // A control byte of an argument never reaches the terminal.
        {{"--bo\x1b[2Jgus"}, "demo: unknown option --bo?[2Jgus\n"},
        {{"--bo\xC2\x9B"
          "2Jgus"},
         "demo: unknown option --bo?2Jgus\n"},
    };
    for (const auto& c : errors) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.message;
        EXPECT_EQ(p.out, "") << c.message;
        EXPECT_TRUE(p.err.starts_with(c.message)) << p.err;
        EXPECT_NE(p.err.find("demo --help"), std::string::npos) << p.err;
    }
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Runs a built program with no terminal and no display.
ProgramRun runProgram(const std::string& program, const std::string& args) {
    test::TempDir dir;
    const std::string command =
        "cd " + test::shellQuote(dir.path().string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
        test::shellQuote(std::string(TEMBRIX_BIN_DIR) + "/" + program) + " " + args + " </dev/null >out 2>err";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = dir.read("out");
    run.err = dir.read("err");
    return run;
}

TEST(CommandLine, EveryProgramAnswersHelpAndVersionWithoutStartingAndRefusesUnknownOptions) {
    for (const std::string program :
         {"tembrix", "tembrix-window", "tembrix-script", "tembrix-prep", "tembrix-report", "tembrix-gen-stations"}) {
        if (program == "tembrix-window" && !TEMBRIX_WITH_WINDOW) continue;
        if (!std::filesystem::exists(std::string(TEMBRIX_BIN_DIR) + "/" + program)) {
            ADD_FAILURE() << program << " is not built";
            continue;
        }
        const ProgramRun version = runProgram(program, "--version");
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_TRUE(std::regex_match(version.out, kVersion)) << program << ": " << version.out;
        EXPECT_EQ(version.err, "") << program;

        const ProgramRun help = runProgram(program, "--help");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_TRUE(help.out.starts_with("Usage: " + program + " ")) << program << ": " << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program;
        EXPECT_EQ(help.err, "") << program;

        const ProgramRun bad = runProgram(program, "--bogus=1");
        EXPECT_EQ(bad.status, 2) << program;
        EXPECT_EQ(bad.out, "") << program;
        EXPECT_TRUE(bad.err.starts_with(program + ": unknown option --bogus")) << program << ": " << bad.err;
    }
}

// A --dir that is no directory and a --date that is no day are usage errors,
// not a session run somewhere else or on another day.
TEST(CommandLine, ScriptRefusesADirThatIsNoneAndADateThatIsNoDay) {
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"--dir /nonexistent/dir --keys x", 2, "tembrix-script: --dir needs a directory, got /nonexistent/dir"},
        {"--dir /dev/null --keys x", 2, "tembrix-script: --dir needs a directory"},
        {"--date 13-01-2026 --keys x", 2, "tembrix-script: --date needs MM-DD-YYYY"},
        {"--date 04-31-2026 --keys x", 2, "tembrix-script: --date needs MM-DD-YYYY"},
        {"--date 02-29-2023 --keys x", 2, "tembrix-script: --date needs MM-DD-YYYY"},
        {"--date 2026-12-23 --keys x", 2, "tembrix-script: --date needs MM-DD-YYYY"},
        {"--date 02-29-2024 --keys x --dir .", 0, ""},
        {"--date 12-31-1999 --keys x", 0, ""},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram("tembrix-script", c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with(c.message)) << c.args << "\n" << run.err;
    }
}

}  // namespace
}  // namespace tembrix
