// The text console and keyboard: cursor, colours, writing and scrolling,
// keys, typed lines, directory listings, and when the model is presented.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "host/keys.h"
#include "screen/font.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

using test::cellsAt;
using test::KeyQueueHost;
using test::rowBytes;

class ConsoleTest : public ::testing::Test {
protected:
    KeyQueueHost host;
    Font font;  // text-mode cells only; glyph pixels have their own test
    Console con{host, font};

    const PcScreen& screen() const { return con.screen(); }
    std::string row(int r) const { return rowBytes(screen(), r); }
    static std::string filled(int r) { return std::string(80, static_cast<char>('a' + (r - 1) % 26)); }
    // A letter per row, so scrolling and clearing show which rows moved.
    void fillRows(int last = 24) {
        for (int r = 1; r <= last; ++r) {
            con.moveCursor(r, 1);
            con.writeText(filled(r));
        }
    }
    void expectCursor(int r, int c, const std::string& what = {}) const {
        EXPECT_EQ(con.cursorRow(), r) << what;
        EXPECT_EQ(con.cursorColumn(), c) << what;
    }
};

void expectIllegal(const std::function<void()>& call, const std::string& what) {
    try {
        call();
        ADD_FAILURE() << what << ": no error";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), "Illegal function call") << what;
    }
}

// ---- setScreenMode ----

struct ModeCase {
    const char* what;
    std::vector<int> modes;  // switched in this order after "abc" was written at row 3, column 5
    bool textKept;
    int windowLast;
};

TEST_F(ConsoleTest, SetScreenModeClearsAndResetsOnlyOnASwitch) {
    const ModeCase cases[] = {
        {"mode in force", {0}, true, 20},
        {"mode in force twice", {0, 0}, true, 20},
        {"to graphics", {12}, false, 29},
        {"to graphics and back", {12, 0}, false, 24},
        {"graphics twice then back", {12, 12, 0}, false, 24},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        fresh.setTextWindow(2, 20);
        fresh.moveCursor(3, 5);
        fresh.writeText("abc");
        for (int m : c.modes) fresh.setScreenMode(m);
        const PcScreen& s = fresh.screen();
        EXPECT_EQ(s.mode, c.modes.back()) << c.what;
        if (c.textKept) {
            EXPECT_EQ(cellsAt(s, 3, 5, 7), "abc") << c.what;
            EXPECT_EQ(fresh.cursorRow(), 3) << c.what;
            EXPECT_EQ(fresh.cursorColumn(), 8) << c.what;
            EXPECT_EQ(fresh.textWindowFirst(), 2) << c.what;
        } else {
            for (int r = 1; r <= s.rows(); ++r)
                EXPECT_EQ(rowBytes(s, r), std::string(80, ' ')) << c.what << " row " << r;
            EXPECT_EQ(fresh.cursorRow(), 1) << c.what;
            EXPECT_EQ(fresh.cursorColumn(), 1) << c.what;
            EXPECT_EQ(fresh.textWindowFirst(), 1) << c.what;
        }
        EXPECT_EQ(fresh.textWindowLast(), c.windowLast) << c.what;
    }
}

TEST_F(ConsoleTest, GraphicsModeInForceKeepsItsPixels) {
    con.setScreenMode(12);
    con.plotPoint(10, 10);
    con.setScreenMode(12);
    EXPECT_EQ(screen().pixel(10, 10), 7);
    con.setScreenMode(0);
    con.setScreenMode(12);
    EXPECT_EQ(screen().pixel(10, 10), 0);
}

TEST_F(ConsoleTest, OnlyModesZeroAndTwelveExist) {
    for (int mode : {-1, 1, 2, 9, 11, 13})
        expectIllegal([&] { con.setScreenMode(mode); }, "mode " + std::to_string(mode));
    EXPECT_EQ(screen().mode, 0);
}

// ---- clearScreen ----

TEST_F(ConsoleTest, ClearScreenBlanksOnlyTheTextWindowInTheBackgroundColour) {
    fillRows();
    con.setTextWindow(5, 8);
    con.setColor(14, 1);
    con.moveCursor(7, 40);
    con.clearScreen();
    for (int r = 1; r <= 24; ++r) {
        if (r >= 5 && r <= 8) {
            EXPECT_EQ(row(r), std::string(80, ' ')) << r;
            EXPECT_EQ(test::attrAt(screen(), r, 1), "1e.") << r;
            EXPECT_EQ(test::attrAt(screen(), r, 80), "1e.") << r;
        } else {
            EXPECT_EQ(row(r), filled(r)) << r;
        }
    }
    expectCursor(5, 1);
}

// ---- moveCursor ----

struct CursorCase {
    int mode, row, col;
    bool legal;
};

TEST_F(ConsoleTest, MoveCursorAcceptsOnlyCellsOfTheScreen) {
    const CursorCase cases[] = {
        {0, 1, 1, true},    {0, 24, 80, true}, {0, 25, 1, true},   {0, 0, 1, false},
        {0, 26, 1, false},  {0, 1, 0, false},  {0, 1, 81, false},  {0, -3, 5, false},
        {12, 29, 80, true}, {12, 30, 1, true}, {12, 31, 1, false}, {12, 5, 81, false},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        fresh.setScreenMode(c.mode);
        const std::string what =
            "mode " + std::to_string(c.mode) + " (" + std::to_string(c.row) + "," + std::to_string(c.col) + ")";
        if (c.legal) {
            fresh.moveCursor(c.row, c.col);
            EXPECT_EQ(fresh.cursorRow(), c.row) << what;
            EXPECT_EQ(fresh.cursorColumn(), c.col) << what;
        } else {
            fresh.moveCursor(2, 3);
            expectIllegal([&] { fresh.moveCursor(c.row, c.col); }, what);
            EXPECT_EQ(fresh.cursorRow(), 2) << what << ": cursor kept";
            EXPECT_EQ(fresh.cursorColumn(), 3) << what << ": cursor kept";
        }
    }
}

// ---- setColor ----

struct ColourCase {
    int fg, bg;  // bg -1: foreground only
    bool legal;
    const char* attr;  // of a character written afterwards (from white on black)
};

TEST_F(ConsoleTest, SetColorRangesAndBlink) {
    const ColourCase cases[] = {
        {0, 7, true, "70."},   {15, 0, true, "0f."},  {16, 0, true, "00*"},  {31, 4, true, "4f*"},
        {27, -1, true, "0b*"}, {11, 15, true, "fb."}, {12, 8, true, "8c."},  {-1, 0, false, "07."},
        {32, 0, false, "07."}, {7, -2, false, "07."}, {7, 16, false, "07."}, {40, 99, false, "07."},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        const std::string what = "fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg);
        const auto call = [&] {
            if (c.bg == -1)
                fresh.setColor(c.fg);
            else
                fresh.setColor(c.fg, c.bg);
        };
        if (c.legal)
            call();
        else
            expectIllegal(call, what);
        fresh.moveCursor(1, 1);
        fresh.writeText("x");
        EXPECT_EQ(test::attrAt(fresh.screen(), 1, 1), c.attr) << what;
    }
}

// ---- writeText and writeLine ----

TEST_F(ConsoleTest, FullRowOnTheLastWindowRowDoesNotScrollUntilTheNextCharacter) {
    fillRows(23);
    con.moveCursor(24, 1);
    con.writeText(std::string(80, '#'));
    EXPECT_EQ(row(23), filled(23));
    EXPECT_EQ(row(24), std::string(80, '#'));
    EXPECT_EQ(con.cursorRow(), 24);
    con.writeText("z");
    EXPECT_EQ(row(1), filled(2));
    EXPECT_EQ(row(22), filled(23));
    EXPECT_EQ(row(23), std::string(80, '#'));
    EXPECT_EQ(row(24), "z" + std::string(79, ' '));
    EXPECT_EQ(row(25), std::string(80, ' ')) << "row 25 is never written";
    expectCursor(24, 2);
}

TEST_F(ConsoleTest, WriteTextWrapsToColumnOneOfTheNextRow) {
    con.moveCursor(10, 76);
    con.writeText("123456789");
    EXPECT_EQ(cellsAt(screen(), 10, 76, 80), "12345");
    EXPECT_EQ(cellsAt(screen(), 11, 1, 5), "6789 ");
    expectCursor(11, 5);
}

struct LineCase {
    const char* what;
    int startRow;
    std::string text;
    int cursorRow;
    bool scrolled;
};

TEST_F(ConsoleTest, WriteLineMovesDownOneRow) {
    const LineCase cases[] = {
        {"short text", 10, "abc", 11, false},
        {"full row", 10, std::string(80, '#'), 11, false},
        {"empty text", 10, "", 11, false},
        {"short text on the last row", 24, "abc", 24, true},
        {"full row on the last row", 24, std::string(80, '#'), 24, true},
        {"81 characters", 10, std::string(81, '#'), 12, false},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        for (int r = 1; r <= 24; ++r) {
            fresh.moveCursor(r, 1);
            fresh.writeText(filled(r));
        }
        fresh.moveCursor(c.startRow, 1);
        fresh.writeText(std::string(80, ' '));
        fresh.moveCursor(c.startRow, 1);
        fresh.writeLine(c.text);
        EXPECT_EQ(fresh.cursorRow(), c.cursorRow) << c.what;
        EXPECT_EQ(fresh.cursorColumn(), 1) << c.what;
        const PcScreen& s = fresh.screen();
        const int textRow = c.scrolled ? c.startRow - 1 : c.startRow;
        EXPECT_EQ(cellsAt(s, textRow, 1, 1), c.text.empty() ? " " : c.text.substr(0, 1)) << c.what;
        EXPECT_EQ(rowBytes(s, 1), c.scrolled ? filled(2) : filled(1)) << c.what;
        if (c.scrolled) {
            EXPECT_EQ(rowBytes(s, 24), std::string(80, ' ')) << c.what;
        }
    }
}

// ---- writeNumber and writeFormatted ----

struct NumberCase {
    float value;
    Separator sep;
    int startCol;
    std::string written;  // from startCol
    int row, col;         // cursor afterwards (started on row 5)
};

TEST_F(ConsoleTest, WriteNumberWithEachSeparator) {
    const NumberCase cases[] = {
        {10, Separator::Tight, 1, " 10 ", 5, 5},
        {10, Separator::Zone, 1, " 10 " + std::string(10, ' '), 5, 15},
        {10, Separator::EndOfLine, 1, " 10 ", 6, 1},
        {-2.5f, Separator::Tight, 1, "-2.5 ", 5, 6},
        {0.5f, Separator::Zone, 15, " .5 " + std::string(10, ' '), 5, 29},
        // 14 characters end the zone exactly: a whole zone of blanks follows.
        {12345678, Separator::Zone, 1, " 1.234568E+07 " + std::string(14, ' '), 5, 29},
        {7, Separator::Zone, 20, " 7 " + std::string(6, ' '), 5, 29},
        // No zone begins after column 71 on this line: the next one is column 1 of the next row.
        {5, Separator::Zone, 71, " 5 " + std::string(7, ' '), 5, 81},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        fresh.moveCursor(5, c.startCol);
        fresh.writeNumber(c.value, c.sep);
        const std::string what = std::to_string(c.value) + " from column " + std::to_string(c.startCol);
        EXPECT_EQ(cellsAt(fresh.screen(), 5, c.startCol, c.startCol + static_cast<int>(c.written.size()) - 1),
                  c.written)
            << what;
        EXPECT_EQ(fresh.cursorRow(), c.row) << what;
        EXPECT_EQ(fresh.cursorColumn(), c.col) << what;
        EXPECT_EQ(rowBytes(fresh.screen(), 6), std::string(80, ' ')) << what << ": nothing spills";
    }
}

TEST_F(ConsoleTest, ZoneAfterTheLastZoneContinuesOnColumnOne) {
    con.moveCursor(5, 71);
    con.writeNumber(5, Separator::Zone);
    con.writeNumber(6, Separator::Tight);
    EXPECT_EQ(cellsAt(screen(), 6, 1, 3), " 6 ");
    con.moveCursor(8, 71);
    con.writeNumber(5, Separator::Zone);
    con.writeLine();
    expectCursor(9, 1, "the line end after the padding moves down one row");
}

struct FormattedCase {
    const char* templ;
    std::vector<float> numbers;
    bool endOfLine;
    std::string written;
};

TEST_F(ConsoleTest, WriteFormattedWritesThroughTheTemplate) {
    const FormattedCase cases[] = {
        {"###.##", {12.345f}, false, " 12.35"},
        {"#.##", {0.5f}, false, "0.50"},
        {".##", {0.5f}, true, ".50"},
        {"###.##", {1234.5f}, false, "%1234.50"},
        {"WEI = ###.##### ", {12.5f}, true, "WEI =  12.50000 "},
        {"T=### RH=###%", {25, 80}, false, "T= 25 RH= 80%"},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        fresh.moveCursor(3, 4);
        switch (c.numbers.size()) {
        case 1: fresh.writeFormatted(c.templ, {c.numbers[0]}, c.endOfLine); break;
        default: fresh.writeFormatted(c.templ, {c.numbers[0], c.numbers[1]}, c.endOfLine); break;
        }
        const int last = 4 + static_cast<int>(c.written.size()) - 1;
        EXPECT_EQ(cellsAt(fresh.screen(), 3, 4, last), c.written) << c.templ;
        EXPECT_EQ(fresh.cursorRow(), c.endOfLine ? 4 : 3) << c.templ;
        EXPECT_EQ(fresh.cursorColumn(), c.endOfLine ? 1 : last + 1) << c.templ;
    }
}

// ---- setTextWindow ----

TEST_F(ConsoleTest, ScrollingStaysInsideTheTextWindow) {
    fillRows();
    con.setColor(7, 2);
    con.setTextWindow(5, 8);
    expectCursor(5, 1);
    for (const char* line : {"one", "two", "three", "four", "five", "six"}) con.writeLine(line);
    for (int r = 1; r <= 24; ++r) {
        if (r < 5 || r > 8) {
            EXPECT_EQ(row(r), filled(r)) << "row " << r << " is outside the window";
        }
    }
    // "four" was written over row 8's old text before that row scrolled up.
    EXPECT_EQ(row(5), "four" + filled(8).substr(4));
    EXPECT_EQ(row(6), "five" + std::string(76, ' '));
    EXPECT_EQ(row(7), "six" + std::string(77, ' '));
    EXPECT_EQ(row(8), std::string(80, ' '));
    EXPECT_EQ(test::attrAt(screen(), 8, 40), "27.") << "scrolled-in row in the background colour";
    expectCursor(8, 1);
    con.setTextWindow();
    EXPECT_EQ(con.textWindowFirst(), 1);
    EXPECT_EQ(con.textWindowLast(), 24);
    expectCursor(1, 1);
}

struct WindowCase {
    int mode, first, last;
    bool legal;
};

TEST_F(ConsoleTest, SetTextWindowRefusesRowsOffTheScreen) {
    const WindowCase cases[] = {
        {0, 1, 24, true},  {0, 12, 12, true}, {0, 1, 25, true},  {0, 0, 5, false},   {0, 6, 5, false},
        {0, 1, 26, false}, {12, 1, 29, true}, {12, 1, 30, true}, {12, 1, 31, false},
    };
    for (const auto& c : cases) {
        Console fresh{host, font};
        fresh.setScreenMode(c.mode);
        const std::string what =
            "mode " + std::to_string(c.mode) + " rows " + std::to_string(c.first) + ".." + std::to_string(c.last);
        if (c.legal) {
            fresh.setTextWindow(c.first, c.last);
            EXPECT_EQ(fresh.textWindowFirst(), c.first) << what;
            EXPECT_EQ(fresh.textWindowLast(), c.last) << what;
        } else {
            expectIllegal([&] { fresh.setTextWindow(c.first, c.last); }, what);
            EXPECT_EQ(fresh.textWindowFirst(), 1) << what;
        }
    }
}

// ---- keys ----

TEST_F(ConsoleTest, ReadKeyReturnsEmptyOrOneKeyText) {
    host.push(kKeyUp);
    host.push("H");
    host.push(std::string(1, kEnter));
    host.push(functionKey(1));
    const std::vector<std::string> expected = {"", std::string("\0H", 2), "", "H", "", "\r", "", std::string("\0;", 2)};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(con.readKey(), expected[i]) << "poll " << i;
}

TEST_F(ConsoleTest, PauseUntilKeyLeavesTheKeyForTheNextRead) {
    host.push(kKeyLeft);
    host.push("x");
    con.pauseUntilKey();
    EXPECT_EQ(con.readKey(), kKeyLeft);
    con.pauseUntilKey();
    con.pauseUntilKey();  // the pending key ends a second pause at once
    EXPECT_EQ(con.waitKey(), 'x');
    EXPECT_TRUE(host.exhausted());
}

TEST_F(ConsoleTest, WaitKeyConsumesOneKeyAndReturnsItsFirstCharacter) {
    host.push(kKeyDown);
    host.push("q");
    EXPECT_EQ(con.waitKey(), '\0');
    EXPECT_EQ(con.waitKey(), 'q');
    EXPECT_THROW(con.waitKey(), HostClosed);
}

// ---- inputText ----

struct InputCase {
    const char* what;
    std::vector<std::string> keys;  // Enter is added
    std::string answer;
};

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char ch : text) keys.emplace_back(1, ch);
    return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ConsoleTest, InputTextReturnsTheEditedTrimmedLine) {
    const std::string bs(1, kBackspace);
    const InputCase cases[] = {
        {"plain", typed("r692a28.crs"), "r692a28.crs"},
        {"blanks trimmed", typed("   a b   "), "a b"},
        {"tab keys and blanks around", typed("\t a b \t"), "a b"},
        {"empty", {}, ""},
        {"only blanks", typed("    "), ""},
        {"backspace", typed("abx") + std::vector<std::string>{bs} + typed("c"), "abc"},
        {"backspace past the start", std::vector<std::string>{bs, bs} + typed("a"), "a"},
        {"quoted comma", typed("\"a,b\""), "a,b"},
        {"quoted blanks kept", typed("  \"  x  \"  "), "  x  "},
        {"extended keys ignored", std::vector<std::string>{kKeyLeft, kKeyDel} + typed("ok"), "ok"},
        {"long line", typed(std::string(300, 'w')), std::string(255, 'w')},
    };
    for (const auto& c : cases) {
        KeyQueueHost keys;
        for (const auto& k : c.keys) keys.push(k);
        keys.push(std::string(1, kEnter));
        Console fresh{keys, font};
        EXPECT_EQ(fresh.inputText("Name"), c.answer) << c.what;
        EXPECT_TRUE(keys.exhausted()) << c.what;
    }
}

TEST_F(ConsoleTest, InputTextShowsThePromptAndTheEditing) {
    host.type("abx");
    host.push(std::string(1, kBackspace));
    host.type("c");
    host.push(std::string(1, kEnter));
    con.moveCursor(20, 10);
    EXPECT_EQ(con.inputText("File name: "), "abc");
    EXPECT_EQ(cellsAt(screen(), 20, 1, 30), std::string(9, ' ') + "File name: ? abc" + std::string(5, ' '));
    expectCursor(21, 1);
    // While typing, the user sees the prompt first and the cursor after it.
    ASSERT_FALSE(host.seenAtKey.empty());
    const PcScreen& first = host.seenAtKey.front();
    EXPECT_TRUE(first.cursorVisible);
    EXPECT_EQ(first.cursorRow, 20);
    EXPECT_EQ(first.cursorCol, 23);
}

TEST_F(ConsoleTest, ACommaOutsideQuotesAsksAgain) {
    host.type("a,b");
    host.push(std::string(1, kEnter));
    host.type("ok");
    host.push(std::string(1, kEnter));
    con.moveCursor(3, 1);
    EXPECT_EQ(con.inputText("Value"), "ok");
    EXPECT_EQ(row(3), "Value? a,b" + std::string(70, ' '));
    EXPECT_EQ(row(4), "Redo from start" + std::string(65, ' '));
    EXPECT_EQ(row(5), "Value? ok" + std::string(71, ' '));
    expectCursor(6, 1);
}

TEST_F(ConsoleTest, RedoAfterAFullRowLeavesNoEmptyRow) {
    // Prompt, "? " and 78 characters fill row 3 exactly.
    host.type(std::string(77, 'x') + ",");
    host.push(std::string(1, kEnter));
    host.type("y");
    host.push(std::string(1, kEnter));
    con.moveCursor(3, 1);
    EXPECT_EQ(con.inputText(""), "y");
    EXPECT_EQ(row(3), "? " + std::string(77, 'x') + ",");
    EXPECT_EQ(cellsAt(screen(), 4, 1, 15), "Redo from start");
    EXPECT_EQ(cellsAt(screen(), 5, 1, 3), "? y");
}

TEST_F(ConsoleTest, TypedTextWrapsAndScrollsInsideTheWindow) {
    fillRows();
    con.setTextWindow(20, 24);
    con.moveCursor(24, 1);
    const std::string text(100, 't');
    host.type(text);
    host.push(std::string(1, kBackspace));
    host.push(std::string(1, kBackspace));
    host.push(std::string(1, kBackspace));
    host.push(std::string(1, kEnter));
    EXPECT_EQ(con.inputText("P"), std::string(97, 't'));
    // "P? " and 100 characters took two rows; Enter scrolled once more.
    EXPECT_EQ(row(20), filled(22));
    EXPECT_EQ(row(21), filled(23));
    EXPECT_EQ(row(22), "P? " + std::string(77, 't'));
    EXPECT_EQ(row(23), std::string(20, 't') + std::string(60, ' '));
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(row(25), std::string(80, ' ')) << "typing never leaves the window";
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(row(r), filled(r)) << "row " << r;
    expectCursor(24, 1);
    // While typing, the cursor never stood below the window.
    for (const auto& seen : host.seenAtKey) ASSERT_LE(seen.cursorRow, 24);
}

TEST_F(ConsoleTest, BackspaceAcrossTheRowEndErasesOnThePreviousRow) {
    con.moveCursor(5, 1);
    host.type(std::string(79, 'a'));  // "? " + 78 fill row 5, the 79th goes to row 6
    host.push(std::string(1, kBackspace));
    host.push(std::string(1, kBackspace));
    host.type("Z");
    host.push(std::string(1, kEnter));
    EXPECT_EQ(con.inputText(""), std::string(77, 'a') + "Z");
    EXPECT_EQ(row(5), "? " + std::string(77, 'a') + "Z");
    EXPECT_EQ(row(6), std::string(80, ' '));
}

// ---- listFiles ----

class ListFilesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    KeyQueueHost host;
    Font font;

    std::vector<std::string> listing(std::string_view pattern) {
        Console con{host, font, FileContext{dir.path(), {}}};
        con.moveCursor(3, 1);
        con.listFiles(pattern);
        std::vector<std::string> rows;
        for (int r = 3; r < con.cursorRow(); ++r) rows.push_back(rowBytes(con.screen(), r));
        EXPECT_EQ(con.cursorColumn(), 1);
        return rows;
    }
    static std::string pad(std::string s) { return s + std::string(80 - s.size(), ' '); }
};

void expectFreeSpaceLine(const std::string& row) {
    EXPECT_TRUE(std::regex_match(row, std::regex(" [0-9]+ Bytes free *"))) << "'" << row << "'";
}

TEST_F(ListFilesTest, PathEntriesAndFreeSpace) {
    for (const char* name : {"b.aws", "A.AWS", "c.Aws", "note.txt", "STAGES4.AWS", "x.awsx"}) dir.write(name, "1\r\n");
    std::filesystem::create_directory(dir.path() / "OLD.AWS");
    const auto rows = listing("*.AWS");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], pad(dir.path().string()));
    EXPECT_EQ(rows[1],
              "A       .AWS      "
              "b       .aws      "
              "c       .Aws      "
              "OLD     .AWS<DIR> "
              "        ");
    EXPECT_EQ(rows[2], pad("STAGES4 .AWS      "));
    expectFreeSpaceLine(rows[3]);
}

TEST_F(ListFilesTest, FourEntriesFillALineWithoutAnEmptyOne) {
    for (const char* name : {"a1.aws", "a2.aws", "a3.aws", "a4.aws"}) dir.write(name, "");
    const auto rows = listing("*.aws");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], pad("a1      .aws      a2      .aws      a3      .aws      a4      .aws      "));
    expectFreeSpaceLine(rows[2]);
}

TEST_F(ListFilesTest, NothingMatchingListsNoEntries) {
    dir.write("note.txt", "");
    std::vector<std::string> rows;
    EXPECT_NO_THROW(rows = listing("*.AWS"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], pad(dir.path().string()));
    expectFreeSpaceLine(rows[1]);
}

TEST_F(ListFilesTest, LongNamesKeepTheColumnsOfEighteen) {
    for (const char* name : {"a.aws", "averyveryverylongname.aws", "b.aws", "c.aws", "d.aws"}) dir.write(name, "");
    const auto rows = listing("*.aws");
    ASSERT_EQ(rows.size(), 4u);
    // The long name takes two slots; an entry that no longer fits starts the next line.
    EXPECT_EQ(rows[1], pad("a       .aws      "
                           "averyveryverylongname.aws" +
                           std::string(11, ' ') + "b       .aws      "));
    EXPECT_EQ(rows[2], pad("c       .aws      d       .aws      "));
    expectFreeSpaceLine(rows[3]);
}

// ---- graphics text ----

TEST(ConsoleGraphicsText, TextLandsInTheShadowGridAndAsGlyphPixels) {
    KeyQueueHost host;
    const Font& font = defaultFont();
    Console con{host, font};
    con.setScreenMode(12);
    con.setColor(14, 1);
    con.moveCursor(30, 79);
    con.writeText("AB");
    EXPECT_EQ(cellsAt(con.screen(), 30, 79, 80), "AB");
    EXPECT_EQ(test::attrAt(con.screen(), 30, 79), "1e.");
    EXPECT_EQ(con.screen().textCell(25, 79).ch, ' ') << "the text screen is not written";
    for (int i = 0; i < 2; ++i) {
        const auto& glyph = font.glyphs[static_cast<unsigned char>("AB"[i])];
        const int left = (78 + i) * 8;
        const int top = 29 * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const int want = (glyph[y] >> (7 - x)) & 1 ? 14 : 1;
                ASSERT_EQ(con.screen().pixel(left + x, top + y), want) << "AB"[i] << " at " << x << "," << y;
            }
    }
}

TEST(ConsoleGraphicsText, ScrollingMovesTheShadowGridAndThePixels) {
    KeyQueueHost host;
    Console con{host, defaultFont()};
    con.setScreenMode(12);
    con.moveCursor(29, 1);
    con.writeText("X");
    con.moveCursor(30, 1);
    con.writeText("Y");  // below the default window (rows 1-29)
    std::vector<std::uint8_t> xCell;
    for (int y = 28 * 16; y < 29 * 16; ++y)
        for (int x = 0; x < 8; ++x) xCell.push_back(con.screen().pixel(x, y));
    con.moveCursor(29, 5);
    con.writeLine();
    EXPECT_EQ(cellsAt(con.screen(), 28, 1, 1), "X");
    EXPECT_EQ(cellsAt(con.screen(), 29, 1, 1), " ");
    EXPECT_EQ(cellsAt(con.screen(), 30, 1, 1), "Y") << "row 30 is outside the window";
    std::vector<std::uint8_t> moved;
    for (int y = 27 * 16; y < 28 * 16; ++y)
        for (int x = 0; x < 8; ++x) moved.push_back(con.screen().pixel(x, y));
    EXPECT_EQ(moved, xCell);
    for (int y = 28 * 16; y < 29 * 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(con.screen().pixel(x, y), 0);
}

TEST(ConsoleGraphicsText, ClearScreenPaintsOnlyTheWindowRowsInTheBackground) {
    KeyQueueHost host;
    Console con{host, defaultFont()};
    con.setScreenMode(12);
    con.fillBox(0, 0, 639, 479, 5);
    con.moveCursor(3, 1);
    con.writeText("abc");
    con.setTextWindow(2, 3);
    con.setColor(7, 1);
    con.clearScreen();
    EXPECT_EQ(cellsAt(con.screen(), 3, 1, 3), "   ");
    for (int y : {0, 15, 48, 479}) EXPECT_EQ(con.screen().pixel(100, y), 5) << "y " << y;
    for (int y : {16, 30, 47})
        for (int x : {0, 12, 639}) EXPECT_EQ(con.screen().pixel(x, y), 1) << x << "," << y;
    EXPECT_EQ(con.cursorRow(), 2);
}

// ---- presentation ----

// Counts what the console shows the host, and when.
class CountingHost final : public Host {
public:
    std::deque<std::string> keys;
    int presents = 0;
    PcScreen last;

    void present(const PcScreen& screen) override {
        ++presents;
        last = screen;
    }
    std::string pollKey() override {
        if (keys.empty()) throw HostClosed{};
        std::string k = keys.front();
        keys.pop_front();
        return k;
    }
    void runCommand(const std::vector<std::string>&, const std::filesystem::path&) override {}
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }
};

TEST(ConsolePresentation, PresentsOnlyChangesAndOnlyWhenAskedForAKey) {
    CountingHost host;
    Font font;
    Console con{host, font};
    host.keys = {"", "", "a", "", "b", "", "c"};
    con.writeText("hello");
    con.moveCursor(5, 5);
    con.writeText("world");
    EXPECT_EQ(host.presents, 0) << "drawing alone shows nothing";
    EXPECT_EQ(con.readKey(), "");
    EXPECT_EQ(host.presents, 1);
    EXPECT_EQ(cellsAt(host.last, 5, 5, 9), "world");
    EXPECT_EQ(con.readKey(), "");
    EXPECT_EQ(host.presents, 1) << "unchanged model";
    con.moveCursor(1, 1);
    EXPECT_EQ(con.readKey(), "a");
    EXPECT_EQ(host.presents, 1) << "a cursor move alone is no change";
    con.writeText("H");
    EXPECT_EQ(con.readKey(), "");
    EXPECT_EQ(host.presents, 2);
    EXPECT_EQ(cellsAt(host.last, 1, 1, 5), "Hello");
    EXPECT_EQ(con.readKey(), "b");
    EXPECT_EQ(host.presents, 2);
    con.clearScreen();
    EXPECT_EQ(con.readKey(), "");
    EXPECT_EQ(host.presents, 3);
    EXPECT_EQ(cellsAt(host.last, 1, 1, 5), "     ");
}

// What the screen takes is part of it: a host that maps pointer presses must
// see the wait it maps against, and no other.
TEST(ConsolePresentation, WhatTheScreenTakesIsPresentedWithIt) {
    CountingHost host;
    Font font;
    Console con{host, font};
    host.keys = {"a", "b", "", "c", "d", "\r"};
    EXPECT_EQ(con.waitKey(), 'a');
    EXPECT_EQ(host.presents, 1);
    EXPECT_EQ(host.last.wait.kind, KeyWait::Kind::PressAnyKey) << "a screen that says nothing takes any key";
    {
        const KeyWaitScope scope(con, keyWaitOf(KeyWait::Kind::Preface));
        EXPECT_EQ(con.waitKey(), 'b');
        EXPECT_EQ(host.last.wait.kind, KeyWait::Kind::Preface) << "kept, not overridden by waitKey";
        EXPECT_EQ(host.presents, 2);
        con.setKeyWait(keyWaitOf(KeyWait::Kind::Preface));
        EXPECT_EQ(con.readKey(), "");
        EXPECT_EQ(host.presents, 2) << "the same wait again is no change";
    }
    EXPECT_EQ(con.inputText(""), "cd");
    EXPECT_EQ(host.last.wait.kind, KeyWait::Kind::Typing);
    EXPECT_EQ(con.keyWait().kind, KeyWait::Kind::Unmapped) << "put back when the scopes end";
}

TEST(ConsolePresentation, TheCursorIsHiddenAgainAfterTyping) {
    CountingHost host;
    Font font;
    Console con{host, font};
    host.keys = {"x", "\r", ""};
    con.moveCursor(10, 1);
    EXPECT_EQ(con.inputText(""), "x");
    EXPECT_EQ(con.readKey(), "");
    EXPECT_FALSE(host.last.cursorVisible);
}

}  // namespace
}  // namespace tembrix
