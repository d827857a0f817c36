// tembrix in an SDL2 window.
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/program_exit.h"
#include "app/start_up.h"
#include "cli/command_line.h"
#include "platform/window/window_host.h"
#include "platform/window/window_options.h"
#include "screen/font.h"
#include "textio/data_dir.h"
#include "textio/text_file.h"

extern char** environ;

int main(int argc, char** argv) {
    // Blocks of a screen plane's size are mapped and handed back when freed.
    // glibc would raise this limit at the first such free, and then keep up
    // to twice as much freed memory in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    tembrix::letFileSizeLimitFailWrites();
    using namespace tembrix;
    WindowOptions options;
    if (const auto status = parseWindowOptions(programArguments(argc, argv), environ, options, std::cout, std::cerr))
        return *status;
    const Font* font = loadFontOrReport("tembrix-window", std::cerr);
    if (!font) return 1;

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
