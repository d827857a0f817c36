#include "data/station_menu.h"

#include <array>
#include <string_view>

#include "data/station_catalogue.h"
#include "textio/blanks.h"

namespace tembrix {
namespace {

void useCatalogueStation(AppState& state, Console&, int entry) {
    state.dataFile = std::string(kStationCatalogue.at(static_cast<std::size_t>(entry - 1)).dataFile);
}

// The box and prompt for a data file of the user's own.
void askUserDataFile(AppState& state, Console& con, int) {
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

// The entries after the catalogue's stations.
constexpr std::array<MenuEntry<CityAction>, 2> kAfterStations = {{
    {" L. User", "Ll", &askUserDataFile},
    {" M. Return  ", "Mm"},
}};

}  // namespace

std::vector<MenuEntry<CityAction>> cityMenuEntries() {
    std::vector<MenuEntry<CityAction>> entries;
    for (const CatalogueStation& station : kStationCatalogue)
        entries.push_back({station.menuLine, station.keys, &useCatalogueStation});
    entries.insert(entries.end(), kAfterStations.begin(), kAfterStations.end());
    return entries;
}

void selectStation(AppState& state, Console& con) {
    const std::vector<MenuEntry<CityAction>> entries = cityMenuEntries();
    const int choice = pullDownMenu(state, con, 2, entries);
    state.redrawMenu = 1;
    const CityAction action = actionOf(entries, choice);
    if (!action) return;
    // The label skips the blank, the letter, the point and the blank before the name.
    state.stationLabel = "[" + trimBlanks(std::string_view(state.menuLines[choice]).substr(4)) + "]";
    action(state, con, choice);
}

}  // namespace tembrix
