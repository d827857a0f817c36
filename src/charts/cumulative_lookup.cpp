// The cumulative look-ups: how often the wet bulb temperature or the wet bulb
// depression lies below a typed value and how often at or above it.
#include <string>

#include "charts/charts.h"
#include "textio/number_format.h"
#include "ui/frames.h"

namespace tembrix {

namespace {

struct LookupLayout {
    const char* prompt;
    int boxSlot;  // palette slot of the box foreground
    const char* lowerLine;
    const char* upperLine;
    bool upperFromFile;  // else 100 minus the lower share
};

const LookupLayout& layoutOf(PrbVariable variable) {
    static const LookupLayout wetBulb{
        "Enter 2 digit \xF8"
        "C value to see Cum. Twb ",
        6,
        "Prob. of Twb <  ### \xF8"
        "C = ###.## % ",
        "Prob. of Twb >= ### \xF8"
        "C = ###.## % ",
        true};
    static const LookupLayout depression{
        "Enter 2 digit \xF8"
        "C value to see Cum. WBD ",
        2,
        "Prob. of WBD <  ### \xF8"
        "C = ###.## % ",
        "Prob. of WBD >= ### \xF8"
        "C = ###.## % ",
        false};
    return variable == PrbVariable::WetBulbDepression ? depression : wetBulb;
}

struct Shares {
    float lower = 0;
    float upper = 0;
};

// A class equal to v counts in the upper share.
Shares sumShares(const FileContext& files, const std::string& name, float v) {
    Shares s;
    PrbLineReader reader(files, name);
    while (const auto p = reader.next()) {
        if (p->classValue < v)
            s.lower += p->probability;
        else
            s.upper += p->probability;
    }
    reader.close();
    return s;
}

// The station label on the box's top border; a station made of some months
// or hours only names its filter after it, within the border's corners.
std::string boxTitleOf(const AppState& state, const FileContext& files) {
    const std::string filter = stationSourceOf(files, state.dataFile).filter;
    if (filter.empty()) return state.stationLabel;
    std::string title = state.stationLabel;
    title.append(" (").append(filter).append(")");
    return title.substr(0, kTextCols - 4);
}

}  // namespace

void showCumulativeLookup(AppState& state, Console& con, PrbVariable variable) {
    const LookupLayout& layout = layoutOf(variable);
    const std::string name = prbFileName(variable, state.dataFile);
    const int fg = state.palette[layout.boxSlot];
    const int bg = state.palette[0];

    con.moveCursor(23, 1);
    writeCentred(con, layout.prompt, 12);
    drawFrame(con, 22, 24, fg, bg);
    con.moveCursor(23, 65);
    const float v = numberValue(con.inputText(""));

    const Shares shares = sumShares(con.files(), name, v);
    const float upper = layout.upperFromFile ? shares.upper : 100 - shares.lower;

    drawFrame(con, 19, 24, fg, bg);
    con.moveCursor(19, 4);
    con.writeLine(boxTitleOf(state, con.files()));
    con.moveCursor(20, 25);
    con.writeFormatted(layout.lowerLine, {v, shares.lower});
    con.moveCursor(21, 25);
    con.writeFormatted(layout.upperLine, {v, upper});
}

}  // namespace tembrix
