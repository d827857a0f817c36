#include "data/conversion_summary_screen.h"

#include <algorithm>

#include "textio/printable_text.h"
#include "ui/frames.h"

namespace tembrix {

namespace {

constexpr int kWarningColour = 12;
constexpr int kFirstRow = 4;
constexpr int kLastRow = 21;
constexpr std::size_t kSummaryWidth = kSummaryLineWidth;
constexpr const char* kAsRecordedHint = "A: bin the readings as recorded instead, each in its nearest class";

// Centred between the frame's sides, which stay.
void writeCentredInFrame(Console& con, int row, const std::string& text, int colour, const AppState& state) {
    const std::string shown = text.substr(0, kSummaryWidth);
    con.setColor(colour, state.normalBg());
    con.moveCursor(row, 1 + (80 - static_cast<int>(shown.size())) / 2);
    con.writeText(shown);
}

}  // namespace

void drawConversionSummary(const AppState& state, Console& con, const std::string& fileName,
                           const std::vector<SummaryLine>& lines, bool offerAsRecorded) {
    con.setScreenMode(0);
    con.setColor(state.normalFg(), state.normalBg());
    con.clearScreen();
    drawFrame(con, 1, 24, state.normalFg(), state.normalBg());
    writeCentredInFrame(con, 2, printableText("Weather file " + fileName + " converted"), state.palette[7], state);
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
        con.moveCursor(row++, 3);
        con.writeText(printableText(line.text).substr(0, kSummaryWidth));
    }
    if (offerAsRecorded) writeCentredInFrame(con, 22, kAsRecordedHint, state.normalFg(), state);
    writeCentredInFrame(con, 23, "Hit any key to return to the menu", kWarningColour, state);
    con.setColor(state.normalFg(), state.normalBg());
}

bool showConversionSummary(AppState& state, Console& con, const std::string& fileName,
                           const std::vector<SummaryLine>& lines, bool offerAsRecorded) {
    drawConversionSummary(state, con, fileName, lines, offerAsRecorded);
    const char key = con.waitKey();
    return offerAsRecorded && (key == 'a' || key == 'A');
}

}  // namespace tembrix
