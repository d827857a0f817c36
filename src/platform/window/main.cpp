// tembrix in an SDL2 window.
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <iostream>
#include <optional>

#include "cli/command_line.h"
#include "app/program_exit.h"
#include "app/program_guide.h"
#include "app/start_up.h"
#include "platform/window/window_host.h"
#include "screen/font.h"
#include "textio/data_dir.h"
#include "textio/text_file.h"

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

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

int main(int argc, char** argv) {
    // Blocks of a screen plane's size are mapped and handed back when freed.
    // glibc would raise this limit at the first such free, and then keep up
    // to twice as much freed memory in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    tembrix::letFileSizeLimitFailWrites();
    using namespace tembrix;
    CommandLine commandLine("tembrix-window", std::string(kUsage) + programGuide() + kEnvironment);
    if (const auto status = commandLine.parse(argc, argv, std::cout, std::cerr)) return *status;
    const Font* font = loadFontOrReport("tembrix-window", std::cerr);
    if (!font) return 1;

    WindowOptions options;
    options.noColor = !environmentValue("NO_COLOR").empty();
    options.commands = {environmentValue("SHELL"), environmentValue("PAGER"), environmentValue("PATH")};
    // A debugging aid: every frame shown is also written to this PNG file.
    options.snapshotPath = environmentValue("TEMBRIX_WINDOW_SNAPSHOT");

    const DataDirSearch data = searchDataDir();
    std::optional<ProgramResult> ended;  // made only when the run ends: its screen is a whole plane
    try {
        WindowHost host(*font, options);
        const FileContext files{std::filesystem::current_path(), data.found};
        // Closing the window ends the program as switching off the PC did:
        // runProgram returns without Quit, and the defaults stay as they were.
        ended.emplace(runProgram(host, *font, files));
    } catch (const std::exception& e) {
        std::cerr << "tembrix-window: " << e.what() << '\n';
        return 1;
    }
    const ProgramResult& result = *ended;
    if (!result.fatalError.empty()) return reportFatalError("tembrix-window", result, data, std::cerr);
    return 0;
}
