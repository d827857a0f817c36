#include "app/preface.h"

#include <array>

#include "host/keys.h"
#include "ui/frames.h"

namespace tembrix {

namespace {

struct PrefaceText {
    int row;
    int column;  // 0: centred on the row
    const char* text;
    int colour;
};

// The page's texts in the order they are written: the two names at column 23
// go over the words of the centred lines before them.
constexpr std::array<PrefaceText, 18> kPrefaceTexts = {{
    {2, 0, "W_E_A_T_H_E_R  of TAIWAN : From a statistical point of view", 14},
    {4, 0, "based on hourly data: samples modelled on CWB stations, or your own files", 12},
    {7, 8, "Features: ", 10},
    {8, 0, "Show the probability distributions of the outdoor temperature", 13},
    {9, 0, "and relative humidity in some major locations of TAIWAN", 13},
    {11, 0, "Also calculate the Probability of Weather within AWS and PS:", 13},
    {12, 0, "EEI (Environment control Effectiveness Index) :", 11},
    {13, 0, "the Probability of Weather within AWS", 12},
    {14, 0, "WEI (Weather Effectiveness Index) :            ", 11},
    {15, 0, "the Probability of Weather within PS", 12},
    {16, 0, "AWS: Acceptable Weather Space                  ", 11},
    {16, 23, "Acceptable Weather Space", 12},
    {17, 0, "PS : Production Space                          ", 11},
    {17, 23, "Production Space", 12},
    {20, 0, "tembrix: ventilation control planning on the T-RH plane", 14},
    {21, 0, "An independent implementation, MIT licence", 14},
    {22, 0, "Shipped station data are synthetic samples, not measurements", 14},
    {23, 0, "No grant: built as free software", 12},
}};

}  // namespace

void showPreface(AppState& state, Console& con) {
    // The texts go on the text screen; the console's start colours make the
    // page look the same from the menu as at start-up.
    con.setScreenMode(0);
    con.setColor(7, 0);
    con.clearScreen();
    for (const PrefaceText& t : kPrefaceTexts) {
        if (t.column == 0) {
            con.moveCursor(t.row, 1);
            writeCentred(con, t.text, t.colour);
        } else {
            con.setColor(t.colour);
            con.moveCursor(t.row, t.column);
            con.writeLine(t.text);
        }
    }
    drawFrame(con, 1, 5, state.palette[6], state.palette[0]);
    drawFrame(con, 6, 18, state.palette[2], state.palette[0]);
    drawFrame(con, 19, 24, state.palette[1], state.palette[0]);
    const KeyWaitScope scope(con, keyWaitOf(KeyWait::Kind::Preface));
    while (con.waitKey() != kEnter) {
    }
    con.clearScreen();
}

}  // namespace tembrix
