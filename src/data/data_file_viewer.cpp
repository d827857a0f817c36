#include "data/data_file_viewer.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {

namespace {

constexpr std::array<const char*, 5> kViewerItems = {
    " A  1 city's   T PRB file ",
    " B  1 city's  RH PRB file ",
    " C  1 city's CRS PRB file ",
    " D  Any ASCII file ",
    " E  Return to main menu ",
};
constexpr const char* kViewerHotKeys = "aA101@Bb202@Cc303@dD404@eE505@";

std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The data file name without its last two characters before the first point
// ("r692a28.crs" gives "r692a"); none when the point is missing or too near the start.
std::optional<std::string> dataFileStem(const std::string& dataFile) {
    const auto point = dataFile.find('.');
    if (point == std::string::npos || point < 2) return std::nullopt;
    return dataFile.substr(0, point - 2);
}

// A station file the working directory lacks is shown from the data
// directory, where the charts read it too.
std::string stationFileToShow(const FileContext& files, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(files.workDir / name, ec)) return name;
    // Absolute, as the viewer runs in the working directory.
    const std::filesystem::path found = std::filesystem::absolute(files.resolveForRead(name), ec);
    if (!ec && std::filesystem::exists(found, ec)) return found.string();
    return name;
}

// A name that starts like an option is passed as a path, so the viewer
// never takes it for one.
std::string viewerArgument(const std::string& name) {
    return name.starts_with('-') ? "./" + name : name;
}

void showNoStem(AppState& state, Console& con) {
    con.moveCursor(20, 10);
    con.writeLine("No PRB file name can be made from the data file name " + state.dataFile);
    con.moveCursor(21, 10);
    con.writeText("Hit any key to return to the menu");
    con.waitKey();
}

// The file that choice 1 to 4 shows, or none when there is nothing to show.
std::optional<std::string> fileToShow(AppState& state, Console& con, int choice) {
    if (choice == 3) return stationFileToShow(con.files(), state.dataFile);
    if (choice == 4) {
        con.moveCursor(20, 10);
        std::string answer = trimBlanks(con.inputText("Enter data filename: "));
        if (answer.empty()) return std::nullopt;
        return answer;
    }
    const std::optional<std::string> stem = dataFileStem(state.dataFile);
    if (!stem) {
        showNoStem(state, con);
        return std::nullopt;
    }
    return stationFileToShow(con.files(), *stem + (choice == 1 ? "28.PRB" : "43.PRB"));
}

}  // namespace

void viewDataFile(AppState& state, Console& con) {
    state.menuLines[0] = trimBlanks(state.menuLines.at(static_cast<std::size_t>(roundToInt(state.menuChoice))));
    for (std::size_t i = 0; i < kViewerItems.size(); ++i) state.menuLines[i + 1] = kViewerItems[i];
    state.menuChoice = 5;
    popupMenu(state, con, 35, 1, "BAR", kViewerHotKeys);
    con.setColor(state.normalFg(), state.normalBg());
    const int choice = roundToInt(state.menuChoice);
    if (choice < 1 || choice > 4) {
        state.redrawMenu = 0;
        return;
    }
    state.redrawMenu = 1;
    if (const std::optional<std::string> file = fileToShow(state, con, choice)) {
        con.runCommand({"list", viewerArgument(*file)});
    }
    con.clearScreen();
}

}  // namespace tembrix
