#include "ui/frames.h"

#include <string>

#include "textio/number_format.h"

namespace tembrix {

namespace {

std::string frameLine(char left, char right) { return left + std::string(kTextCols - 2, '\xC4') + right; }

}  // namespace

void drawFrame(Console& con, int top, int bottom, double foreground, double background) {
    con.setScreenMode(0);
    con.setColor(roundToInt(foreground), roundToInt(background));
    con.moveCursor(top, 1);
    con.writeText(frameLine('\xDA', '\xBF'));
    for (int r = top + 1; r < bottom; ++r) {
        con.moveCursor(r, 1);
        con.writeText("\xB3");
        con.moveCursor(r, kTextCols);
        con.writeText("\xB3");
    }
    // Placed directly, so a bottom row at the end of the text window never scrolls.
    con.moveCursor(bottom, 1);
    con.writeText(frameLine('\xC0', '\xD9'));
}

void writeCentred(Console& con, std::string_view text, double colour) {
    con.setColor(roundToInt(colour));
    const int lead = kTextCols / 2 - static_cast<int>(text.size() / 2);
    if (lead > 0) con.writeText(std::string(static_cast<std::size_t>(lead), ' '));
    con.writeLine(text);
}

}  // namespace tembrix
