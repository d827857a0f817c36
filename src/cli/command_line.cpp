#include "cli/command_line.h"

#include <ostream>

#include "textio/printable_text.h"

namespace tembrix {

std::vector<std::string> programArguments(int argc, const char* const* argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

std::string versionText() { return "tembrix " TEMBRIX_VERSION; }

CommandLine::CommandLine(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)), app_(usage_, program_) {
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_.set_help_flag("-h,--help", "show this text");
    app_.set_version_flag("--version", versionText());
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << usage_ << std::flush;
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << versionText() << "\n" << std::flush;
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(parseErrorMessage(e), err);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return parse(programArguments(argc, argv), out, err);
}

int CommandLine::usageError(std::string_view message, std::ostream& err) const {
    err << program_ << ": " << printableUtf8Text(message) << "\n(" << program_ << " --help tells how to use it)\n"
        << std::flush;
    return 2;
}

// CLI11's own wording where ours says the same in the words of the usage texts.
std::string CommandLine::parseErrorMessage(const CLI::ParseError& e) {
    std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::vector<std::string> extras = app_.remaining();
        if (!extras.empty()) {
            const std::string& first = extras.front();
            return first.starts_with("-") ? "unknown option " + first : "unexpected argument '" + first + "'";
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.ends_with(" missing")) {
        const auto colon = what.find(':');
        if (colon != std::string::npos) return what.substr(0, colon) + " needs a value";
    }
    return what;
}

}  // namespace tembrix
