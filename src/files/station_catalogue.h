#pragma once
#include <array>
#include <string_view>

namespace tembrix {

// One of the eleven built-in stations: its line in the City menu, the name
// of its CRS file, the keys that select it in the menu, and the elevation of
// the weather bureau's station in metres (for its air pressure).
struct CatalogueStation {
    std::string_view menuLine;
    std::string_view dataFile;
    std::string_view keys;
    double elevation;
};

inline constexpr std::array<CatalogueStation, 11> kStationCatalogue = {{
    {" A. Taipei ", "r692a28.crs", "aA1", 6},
    {" B. Hualian", "r699a28.crs", "Bb2", 16},
    {" C. Ilan", "r708a28.crs", "Cc3", 7},
    {" D. Tainan", "r741a28.crs", "dD4", 14},
    {" E. Kaohsiung ", "r744a28.crs", "eE5", 2},
    {" F. Chiayi", "r748a28.crs", "Ff6", 27},
    {" G. Taichung", "r749a28.crs", "gG7", 84},
    {" H. Alishan", "r753a28.crs", "hH8", 2413},
    {" I. Hengchun", "r759a28.crs", "iI9", 22},
    {" J. Taitung", "r766a28.crs", "jJ", 9},
    {" K. Wuchi", "r777a28.crs", "kK", 32},
}};

// The station's name: the menu line after the blank, the letter, the point
// and the blank, without its trailing blanks ("Kaohsiung").
constexpr std::string_view catalogueName(const CatalogueStation& station) {
    std::string_view name = station.menuLine.substr(4);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    return name;
}

}  // namespace tembrix
