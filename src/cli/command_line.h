#pragma once
#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// The arguments after the program name.
std::vector<std::string> programArguments(int argc, const char* const* argv);

// What --version prints: "tembrix" and the version of the build.
std::string versionText();

// The command line of one of tembrix's programs, with the convention they all
// share: --help (-h) prints the program's usage text and --version the
// version, on stdout with exit status 0; --opt=value works as --opt value; a
// repeated option keeps its last value; a usage error goes to stderr, with
// the hint to --help, and exit status 2. Options are added to app().
class CommandLine {
public:
    CommandLine(std::string program, std::string usage);

    CLI::App& app() { return app_; }

    // Parses the arguments after the program name. Returns the exit status
    // when the program is to end at once (help, version, usage error), else
    // nothing.
    std::optional<int> parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    std::optional<int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // Reports a usage error found after parsing; returns the exit status 2.
    int usageError(std::string_view message, std::ostream& err) const;

private:
    std::string parseErrorMessage(const CLI::ParseError& e);

    std::string program_;
    std::string usage_;
    CLI::App app_;
};

}  // namespace tembrix
