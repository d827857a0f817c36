#include "platform/terminal/terminal_colours.h"

namespace tembrix {

ColourLevel colourLevelFor(int colours, int pairs, bool monochrome) {
    if (monochrome || colours < 8 || pairs < 64) return ColourLevel::Mono;
    // Pair 0 cannot be redefined, so every combination needs a pair above it.
    if (colours >= 16 && pairs > 256) return ColourLevel::Full;
    if (colours >= 16 && pairs > 128) return ColourLevel::Sixteen;
    return ColourLevel::Eight;
}

int ansiColour(int pcColour) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pcColour & 7] + (pcColour & 8);
}

CellLook cellLook(const Cell& cell, ColourLevel level) {
    CellLook look;
    look.blink = cell.blink;
    look.hidden = cell.fg == cell.bg;
    switch (level) {
    case ColourLevel::Full:
        look.fg = ansiColour(cell.fg);
        look.bg = ansiColour(cell.bg);
        break;
    case ColourLevel::Sixteen:
        look.fg = ansiColour(cell.fg);
        look.bg = ansiColour(cell.bg & 7);
        break;
    case ColourLevel::Eight:
        look.fg = ansiColour(cell.fg & 7);
        look.bg = ansiColour(cell.bg & 7);
        look.bold = cell.fg >= 8;
        break;
    case ColourLevel::Mono:
        // One colour on black: a lit background is reverse video.
        look.reverse = cell.bg != 0;
        break;
    }
    return look;
}

}  // namespace tembrix
