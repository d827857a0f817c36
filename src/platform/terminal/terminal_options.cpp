#include "platform/terminal/terminal_options.h"

#include <string>

#include "app/program_guide.h"
#include "cli/command_line.h"
#include "cli/environment.h"

namespace tembrix {

namespace {

constexpr const char* kUsage =
    "Usage: tembrix [--help] [--version]\n"
    "\n"
    "Runs tembrix on this terminal (at least 80 x 24; charts drawn as symbols\n"
    "need 80 x 30, which tembrix asks the terminal for, and on a larger terminal\n"
    "take the largest grid of that shape, 8 columns to 3 rows, that fits), in the\n"
    "current directory: station files and the defaults file tembrix.dft are read\n"
    "there, else from the data directory.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n";

constexpr const char* kEnvironment =
    "\n"
    "Environment:\n"
    "  TEMBRIX_DATA      the data directory\n"
    "  TEMBRIX_GRAPHICS  kitty, sixel, iterm or symbols: how charts are shown\n"
    "                    (default: what the terminal is found to support)\n"
    "  NO_COLOR          any value but empty: the text screens take the program's\n"
    "                    monochrome palette and no colour is sent for them;\n"
    "                    charts shown as images keep their colours, charts drawn\n"
    "                    as symbols have none\n"
    "  COLORTERM         truecolor or 24bit: charts drawn as symbols take the PC's\n"
    "                    own 16 colours exactly (24-bit colour)\n"
    "  SHELL             the shell of Dos (default /bin/sh)\n"
    "  PAGER             the viewer of List when list is missing (then less, more)\n";

}  // namespace

std::optional<int> parseTerminalOptions(const std::vector<std::string>& args, char** environment,
                                        TerminalOptions& options, std::ostream& out, std::ostream& err) {
    CommandLine commandLine("tembrix", std::string(kUsage) + programGuide() + kEnvironment);
    if (const auto status = commandLine.parse(args, out, err)) return status;
    options.monochrome = !environmentValue(environment, "NO_COLOR").empty();
    options.graphicsOverride = environmentValue(environment, "TEMBRIX_GRAPHICS");
    const std::string colourTerm = environmentValue(environment, "COLORTERM");
    options.trueColour = colourTerm == "truecolor" || colourTerm == "24bit";
    options.commands = {environmentValue(environment, "SHELL"), environmentValue(environment, "PAGER"),
                        environmentValue(environment, "PATH")};
    return std::nullopt;
}

}  // namespace tembrix
