#include "app/main_menu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/defaults_file.h"
#include "app/preface.h"
#include "charts/analysis_menu.h"
#include "data/data_file_viewer.h"
#include "data/station_menu.h"
#include "textio/number_format.h"
#include "textio/run_error.h"
#include "spaces/aws_menu.h"
#include "spaces/production_space_menu.h"
#include "textio/printable_text.h"

namespace tembrix {

namespace {

constexpr int kStationNotSetUp = 9;

// Colours of one element of the bar: foreground and background slots on a
// colour display and on a monochrome one.
struct BarColours {
    int colourFg, colourBg, monoFg, monoBg;
};
constexpr BarColours kFrameColours{3, 0, 3, 0};
constexpr BarColours kVersionColours{7, 4, 0, 3};
constexpr BarColours kBarColours{0, 3, 0, 3};
constexpr BarColours kHotColours{4, 3, 3, 0};
constexpr BarColours kHighlightColours{7, 4, 3, 0};
constexpr BarColours kDescriptionColours{7, 4, 0, 3};

void useColours(const AppState& state, Console& con, const BarColours& c) {
    if (state.monochrome)
        con.setColor(state.palette[c.monoFg], state.palette[c.monoBg]);
    else
        con.setColor(state.palette[c.colourFg], state.palette[c.colourBg]);
}

// The working tables of the bar, built anew on every call.
struct BarTables {
    std::vector<std::string> label;  // entries 1..n
    std::vector<int> hot;            // 1-based position of the hot letter
    std::vector<int> start;          // column of each label
    std::string barText = "  ";
    std::string hotKeys;
};

BarTables buildBarTables(int count, std::string_view items) {
    BarTables t;
    t.label.resize(count + 1);
    t.hot.resize(count + 1, 1);
    t.start.resize(count + 2, 3);
    for (int i = 1; i <= count; ++i) {
        const std::string number = std::to_string(i);
        const auto p = items.find(number);
        if (p != std::string_view::npos) {
            const auto from = std::min(items.size(), p + number.size() + 1);
            const auto q = items.find('@', p);
            t.label[i] = std::string(items.substr(from, q == std::string_view::npos || q < from ? 0 : q - from));
        }
        const std::string& label = t.label[i];
        const auto upper = std::find_if(label.begin(), label.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (upper != label.end()) t.hot[i] = static_cast<int>(upper - label.begin()) + 1;
        t.barText += label + "  ";
        const char hotChar = label.empty() ? ' ' : label[t.hot[i] - 1];
        t.hotKeys += hotChar;
        t.hotKeys += static_cast<char>(std::tolower(static_cast<unsigned char>(hotChar)));
        t.hotKeys += (i < 10 ? "0" : "") + number + "@";
        t.start[i + 1] = t.start[i] + static_cast<int>(label.size()) + 2;
    }
    return t;
}

void drawBarFrame(const AppState& state, Console& con) {
    useColours(state, con, kFrameColours);
    for (int r = 3; r <= 23; ++r) {
        writeAt(con, r, 1, "\xDD");
        writeAt(con, r, 80, "\xDE");
    }
    writeAt(con, 24, 1, std::string(80, '\xDB'));
    useColours(state, con, kVersionColours);
    writeAt(con, 24, 71, "[Ver. 2.1]");
}

void drawBar(const AppState& state, Console& con, const BarTables& t, int row, int count, int current,
             const std::array<std::string, 21>& lines) {
    useColours(state, con, kBarColours);
    writeAt(con, row, 1, std::string(80, ' '));
    writeAt(con, row, 69, con.currentDate());
    writeAt(con, row, 1, t.barText);
    useColours(state, con, kHotColours);
    for (int i = 1; i <= count; ++i)
        if (!t.label[i].empty()) writeAt(con, row, t.start[i] + t.hot[i] - 1, t.label[i].substr(t.hot[i] - 1, 1));
    useColours(state, con, kHighlightColours);
    writeAt(con, row, t.start[current] - 1, " " + t.label[current] + " ");
    useColours(state, con, kDescriptionColours);
    writeAt(con, row + 1, 1, std::string(80, ' '));
    writeAt(con, row + 1, 3, lines[current]);
    con.setColor(state.normalFg(), state.normalBg());
}

// The entry a hot key reaches: the two digits before the '@' that follows the
// key's first occurrence in the hot-key table; 0 when the key is not there.
int hotKeyEntry(const std::string& hotKeys, const std::string& key, int previous) {
    std::string upper = key;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto p = upper.empty() ? std::string::npos : hotKeys.find(upper);
    if (p == std::string::npos) return 0;
    const auto q = hotKeys.find('@', p);
    if (q == std::string::npos || q < 2) return previous;
    const int v = roundToInt(numberValue(hotKeys.substr(q - 2, 2)));
    return v > 0 ? v : previous;
}

// The bar as a pointer press sees it: each entry's label with the blank
// either side that its highlight covers.
KeyWait barWait(const BarTables& t, int row, int count) {
    KeyWait wait = keyWaitOf(KeyWait::Kind::MenuBar);
    wait.barRow = row;
    for (int i = 1; i <= count; ++i)
        wait.barEntries.push_back({t.start[i] - 1, t.start[i] + static_cast<int>(t.label[i].size())});
    return wait;
}

bool isArrowBack(char c) { return c == 'H' || c == 'K'; }
bool isArrowForward(char c) { return c == 'P' || c == 'M'; }

// A run-time error inside a menu action: show it and the file it concerns,
// and go back to the menu with the whole state kept, so no edit of the
// session is lost.
void reportActionError(AppState& state, Console& con, const std::string& message, const std::string& file) {
    con.setScreenMode(0);
    con.setTextWindow();
    con.setColor(state.normalFg(), state.normalBg());
    con.clearScreen();
    const std::string hint = "Hit any key to return to the menu";
    con.moveCursor(12, std::max(1, 41 - static_cast<int>(message.size()) / 2));
    con.writeText(message.substr(0, 80));
    if (!file.empty()) {
        const std::string shown = printableText(file).substr(0, 80);
        con.moveCursor(13, std::max(1, 41 - static_cast<int>(shown.size()) / 2));
        con.writeText(shown);
    }
    con.moveCursor(14, 41 - static_cast<int>(hint.size()) / 2);
    con.writeText(hint);
    con.waitKey();
    state.redrawMenu = 1;
}

void showStationNotSetUp(AppState& state, Console& con) {
    const std::string line(21, '\xC4');
    writeAt(con, 12, 10, "");
    con.writeLine("\xDA" + line + "\xBF");
    writeAt(con, 13, 10, "");
    con.writeLine("\xB3 DATA not set up yet \xB3");
    writeAt(con, 14, 10, "");
    con.writeLine("\xB3      skip this City \xB3");
    writeAt(con, 15, 10, "");
    con.writeLine("\xC0" + line + "\xD9");
    con.pauseUntilKey();
    state.menuChoice = 1;
}

void city(AppState& state, Console& con, ChartFrame&) {
    selectStation(state, con);
    if (roundToInt(state.menuChoice) == kStationNotSetUp) showStationNotSetUp(state, con);
}

void productionSpace(AppState& state, Console& con, ChartFrame&) { editProductionSpace(state, con); }
void aws(AppState& state, Console& con, ChartFrame&) { awsMenu(state, con); }
void listFiles(AppState& state, Console& con, ChartFrame&) { viewDataFile(state, con); }
void preface(AppState& state, Console& con, ChartFrame&) { showPreface(state, con); }

void dos(AppState&, Console& con, ChartFrame&) {
    con.clearScreen();
    con.runCommand({});
}

void quit(AppState& state, Console& con, ChartFrame&) {
    con.clearScreen();
    saveDefaults(state, con.files());
    con.endProgram();
}

constexpr std::array<BarEntry<MainAction>, 9> kMainBar = {{
    {"City", "Select from available weather data. ", &city},
    {"Prod.Space", "Define the production Space (PS)", &productionSpace},
    {"Fan", "Define the stages of ventilation control"},
    {"AWS", "Define the Acceptable Weather Space (AWS)", &aws},
    {"Run", "Run the program", &runAnalysisMenu},
    {"List", "List related data files", &listFiles},
    {"Dos", "Exit to DOS", &dos},
    {"Preface", "reDisplay the Preface page", &preface},
    {"Quit", "QUIT this program", &quit},
}};

}  // namespace

std::span<const BarEntry<MainAction>> mainMenuEntries() { return kMainBar; }

int menuBar(AppState& state, Console& con, int row, int count, int current, std::string_view barText,
            std::array<std::string, 21>& lines) {
    const BarTables t = buildBarTables(count, barText);
    drawBarFrame(state, con);
    drawBar(state, con, t, row, count, current, lines);
    const KeyWaitScope scope(con, barWait(t, row, count));
    std::string previous;
    int v = 0;
    for (;;) {
        std::string key = con.readKey();
        if (key == previous) continue;
        v = hotKeyEntry(t.hotKeys, key, v);
        if (v >= 1 && v <= count) {
            current = v;
            drawBar(state, con, t, row, count, current, lines);
            if (isArrowBack(key.back()) || isArrowForward(key.back())) key.clear();
        }
        previous = key;
        if (key.empty()) continue;
        if (isArrowBack(key.back())) {
            current = current - 1 < 1 ? count : current - 1;
            drawBar(state, con, t, row, count, current, lines);
        } else if (isArrowForward(key.back())) {
            current = current + 1 > count ? 1 : current + 1;
            drawBar(state, con, t, row, count, current, lines);
        } else if (key.back() == '\r') {
            useColours(state, con, kBarColours);
            con.moveCursor(row, t.start[current] - 1);
            con.writeLine(" " + t.label[current] + " ");
            con.setColor(state.normalFg(), state.normalBg());
            for (int i = 1; i <= count; ++i) lines[i] = t.label[i];
            return current;
        }
    }
}

void mainLoop(AppState& state, Console& con, ChartFrame& frame) {
    int highlighted = 1;
    for (;;) {
        // A label longer than the line would leave no room for the descriptions.
        const std::string label = state.stationLabel.substr(0, 76);
        for (std::size_t i = 0; i < kMainBar.size(); ++i)
            state.menuLines[i + 1] =
                (std::string(kMainBar[i].description) + std::string(80, ' ')).substr(0, 76 - label.size()) + label;
        const int entry = menuBar(state, con, 1, static_cast<int>(kMainBar.size()), highlighted, barText(kMainBar),
                                  state.menuLines);
        state.menuChoice = static_cast<float>(entry);
        highlighted = entry;
        try {
            // An action may leave the main screen standing (List does when nothing was shown).
            state.redrawMenu = 1;
            if (const MainAction action = actionOf(kMainBar, entry)) action(state, con, frame);
        } catch (const RunError& e) {
            reportActionError(state, con, e.what(), e.file());
        }
        if (state.redrawMenu == 1) con.clearScreen();
    }
}

}  // namespace tembrix
