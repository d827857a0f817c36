#include "ui/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ui/hot_keys.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"

namespace tembrix {

namespace {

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

// The working tables of the bar, built when it opens.
struct BarTables {
    std::vector<std::string> label;  // entries 1..n
    std::vector<int> hot;            // 1-based position of the hot letter
    std::vector<int> start;          // column of each label
    std::string barText = "  ";
    HotKeys hotKeys;
};

// 1-based position of a label's hot letter: its first capital, else its first character.
int hotPosition(const std::string& label) {
    const auto upper = std::find_if(label.begin(), label.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return upper == label.end() ? 1 : static_cast<int>(upper - label.begin()) + 1;
}

BarTables buildBarTables(int count, std::string_view items) {
    BarTables t;
    t.label = barLabels(count, items);
    t.hot.resize(count + 1, 1);
    t.start.resize(count + 2, 3);
    for (int i = 1; i <= count; ++i) {
        const std::string& label = t.label[i];
        t.hot[i] = hotPosition(label);
        t.barText += label + "  ";
        t.start[i + 1] = t.start[i] + static_cast<int>(label.size()) + 2;
    }
    t.hotKeys = HotKeys(barHotKeys(t.label));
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

}  // namespace

std::vector<std::string> barLabels(int count, std::string_view barText) {
    std::vector<std::string> fields(static_cast<std::size_t>(std::max(count, 0)) + 1);
    splitList(barText, fields);
    for (std::string& field : fields) {
        const auto point = field.find('.');
        field = point == std::string::npos ? std::string() : field.substr(point + 1);
    }
    return fields;
}

std::string barHotKeys(const std::vector<std::string>& labels) {
    std::string text;
    for (std::size_t i = 1; i < labels.size(); ++i) {
        const std::string& label = labels[i];
        const char hot = label.empty() ? ' ' : label[static_cast<std::size_t>(hotPosition(label) - 1)];
        const char keys[] = {hot, static_cast<char>(std::tolower(static_cast<unsigned char>(hot)))};
        text += hotKeyField(std::string_view(keys, 2), static_cast<int>(i));
    }
    return text;
}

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
        v = t.hotKeys.entryOf(key);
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

}  // namespace tembrix
