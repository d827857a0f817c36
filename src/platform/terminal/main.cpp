// tembrix on the user's terminal.
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <iostream>

#include "cli/command_line.h"
#include "app/program_exit.h"
#include "app/program_guide.h"
#include "app/start_up.h"
#include "platform/terminal/graphics_detect.h"
#include "platform/terminal/terminal_host.h"
#include "screen/font.h"
#include "textio/data_dir.h"
#include "textio/text_file.h"

extern char** environ;

namespace {

// Code page 437 glyphs go out as UTF-8; a C locale would garble them.
void useUtf8() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

constexpr const char* kUsage =
    "Usage: tembrix [--help] [--version]\n"
    "\n"
    "Runs tembrix on this terminal (at least 80 x 24; charts drawn as symbols\n"
    "need 80 x 30, which tembrix asks the terminal for), in the current\n"
    "directory: station files and the defaults file tembrix.dft are read there,\n"
    "else from the data directory.\n"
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
    "  SHELL             the shell of Dos (default /bin/sh)\n"
    "  PAGER             the viewer of List when list is missing (then less, more)\n";

}  // namespace

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    using namespace tembrix;
    CommandLine commandLine("tembrix", std::string(kUsage) + programGuide() + kEnvironment);
    if (const auto status = commandLine.parse(argc, argv, std::cout, std::cerr)) return *status;
    useUtf8();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << "tembrix: needs a terminal (tembrix-script runs the program without one)\n";
        return 1;
    }
    const Font* font = loadFontOrReport("tembrix", std::cerr);
    if (!font) return 1;

    TerminalOptions options;
    options.graphics = chooseGraphicsMode(detectGraphicsClues(environ, STDIN_FILENO));
    options.noColor = !environmentValue(environ, "NO_COLOR").empty();
    options.shell = environmentValue(environ, "SHELL");
    options.pager = environmentValue(environ, "PAGER");
    options.path = environmentValue(environ, "PATH");

    const DataDirSearch data = searchDataDir();
    ProgramResult result;
    bool interrupted = false;
    try {
        TerminalHost host(*font, options);
        const FileContext files{std::filesystem::current_path(), data.found};
        result = runProgram(host, *font, files);
        interrupted = host.interrupted();
    } catch (const HostClosed&) {
        std::cerr << "tembrix: ended before Quit; the defaults were not saved\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tembrix: " << e.what() << '\n';
        return 1;
    }
    if (!result.quit && result.fatalError.empty()) {
        // Ended by Ctrl-C (the way out of a terminal too small) or by a closed terminal.
        std::cerr << "tembrix: ended before Quit; the defaults were not saved\n";
        return interrupted ? 128 + SIGINT : 1;
    }
    if (!result.fatalError.empty()) return reportFatalError("tembrix", result, data, std::cerr);
    return 0;
}
