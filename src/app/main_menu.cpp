#include "app/main_menu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/preface.h"
#include "charts/analysis_menu.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "files/defaults_file.h"
#include "spaces/aws_menu.h"
#include "spaces/production_space_menu.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "ui/menu_bar.h"

namespace tembrix {

namespace {

constexpr int kStationNotSetUp = 9;

// A run-time error inside a menu action: show it and the file it concerns,
// and go back to the menu with the whole state kept, so no edit of the
// session is lost.
void reportActionError(AppState& state, Console& con, const std::string& message, const std::string& file) {
    con.setScreenMode(0);
    con.setTextWindow();
    con.setColor(state.normalFg(), state.normalBg());
    con.clearScreen();
    const std::string hint = "Hit any key to return to the menu";
    con.moveCursor(12, std::max(1, 41 - static_cast<int>(message.size()) / 2));
    con.writeText(message.substr(0, 80));
    if (!file.empty()) {
        const std::string shown = printableText(file).substr(0, 80);
        con.moveCursor(13, std::max(1, 41 - static_cast<int>(shown.size()) / 2));
        con.writeText(shown);
    }
    con.moveCursor(14, 41 - static_cast<int>(hint.size()) / 2);
    con.writeText(hint);
    con.waitKey();
    state.redrawMenu = 1;
}

void showStationNotSetUp(AppState& state, Console& con) {
    const std::string line(21, '\xC4');
    writeAt(con, 12, 10, "");
    con.writeLine("\xDA" + line + "\xBF");
    writeAt(con, 13, 10, "");
    con.writeLine("\xB3 DATA not set up yet \xB3");
    writeAt(con, 14, 10, "");
    con.writeLine("\xB3      skip this City \xB3");
    writeAt(con, 15, 10, "");
    con.writeLine("\xC0" + line + "\xD9");
    con.pauseUntilKey();
    state.menuChoice = 1;
}

void city(AppState& state, Console& con, ChartFrame&) {
    selectStation(state, con);
    if (roundToInt(state.menuChoice) == kStationNotSetUp) showStationNotSetUp(state, con);
}

void productionSpace(AppState& state, Console& con, ChartFrame&) { editProductionSpace(state, con); }
void aws(AppState& state, Console& con, ChartFrame&) { awsMenu(state, con); }
void listFiles(AppState& state, Console& con, ChartFrame&) { viewDataFile(state, con); }
void preface(AppState& state, Console& con, ChartFrame&) { showPreface(state, con); }

void dos(AppState&, Console& con, ChartFrame&) {
    con.clearScreen();
    con.runCommand({});
}

void quit(AppState& state, Console& con, ChartFrame&) {
    con.clearScreen();
    saveDefaults(state, con.files());
    con.endProgram();
}

constexpr std::array<BarEntry<MainAction>, 9> kMainBar = {{
    {"City", "Select from available weather data. ", &city},
    {"Prod.Space", "Define the production Space (PS)", &productionSpace},
    {"Fan", "Define the stages of ventilation control"},
    {"AWS", "Define the Acceptable Weather Space (AWS)", &aws},
    {"Run", "Run the program", &runAnalysisMenu},
    {"List", "List related data files", &listFiles},
    {"Dos", "Exit to DOS", &dos},
    {"Preface", "reDisplay the Preface page", &preface},
    {"Quit", "QUIT this program", &quit},
}};

}  // namespace

std::span<const BarEntry<MainAction>> mainMenuEntries() { return kMainBar; }

void mainLoop(AppState& state, Console& con, ChartFrame& frame) {
    int highlighted = 1;
    for (;;) {
        // A label longer than the line would leave no room for the descriptions.
        const std::string label = state.stationLabel.substr(0, 76);
        for (std::size_t i = 0; i < kMainBar.size(); ++i)
            state.menuLines[i + 1] =
                (std::string(kMainBar[i].description) + std::string(80, ' ')).substr(0, 76 - label.size()) + label;
        const int entry =
            menuBar(state, con, 1, static_cast<int>(kMainBar.size()), highlighted, barText(kMainBar), state.menuLines);
        state.menuChoice = static_cast<float>(entry);
        highlighted = entry;
        try {
            // An action may leave the main screen standing (List does when nothing was shown).
            state.redrawMenu = 1;
            if (const MainAction action = actionOf(kMainBar, entry)) action(state, con, frame);
        } catch (const RunError& e) {
            reportActionError(state, con, e.what(), e.file());
        }
        if (state.redrawMenu == 1) con.clearScreen();
    }
}

}  // namespace tembrix
