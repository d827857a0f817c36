#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "charts/chart_scenario.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using chart_test::Station;

// A working directory whose wet bulb files are the look-up fixtures.
Station lookupStation() {
    Station st("r692a28.crs", "[Taipei]");
    st.copy("twb_lookup.PRB", "r692TWB.PRB");
    st.copy("wbd_lookup.PRB", "r692WBD.PRB");
    return st;
}

struct Expected {
    float lower = 0, upper = 0;
};

// The shares from the fixture as the test reads it: below v, and v or more
// (for the depression, 100 minus the lower share).
Expected sharesOf(const Station& st, const char* file, float v, bool depression) {
    Expected e;
    for (const auto& [x, p] : chart_test::dataLines(st.path() / file)) (x < v ? e.lower : e.upper) += p;
    if (depression) e.upper = 100 - e.lower;
    return e;
}

std::string shareLine(const char* variable, const char* relation, float v, float share) {
    char buf[64];
    std::snprintf(buf, sizeof buf,
                  "Prob. of %s %-2s %3.0f \xF8"
                  "C = %6.2f %% ",
                  variable, relation, static_cast<double>(v), static_cast<double>(share));
    return buf;
}

TEST(CumulativeLookup, SharesBelowAndAtOrAbove) {
    const struct {
        const char* entry;
        const char* typed;
        float v;
        const char* shown;  // the "###" field
    } cases[] = {
        {"i", "", 0, "  0"},    {"i", "word", 0, "  0"}, {"i", "3", 3, "  3"},
        {"i", "99", 99, " 99"}, {"g", "12", 12, " 12"},  {"g", "12.4", 12.4f, " 12"},
        {"g", "8", 8, "  8"},   {"g", "99", 99, " 99"},  {"g", "-5", -5, " -5"},
    };
    const Station st = lookupStation();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " '" + c.typed + "'");
        const bool depression = c.entry[0] == 'i';
        const ScriptOutcome out = st.run(std::string("{Enter}5{Enter}") + c.entry + "{Enter}" + c.typed + "{Enter}");
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        ASSERT_EQ(s.mode, 0);
        const Expected e = sharesOf(st, depression ? "r692WBD.PRB" : "r692TWB.PRB", c.v, depression);
        const char* name = depression ? "WBD" : "Twb";
        EXPECT_EQ(test::cellsAt(s, 20, 25, 58), shareLine(name, "<", c.v, e.lower));
        EXPECT_EQ(test::cellsAt(s, 21, 25, 58), shareLine(name, ">=", c.v, e.upper));
        EXPECT_EQ(test::cellsAt(s, 20, 41, 43), c.shown);
    }
}

// The values of the cases above, written out: a class equal to v counts in
// the upper share, the classes after the rule line are never counted, and
// the depression's upper share is 100 minus the lower one although the
// file adds up to 99.75.
TEST(CumulativeLookup, SharesOfTheFixtures) {
    const struct {
        const char* entry;
        const char* typed;
        const char* lower;
        const char* upper;
    } cases[] = {
        {"g", "12", " 41.50", " 58.50"}, {"g", "12.4", " 63.00", " 37.00"}, {"g", "99", "100.00", "  0.00"},
        {"i", "", "  0.00", "100.00"},   {"i", "99", " 99.75", "  0.25"},
    };
    const Station st = lookupStation();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " '" + c.typed + "'");
        const ScriptOutcome out = st.run(std::string("{Enter}5{Enter}") + c.entry + "{Enter}" + c.typed + "{Enter}");
        ASSERT_EQ(out.exitCode, 0) << out.error;
        EXPECT_EQ(test::cellsAt(out.screen, 20, 50, 55), c.lower);
        EXPECT_EQ(test::cellsAt(out.screen, 21, 50, 55), c.upper);
    }
}

TEST(CumulativeLookup, PromptFramesAndColours) {
    const struct {
        const char* entry;
        const char* prompt;
        bool mono;
        int box;  // colour of the box and its texts
    } cases[] = {
        {"g",
         "Enter 2 digit \xF8"
         "C value to see Cum. Twb ",
         false, 14},
        {"i",
         "Enter 2 digit \xF8"
         "C value to see Cum. WBD ",
         false, 10},
        {"g",
         "Enter 2 digit \xF8"
         "C value to see Cum. Twb ",
         true, 15},
        {"i",
         "Enter 2 digit \xF8"
         "C value to see Cum. WBD ",
         true, 15},
    };
    const Station st = lookupStation();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.mono ? " mono" : ""));
        const ScriptOutcome out = st.run(std::string("{Enter}5{Enter}") + c.entry + "{Enter}7{Enter}", c.mono);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        const std::string prompt = c.prompt;
        const int col = 40 - static_cast<int>(prompt.size()) / 2 + 1;
        EXPECT_EQ(test::cellsAt(s, 23, col, col + static_cast<int>(prompt.size()) - 1), prompt);
        EXPECT_EQ(s.textCell(23, col).fg, 12) << "a colour, not a palette slot";
        EXPECT_EQ(test::cellsAt(s, 23, 65, 67), "? 7");
        const std::string line(78, '\xC4');
        EXPECT_EQ(test::rowBytes(s, 19), "\xDA\xC4\xC4[Taipei]" + std::string(68, '\xC4') + "\xBF");
        EXPECT_EQ(test::rowBytes(s, 22), "\xB3" + line + "\xB3") << "the first frame's top line stays";
        EXPECT_EQ(test::rowBytes(s, 24), "\xC0" + line + "\xD9");
        for (int row = 20; row <= 23; ++row) {
            EXPECT_EQ(s.textCell(row, 1).ch, 0xB3) << row;
            EXPECT_EQ(s.textCell(row, 80).ch, 0xB3) << row;
        }
        for (const auto& [row, colm] : {std::pair{19, 1}, {19, 4}, {20, 25}, {21, 25}, {24, 80}})
            EXPECT_EQ(s.textCell(row, colm).fg, c.box) << row << "," << colm;
        // Above the box the pull-down of the analysis menu stays.
        EXPECT_NE(test::rowBytes(s, 3).find("A. Cross  Probability"), std::string::npos);
    }
}

TEST(CumulativeLookup, MissingOrShortFileReturnsToTheMainMenu) {
    const struct {
        const char* entry;
        const char* file;
        const char* bytes;  // null: none
        const char* message;
    } cases[] = {
        {"g", "mTWB.PRB", nullptr, "File not found"},
        {"i", "mWBD.PRB", nullptr, "File not found"},
        {"i", "mWBD.PRB", "one\r\ntwo\r\n", "Input past end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.message);
        Station st("mine.crs", "[Mine]");
        if (c.bytes) st.write(c.file, c.bytes);
        const std::string keys = std::string("{Enter}5{Enter}") + c.entry + "{Enter}5{Enter}";
        const ScriptOutcome shown = st.run(keys);
        ASSERT_EQ(shown.exitCode, 0) << shown.error;
        EXPECT_NE(test::rowText(shown.screen, 12).find(c.message), std::string::npos);
        const ScriptOutcome back = st.run(keys + "x");
        ASSERT_EQ(back.exitCode, 0) << back.error;
        EXPECT_NE(test::rowText(back.screen, 2).find("[Mine]"), std::string::npos);
    }
    // A header without classes sums nothing.
    Station empty("mine.crs", "[Mine]");
    empty.write("mTWB.PRB", "one\r\ntwo\r\nthree\r\n");
    const ScriptOutcome out = empty.run("{Enter}5{Enter}g{Enter}5{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(test::cellsAt(out.screen, 20, 25, 58), shareLine("Twb", "<", 5, 0));
    EXPECT_EQ(test::cellsAt(out.screen, 21, 25, 58), shareLine("Twb", ">=", 5, 0));
}

}  // namespace
}  // namespace tembrix
