#include "app/start_up.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "app/main_menu.h"
#include "app/preface.h"
#include "files/defaults_file.h"
#include "spaces/stage_width.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace tembrix {

void detectDisplay(AppState& state, Console& con) {
    state.monochrome = con.displayIsMonochrome();
    state.palette = state.monochrome ? kMonochromePalette : kColourPalette;
}

void initLimits(AppState& state) {
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);
    state.psMaxText = "50@50@100@100@Q@";
    state.psMinText = "-10@0@0@0@Q@";
    state.runMaxText = "Q@1@1@1@1@1@Q@";
    state.runMinText = "Q@0@0@0@0@0@Q@";
}

void startUp(AppState& state, Console& con, ChartFrame& frame) {
    state.arrowsUpDown = "\x18\x19";
    state.arrowsRightLeft = "\x1A\x1B";
    detectDisplay(state, con);
    showPreface(state, con);
    state.crossHairStep = 0.1f;
    removeStaleTemporaries(con.files().workDir);
    loadDefaults(state, con.files());
    initLimits(state);
    con.setScreenMode(0);
    state.redrawMenu = 0;
    con.clearScreen();
    mainLoop(state, con, frame);
}

namespace {

// A run-time error that ends the program: its message, the file it
// concerns on the next row, then the key wait.
void reportFatal(Console& con, const std::string& message, const std::string& file) {
    try {
        con.setScreenMode(0);
        con.setTextWindow();
        con.setColor(7, 0);
        con.writeLine(message);
        if (!file.empty()) con.writeLine(printableText(file).substr(0, 80));
        con.writeLine("Hit any key to return to system");
        con.waitKey();
    } catch (const HostClosed&) {
    }
}

}  // namespace

ProgramResult runProgram(Host& host, const Font& font, const FileContext& files) {
    AppState state;
    return runProgram(host, font, files, state);
}

ProgramResult runProgram(Host& host, const Font& font, const FileContext& files, AppState& state) {
    // The result's screen is made only at the end: a screen held from the
    // start would keep one more 640 x 480 plane resident all through the run.
    bool quit = false;
    std::string fatalError, fatalFile;
    FileContext programFiles = files;
    programFiles.cp437Names = true;
    Console con(host, font, programFiles);
    ChartFrame frame;
    try {
        startUp(state, con, frame);
    } catch (const ProgramEnd&) {
        quit = true;
    } catch (const HostClosed&) {
    } catch (const RunError& e) {
        fatalError = e.what();
        fatalFile = e.file();
        reportFatal(con, fatalError, e.file());
    }
    return {quit, std::move(fatalError), std::move(fatalFile), con.screen()};
}

}  // namespace tembrix
