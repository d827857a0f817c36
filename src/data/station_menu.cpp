#include "data/station_menu.h"

#include <array>
#include <string_view>

#include "data/station_catalogue.h"
#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {
namespace {

constexpr const char* kUserLine = " L. User";
constexpr const char* kReturnLine = " M. Return  ";

constexpr int kUserEntry = 12;
constexpr int kReturnEntry = 13;
constexpr const char* kHotKeys = "aA101@Bb202@Cc303@dD404@eE505@Ff606@gG707@hH808@iI909@jJ10@kK11@Ll12@Mm13@";

std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The box and prompt for a data file of the user's own.
void askUserDataFile(AppState& state, Console& con) {
    const std::string line(45, '\xC4');
    const std::string inside = "\xB3" + std::string(45, ' ') + "\xB3";
    con.moveCursor(15, 4);
    con.writeLine("\xDA" + line + "\xBF");
    for (int row = 16; row <= 18; ++row) {
        con.moveCursor(row, 4);
        con.writeLine(inside);
    }
    con.moveCursor(19, 4);
    con.writeLine("\xC0" + line + "\xD9");
    con.moveCursor(17, 6);
    const std::string answer = con.inputText("Enter weather data filename: ");
    if (!answer.empty()) state.dataFile = answer;
}

}  // namespace

void selectStation(AppState& state, Console& con) {
    state.menuLines[0] = trimBlanks(state.menuLines.at(static_cast<std::size_t>(roundToInt(state.menuChoice))));
    for (std::size_t i = 0; i < kStationCatalogue.size(); ++i)
        state.menuLines[i + 1] = std::string(kStationCatalogue[i].menuLine);
    state.menuLines[kUserEntry] = kUserLine;
    state.menuLines[kReturnEntry] = kReturnLine;
    state.menuChoice = kReturnEntry;
    popupMenu(state, con, 2, 1, "BAR", kHotKeys);
    con.setColor(state.normalFg(), state.normalBg());
    state.redrawMenu = 1;

    const int choice = roundToInt(state.menuChoice);
    if (choice < 1 || choice >= kReturnEntry) return;
    // The label skips the blank, the letter, the point and the blank before the name.
    state.stationLabel = "[" + trimBlanks(std::string_view(state.menuLines[choice]).substr(4)) + "]";
    if (choice == kUserEntry)
        askUserDataFile(state, con);
    else
        state.dataFile = std::string(kStationCatalogue[choice - 1].dataFile);
}

}  // namespace tembrix
