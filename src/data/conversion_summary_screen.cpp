#include "data/conversion_summary_screen.h"

#include <algorithm>

#include "textio/printable_text.h"
#include "ui/frames.h"

namespace tembrix {

namespace {

constexpr int kWarningColour = 12;
constexpr int kFirstRow = 4;
constexpr int kLastRow = 21;

}  // namespace

void showConversionSummary(AppState& state, Console& con, const std::string& fileName,
                           const std::vector<SummaryLine>& lines) {
    con.setScreenMode(0);
    con.setColor(state.normalFg(), state.normalBg());
    con.clearScreen();
    drawFrame(con, 1, 24, state.normalFg(), state.normalBg());
    con.moveCursor(2, 1);
    writeCentred(con, printableText("Weather file " + fileName + " converted"), state.palette[7]);
    // Facts come first and warnings last, so a long summary loses facts, never warnings.
    const int room = kLastRow - kFirstRow + 1;
    std::vector<SummaryLine> shown = lines;
    while (static_cast<int>(shown.size()) > room) {
        const auto fact = std::find_if(shown.rbegin(), shown.rend(), [](const SummaryLine& l) { return !l.warning; });
        if (fact == shown.rend()) break;
        shown.erase(std::next(fact).base());
    }
    int row = kFirstRow;
    for (const SummaryLine& line : shown) {
        if (row > kLastRow) break;
        con.setColor(line.warning ? kWarningColour : state.normalFg(), state.normalBg());
        con.moveCursor(row++, 2);
        con.writeText(printableText(line.text).substr(0, 78));
    }
    con.setColor(kWarningColour, state.normalBg());
    con.moveCursor(23, 1);
    writeCentred(con, "Hit any key to return to the menu", kWarningColour);
    con.setColor(state.normalFg(), state.normalBg());
    con.waitKey();
}

}  // namespace tembrix
