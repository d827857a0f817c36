// tembrix on the user's terminal.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/start_up.h"
#include "platform/terminal/graphics_detect.h"
#include "platform/terminal/terminal_host.h"
#include "screen/font.h"
#include "textio/text_file.h"

extern char** environ;

namespace {

// Code page 437 glyphs go out as UTF-8; a C locale would garble them.
void useUtf8() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int main() {
    using namespace tembrix;
    useUtf8();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::cerr << "tembrix: needs a terminal (tembrix-script runs the program without one)\n";
        return 1;
    }
    const Font* font = nullptr;
    try {
        font = &defaultFont();
    } catch (const std::exception& e) {
        std::cerr << "tembrix: " << e.what() << '\n';
        return 1;
    }

    TerminalOptions options;
    options.graphics = chooseGraphicsMode(detectGraphicsClues(environ, STDIN_FILENO));
    options.noColor = !environmentValue(environ, "NO_COLOR").empty();
    options.shell = environmentValue(environ, "SHELL");
    options.pager = environmentValue(environ, "PAGER");
    options.path = environmentValue(environ, "PATH");

    ProgramResult result;
    try {
        TerminalHost host(*font, options);
        const FileContext files{std::filesystem::current_path(), defaultDataDir()};
        result = runProgram(host, *font, files);
    } catch (const HostClosed&) {
        std::cerr << "tembrix: ended before Quit; the defaults were not saved\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tembrix: " << e.what() << '\n';
        return 1;
    }
    if (!result.fatalError.empty()) {
        std::cerr << "tembrix: " << (result.fatalFile.empty() ? "" : printableName(result.fatalFile) + ": ")
                  << result.fatalError << '\n';
        return 1;
    }
    return 0;
}
