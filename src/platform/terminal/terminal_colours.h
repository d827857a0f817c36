#pragma once
#include "screen/pc_screen.h"

namespace tembrix {

// How many of the PC's colours the terminal can show at once.
enum class ColourLevel {
    Full,     // 16 foregrounds on 16 backgrounds
    Sixteen,  // 16 foregrounds on 8 backgrounds: bright backgrounds drawn dim
    Eight,    // 8 colours: bright foregrounds as bold, bright backgrounds dim
    Mono,     // no colour: light backgrounds drawn in reverse video
};

// From the terminal's colour and pair counts; NO_COLOR set means Mono.
ColourLevel colourLevelFor(int colours, int pairs, bool monochrome);

// The terminal's colour number (ANSI order) of a PC colour 0-15.
int ansiColour(int pcColour);

// What a cell looks like on the terminal: colours as ANSI numbers (-1 in
// Mono), attributes, and whether its character stays hidden because the PC
// shows it in its own background colour.
struct CellLook {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    bool hidden = false;
    bool operator==(const CellLook&) const = default;
};
CellLook cellLook(const Cell& cell, ColourLevel level);

}  // namespace tembrix
