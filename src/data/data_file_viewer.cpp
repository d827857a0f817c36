#include "data/data_file_viewer.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "textio/blanks.h"

namespace tembrix {

namespace {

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

std::optional<std::string> prbFileToShow(AppState& state, Console& con, const char* suffix) {
    const std::optional<std::string> stem = dataFileStem(state.dataFile);
    if (!stem) {
        showNoStem(state, con);
        return std::nullopt;
    }
    return stationFileToShow(con.files(), *stem + suffix);
}

std::optional<std::string> temperatureFile(AppState& state, Console& con) {
    return prbFileToShow(state, con, "28.PRB");
}

std::optional<std::string> humidityFile(AppState& state, Console& con) {
    return prbFileToShow(state, con, "43.PRB");
}

std::optional<std::string> crsFile(AppState& state, Console& con) {
    return stationFileToShow(con.files(), state.dataFile);
}

std::optional<std::string> askedFile(AppState&, Console& con) {
    con.moveCursor(20, 10);
    std::string answer = trimBlanks(con.inputText("Enter data filename: "));
    if (answer.empty()) return std::nullopt;
    return answer;
}

constexpr std::array<MenuEntry<ViewerAction>, 5> kViewerMenu = {{
    {" A  1 city's   T PRB file ", "aA1", &temperatureFile},
    {" B  1 city's  RH PRB file ", "Bb2", &humidityFile},
    {" C  1 city's CRS PRB file ", "Cc3", &crsFile},
    {" D  Any ASCII file ", "dD4", &askedFile},
    {" E  Return to main menu ", "eE5"},
}};

}  // namespace

std::span<const MenuEntry<ViewerAction>> viewerMenuEntries() { return kViewerMenu; }

void viewDataFile(AppState& state, Console& con) {
    const ViewerAction action = actionOf(kViewerMenu, pullDownMenu(state, con, 35, kViewerMenu));
    if (!action) {
        state.redrawMenu = 0;
        return;
    }
    state.redrawMenu = 1;
    if (const std::optional<std::string> file = action(state, con)) {
        con.runCommand({"list", viewerArgument(*file)});
    }
    con.clearScreen();
}

}  // namespace tembrix
