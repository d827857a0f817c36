#include "platform/window/window_options.h"

#include <charconv>
#include <string>

#include "app/program_guide.h"
#include "cli/command_line.h"
#include "cli/environment.h"

namespace tembrix {

namespace {

constexpr const char* kUsage =
    "Usage: tembrix-window [--scale sharp|fit|N] [--help] [--version]\n"
    "\n"
    "Runs tembrix in a window of its own (a desktop, or Xvfb, is needed), in the\n"
    "current directory. Closing the window ends it without saving the defaults;\n"
    "Quit saves them. TEMBRIX_WINDOW_SNAPSHOT=FILE.png writes every frame shown\n"
    "to that file, as the window shows it.\n"
    "\n"
    "  --scale S  how the screen fills the window: sharp (the largest whole\n"
    "             multiple, black around it), fit (smoothed to fill the window),\n"
    "             or a whole multiple N from 1 to 10. By default sharp where\n"
    "             that fills at least 90 % of the window's limiting side, else\n"
    "             fit: a window is resized to any size, and a whole multiple\n"
    "             alone leaves up to half of it black (1x at 1279 x 959)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n";

constexpr int kLargestScale = 10;

// The choice a --scale value names, or nothing.
std::optional<ScaleChoice> scaleChoice(const std::string& text) {
    if (text == "sharp") return ScaleChoice{ScaleChoice::Mode::Sharp, 1};
    if (text == "fit") return ScaleChoice{ScaleChoice::Mode::Fit, 1};
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc{} || end != text.data() + text.size() || n < 1 || n > kLargestScale) return std::nullopt;
    return ScaleChoice{ScaleChoice::Mode::Fixed, n};
}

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
    std::string scale;
    const CLI::Option* scaleOption = commandLine.app().add_option("--scale", scale);
    if (const auto status = commandLine.parse(args, out, err)) return status;
    if (scaleOption->count() > 0) {
        const auto choice = scaleChoice(scale);
        if (!choice) return commandLine.usageError("--scale takes sharp, fit or a whole number from 1 to 10", err);
        options.scale = *choice;
    }
    options.monochrome = !environmentValue(environment, "NO_COLOR").empty();
    options.commands = {environmentValue(environment, "SHELL"), environmentValue(environment, "PAGER"),
                        environmentValue(environment, "PATH")};
    // A debugging aid: every frame shown is also written to this PNG file.
    options.snapshotPath = environmentValue(environment, "TEMBRIX_WINDOW_SNAPSHOT");
    return std::nullopt;
}

}  // namespace tembrix
