#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "state/design_space.h"

namespace tembrix {

// Colour slots of the colour and the monochrome display.
inline constexpr std::array<int, 8> kColourPalette = {0, 9, 10, 11, 12, 13, 14, 15};
inline constexpr std::array<int, 8> kMonochromePalette = {0, 15, 15, 15, 15, 15, 15, 15};

// All state that lives longer than one screen; one instance for the run.
struct AppState {
    std::array<int, 8> palette = kColourPalette;
    bool monochrome = false;
    std::string arrowsUpDown = "\x18\x19";
    std::string arrowsRightLeft = "\x1A\x1B";
    float crossHairStep = 0.1f;
    std::string lastChartKey;
    std::int16_t redrawMenu = 0;
    std::array<std::string, 21> menuLines{};
    float menuChoice = 0;
    std::string dataFile;
    std::string stationLabel;
    std::string psValuesText;
    std::string psMaxText = "50@50@100@100@Q@";
    std::string psMinText = "-10@0@0@0@Q@";
    ProductionSpace ps;
    float stageWidth = 0;
    AcceptableWeatherSpace aws;
    std::string runOptionsText;
    std::string runMaxText = "Q@1@1@1@1@1@Q@";
    std::string runMinText = "Q@0@0@0@0@0@Q@";

    // Normal text: slot 3 on slot 0.
    int normalFg() const { return palette[3]; }
    int normalBg() const { return palette[0]; }
};

}  // namespace tembrix
