#pragma once
#include <array>
#include <string_view>

namespace tembrix {

// One of the eleven built-in stations: its line in the City menu and the
// name of its CRS file.
struct CatalogueStation {
    std::string_view menuLine;
    std::string_view dataFile;
};

inline constexpr std::array<CatalogueStation, 11> kStationCatalogue = {{
    {" A. Taipei ", "r692a28.crs"},
    {" B. Hualian", "r699a28.crs"},
    {" C. Ilan", "r708a28.crs"},
    {" D. Tainan", "r741a28.crs"},
    {" E. Kaohsiung ", "r744a28.crs"},
    {" F. Chiayi", "r748a28.crs"},
    {" G. Taichung", "r749a28.crs"},
    {" H. Alishan", "r753a28.crs"},
    {" I. Hengchun", "r759a28.crs"},
    {" J. Taitung", "r766a28.crs"},
    {" K. Wuchi", "r777a28.crs"},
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
