#pragma once
#include "charts/chart_frame.h"
#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

void detectDisplay(AppState& state, Console& con);
void initLimits(AppState& state);
// Runs the start-up sequence and then the main menu loop until Quit.
void startUp(AppState& state, Console& con, ChartFrame& frame);

// How a run of the program ended.
struct ProgramResult {
    bool quit = false;       // through the Quit entry
    std::string fatalError;  // a run-time error that ended the program
    std::string fatalFile;   // the file it concerns, if any
    PcScreen screen;         // the screen model as the program left it
};

// One whole run of the program over a host: makes the state and the console,
// runs start-up and the main loop, and reports how it ended.
ProgramResult runProgram(Host& host, const Font& font, const FileContext& files);
// The same over a state the caller holds (a fresh one): a front-end that
// must save the session as Quit would, when it is left without Quit.
ProgramResult runProgram(Host& host, const Font& font, const FileContext& files, AppState& state);

}  // namespace tembrix
