#include "ui/popup_menu.h"

#include <algorithm>
#include <vector>

#include "textio/blanks.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "ui/hot_keys.h"
#include "ui/menu_keys.h"

namespace tembrix {
namespace {

enum class Style { PullDown, Boxed, Value };

constexpr char kEnterKey = 13;
constexpr int kStatusRow = 24;
constexpr int kStatusColumn = 16;
constexpr int kStatusBarWidth = 70;
constexpr const char* kWrongSelection = " Wrong selection, hit <Esc> key to select ";

// The items of the menu: menuChoice on entry, within the table.
int itemCount(const AppState& state) {
    return std::clamp(roundToInt(state.menuChoice), 1, static_cast<int>(state.menuLines.size()) - 1);
}

bool isArrowLetter(char ch) { return ch == 'H' || ch == 'K' || ch == 'P' || ch == 'M'; }

// The box width's hint under a boxed menu.
std::string hintFor(int width) {
    const std::string arrows = "\x1B\x18\x19\x1A";
    if (width < 30) return "  " + arrows + " then <Enter> to select ";
    if (width <= 46) return " Use " + arrows + " then press <Enter> to select ";
    if (width <= 54) return " Use " + arrows + " to move then press <Enter> to select ";
    return " Use " + arrows + " to move then <Enter> or press <1st char> to select ";
}

// One open menu: its geometry, its value tables and the key loop.
class Menu {
public:
    Menu(AppState& state, Console& con, int column, int row, Style style, ValueList* values, std::string_view maxList,
         std::string_view minList, std::string_view hotKeys)
        : state_(state),
          con_(con),
          column_(column),
          row_(row),
          hotKeyText_(hotKeys),
          hotKeys_(hotKeys),
          style_(style),
          n_(itemCount(state)),
          values_(values) {
        // The bounds are read here, once; the key loop reads only these tables.
        longest_ = longestItem(n_, state.menuLines);
        if (style_ == Style::Value) {
            maxima_ = splitTable(maxList);
            minima_ = splitTable(minList);
        }
    }

    void run() {
        draw();
        current_ = n_;
        const KeyWaitScope scope(con_, openMenu());
        while (!step()) {
        }
    }

private:
    int p0() const { return state_.palette[0]; }
    int p3() const { return state_.palette[3]; }
    int frame() const { return style_ == Style::PullDown && !state_.monochrome ? state_.palette[6] : p3(); }

    std::vector<std::string> splitTable(std::string_view list) const {
        std::vector<std::string> table(n_ + 1);
        splitList(list, table);
        return table;
    }

    const std::string& value(int item) const {
        static const std::string none;
        return values_ && item >= 1 && item <= values_->size() ? values_->text(item) : none;
    }

    void put(int row, int column, std::string_view text, int fg, int bg) {
        con_.setColor(fg, bg);
        con_.moveCursor(row, column);
        con_.writeText(text);
    }

    void draw() {
        if (style_ == Style::PullDown) {
            width_ = longest_ + 2;
            TEMBRIX_GCC12_RESTRICT_OFF
            left_ = right_ = "\xB3";
            TEMBRIX_GCC12_RESTRICT_ON
            drawPullDownFrame();
        } else {
            int longestValue = 0;
            for (int i = 1; i <= n_; ++i) longestValue = std::max(longestValue, static_cast<int>(value(i).size()));
            width_ = std::max(longest_ + longestValue + 5, static_cast<int>(state_.menuLines[0].size()) + 2);
            TEMBRIX_GCC12_RESTRICT_OFF
            left_ = "\xDD";
            right_ = "\xDE";
            TEMBRIX_GCC12_RESTRICT_ON
            drawBoxedFrame();
        }
    }

    void drawPullDownFrame() {
        const std::string& title = state_.menuLines[0];
        const int t = static_cast<int>(title.size());
        put(row_, column_, "\xB3" + title + "\xB3", frame(), p0());
        put(row_ + 1, 1, std::string(80, '\xDC'), frame(), p0());
        put(row_ + 1, column_,
            "\xDA\xC1" + std::string(std::max(t - 2, 0), '\xC4') + "\xC1" +
                std::string(std::max(longest_ - t, 0), '\xC4') + "\xBF",
            frame(), p0());
        for (int i = 1; i <= n_; ++i) drawItem(i, Look::Normal);
        TEMBRIX_GCC12_RESTRICT_OFF
        put(row_ + n_ + 2, column_, "\xC0" + std::string(longest_, '\xC4') + "\xD9", frame(), p0());
        TEMBRIX_GCC12_RESTRICT_ON
    }

    void drawBoxedFrame() {
        const std::string& title = state_.menuLines[0];
        const int spare = std::max(width_ - static_cast<int>(title.size()), 0);
        const std::string centred = std::string(spare / 2, ' ') + title + std::string(spare - spare / 2, ' ');
        put(row_, column_, centred, p0(), p3());
        TEMBRIX_GCC12_RESTRICT_OFF
        put(row_ + 1, column_, "\xDD" + std::string(width_ - 2, '-') + "\xDE", p0(), p3());
        TEMBRIX_GCC12_RESTRICT_ON
        for (int i = 1; i <= n_; ++i) drawItem(i, Look::Normal);
        menuHint(state_, con_, row_ + n_ + 2, column_, width_, hintFor(width_));
    }

    std::string itemLine(int item) const {
        std::string text = state_.menuLines[item] + std::string(longest_, ' ');
        std::string line = left_ + text.substr(0, longest_ + 1);
        if (style_ == Style::Value) line += " " + value(item);
        line += std::string(width_, ' ');
        line.resize(width_ - 1);
        return line + right_;
    }

    // Normal: in the frame colour; Chosen: reversed, as a hot key leaves it;
    // Current: the highlight on the status-bar colour.
    enum class Look { Normal, Chosen, Current };

    void drawItem(int item, Look look) {
        const std::string line = itemLine(item);
        const int lineRow = row_ + item + 1;
        switch (look) {
        case Look::Normal:
            put(lineRow, column_, line, frame(), p0());
            put(lineRow, column_ + 2, line.substr(2, 1), p0(), frame());
            break;
        case Look::Chosen:
            put(lineRow, column_, line, p0(), frame());
            put(lineRow, column_ + 2, line.substr(2, 1), frame(), p0());
            break;
        case Look::Current:
            put(lineRow, column_, line, p0(), p3());
            put(lineRow, column_ + 2, line.substr(2, 1), frame(), p0());
            break;
        }
    }

    // The menu as a pointer press sees it: the box as drawn, its items, the
    // highlight and the locked value lines.
    KeyWait openMenu() const {
        KeyWait wait = keyWaitOf(KeyWait::Kind::PopUp);
        OpenMenu& m = wait.menu;
        m.top = row_;
        m.bottom = row_ + n_ + 2;
        m.columns = {column_, column_ + boxWidth() - 1};
        m.firstItemRow = row_ + 2;
        m.items = n_;
        m.current = current_;
        m.hotKeys = std::string(hotKeyText_);
        if (style_ == Style::Value)
            for (int i = 1; i <= n_; ++i) m.locked.push_back(value(i) == "^");
        return wait;
    }

    // The pull-down's title may stand out beyond its items.
    int boxWidth() const {
        if (style_ != Style::PullDown) return width_;
        return std::max(width_, static_cast<int>(state_.menuLines[0].size()) + 2);
    }

    std::string nextKey() {
        for (;;) {
            std::string key = con_.readKey();
            if (!key.empty()) return key;
        }
    }

    // One pass of the key loop; true when the menu has ended.
    bool step() {
        put(kStatusRow, 1, std::string(kStatusBarWidth, ' '), p0(), p3());
        drawItem(current_, Look::Current);
        con_.setKeyWait(openMenu());
        std::string key = nextKey();
        const int hot = hotKeys_.entryOf(key);
        if (hot >= 1 && hot <= n_) {
            drawItem(current_, Look::Normal);
            current_ = hot;
            // These letters as hot keys must not also act as arrows.
            if (isArrowLetter(key.back())) key.clear();
            drawItem(current_, Look::Chosen);
        }
        if (key.empty()) return false;
        const char last = key.back();
        if (isArrowLetter(last)) {
            drawItem(current_, Look::Normal);
            current_ = nextMenuItem(openMenu().menu, last == 'P' || last == 'M');
        } else if (last == kEnterKey) {
            if (style_ != Style::Value) {
                state_.menuChoice = static_cast<float>(current_);
                return true;
            }
            return enterOnValue();
        }
        return false;
    }

    // Enter in the value style: end on a ">" item, else edit the value.
    bool enterOnValue() {
        const std::string old = value(current_);
        if (!old.empty() && old.front() == '>') {
            con_.setColor(p3(), p0());
            state_.menuChoice = static_cast<float>(current_);
            return true;
        }
        if (old == "^") return false;
        const int entryRow = row_ + current_ + 1;
        const int entryColumn = column_ + longest_ + 1;
        con_.moveCursor(entryRow, entryColumn);
        const std::string typed = withoutTrailingBlanks(con_.inputText(""));
        if (typed.empty() || typed == old || !withinBounds(typed)) return false;
        con_.moveCursor(entryRow, entryColumn);
        con_.writeText(std::string(old.size() + 2, ' '));
        values_->set(current_, typed);
        return false;
    }

    // The bound tests of the current item; a refusal is shown on the status row.
    bool withinBounds(const std::string& typed) {
        // The list's own markers and separator would turn the item into an
        // exit, lock it, or shift the fields that follow.
        if (typed.front() == '>' || typed == "^" || typed.find('@') != std::string::npos) {
            statusMessage(con_, kStatusRow, kStatusColumn, kWrongSelection, 2);
            return false;
        }
        const std::string& upper = maxima_[current_];
        const std::string& lower = minima_[current_];
        if (!upper.empty() && upper.front() == '!') {
            if (upper.find(typed) == std::string::npos) {
                statusMessage(con_, kStatusRow, kStatusColumn, kWrongSelection, 2);
                return false;
            }
        } else if ((upper.empty() || upper.front() != 'X') && numberValue(typed) > numberValue(upper)) {
            statusMessage(con_, kStatusRow, kStatusColumn, " The input value exceeds the maximum range :" + upper + " ",
                          1);
            return false;
        }
        const bool lowerChecked = lower.empty() || (lower.front() != 'X' && lower.front() != '!');
        if (lowerChecked && numberValue(typed) < numberValue(lower)) {
            statusMessage(con_, kStatusRow, kStatusColumn,
                          " The input value lower than the minimum range :" + lower + " ", 1);
            return false;
        }
        return true;
    }

    AppState& state_;
    Console& con_;
    int column_;
    int row_;
    std::string_view hotKeyText_;  // for the pointer map
    HotKeys hotKeys_;
    Style style_;
    int n_;
    ValueList* values_;  // the value style's fields, edited in place
    int longest_ = 0;
    int width_ = 0;
    int current_ = 0;
    std::string left_, right_;
    std::vector<std::string> maxima_, minima_;
};

}  // namespace

void popupMenu(AppState& state, Console& con, int column, int row, ValueList& values, std::string_view maxList,
               std::string_view minList, std::string_view hotKeys) {
    Menu(state, con, column, row, Style::Value, &values, maxList, minList, hotKeys).run();
}

void popupMenu(AppState& state, Console& con, int column, int row, std::string_view style, std::string_view hotKeys) {
    const Style look = style == "BAR" ? Style::PullDown : Style::Boxed;
    Menu(state, con, column, row, look, nullptr, {}, {}, hotKeys).run();
}

void splitList(std::string_view text, std::span<std::string> table) {
    countMenuTextRead();
    std::string rest = std::string(text) + "@@@";
    for (std::size_t i = 1; i < table.size();) {
        const auto at = rest.find('@');
        if (at == std::string::npos) return;
        table[i] = rest.substr(0, at);
        rest.erase(0, at + 1);
        ++i;
        if (rest == "@@@") return;
    }
}

int longestItem(int n, std::span<const std::string> items) {
    std::size_t longest = 0;
    for (int i = 1; i <= n && i < static_cast<int>(items.size()); ++i) longest = std::max(longest, items[i].size());
    return static_cast<int>(longest);
}

void menuHint(AppState& state, Console& con, int row, int column, int width, std::string_view text) {
    state.palette[0] = 0;
    state.palette[3] = 11;
    con.moveCursor(row, column);
    std::string line(text);
    const int length = static_cast<int>(line.size());
    if (length >= width)
        line.resize(std::max(width, 0));
    else
        line.insert(0, std::string(roundToInt((width - length) / 2.0), ' '));
    line.resize(std::max(width, 0), ' ');
    con.setColor(state.palette[0], state.palette[3]);
    con.writeText(line);
    con.setColor(state.palette[3], state.palette[0]);
}

void statusMessage(Console& con, int row, int column, std::string_view text, int mode) {
    // Kept on its row: a message wrapped onto row 25 would scroll the screen.
    const auto room = static_cast<std::size_t>(std::max(kTextCols + 1 - column, 0));
    con.setColor(31, 0);
    con.moveCursor(row, column);
    con.writeText(text.substr(0, room));
    con.waitKey();
    con.setColor(7, 0);
    if (mode == 1) {
        con.moveCursor(row, column);
        con.writeText(std::string(std::min(text.size() + 2, room), ' '));
    }
}

}  // namespace tembrix
