// tembrix on the user's terminal.
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/program_exit.h"
#include "app/start_up.h"
#include "cli/command_line.h"
#include "platform/terminal/graphics_detect.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_options.h"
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

}  // namespace

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    using namespace tembrix;
    TerminalOptions options;
    if (const auto status = parseTerminalOptions(programArguments(argc, argv), environ, options, std::cout, std::cerr))
        return *status;
    useUtf8();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << "tembrix: needs a terminal (tembrix-script runs the program without one)\n";
        return 1;
    }
    const Font* font = loadFontOrReport("tembrix", std::cerr);
    if (!font) return 1;

    const GraphicsClues clues = detectGraphicsClues(options.graphicsOverride, environ, STDIN_FILENO);
    options.graphics = chooseGraphicsMode(clues);
    options.typedKeys = clues.typedKeys;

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
