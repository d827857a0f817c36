#include "platform/window/window_options.h"

#include <string>

#include "app/program_guide.h"
#include "cli/command_line.h"
#include "cli/environment.h"

namespace tembrix {

namespace {

constexpr const char* kUsage =
    "Usage: tembrix-window [--help] [--version]\n"
    "\n"
    "Runs tembrix in a window of its own (a desktop, or Xvfb, is needed), in the\n"
    "current directory. Closing the window ends it without saving the defaults;\n"
    "Quit saves them. TEMBRIX_WINDOW_SNAPSHOT=FILE.png writes every frame shown\n"
    "to that file, as the window shows it.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n";

constexpr const char* kEnvironment =
    "\n"
    "Environment:\n"
    "  TEMBRIX_DATA  the data directory\n"
    "  NO_COLOR      any value but empty: the text screens take the program's\n"
    "                monochrome palette; charts keep their colours\n"
    "  SHELL         the shell of Dos (default /bin/sh)\n"
    "  PAGER         the viewer of List when list is missing (then less, more)\n";

}  // namespace

std::optional<int> parseWindowOptions(const std::vector<std::string>& args, char** environment, WindowOptions& options,
                                      std::ostream& out, std::ostream& err) {
    CommandLine commandLine("tembrix-window", std::string(kUsage) + programGuide() + kEnvironment);
    if (const auto status = commandLine.parse(args, out, err)) return status;
    options.monochrome = !environmentValue(environment, "NO_COLOR").empty();
    options.commands = {environmentValue(environment, "SHELL"), environmentValue(environment, "PAGER"),
                        environmentValue(environment, "PATH")};
    // A debugging aid: every frame shown is also written to this PNG file.
    options.snapshotPath = environmentValue(environment, "TEMBRIX_WINDOW_SNAPSHOT");
    return std::nullopt;
}

}  // namespace tembrix
