#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cp437.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

struct Placed {
    int row;
    int column;
    std::string text;
    int colour;
};

// The title page as it must look: every text at its column and in its colour.
const std::vector<Placed> kPage = {
    {2, 12, "W_E_A_T_H_E_R  of TAIWAN : From a statistical point of view", 14},
    {4, 9, "based on the hourly data provided by CWB measured from 1981-1991", 12},
    {7, 8, "Features: ", 10},
    {8, 11, "Show the probability distributions of the outdoor temperature", 13},
    {9, 14, "and relative humidity in some major locations of TAIWAN", 13},
    {11, 11, "Also calculate the Probability of Weather within AWS and PS:", 13},
    {12, 18, "EEI (Environment control Effectiveness Index) :", 11},
    {13, 23, "the Probability of Weather within AWS", 12},
    {14, 18, "WEI (Weather Effectiveness Index) :", 11},
    {15, 23, "the Probability of Weather within PS", 12},
    {16, 18, "AWS: ", 11},
    {16, 23, "Acceptable Weather Space", 12},
    {17, 18, "PS : ", 11},
    {17, 23, "Production Space", 12},
    {20, 14, "tembrix: ventilation control planning on the T-RH plane", 14},
    {21, 20, "An independent implementation, MIT licence", 14},
    {22, 11, "Shipped station data are synthetic samples, not measurements", 14},
    {23, 25, "No grant: built as free software", 12},
};

struct Frame {
    int top, bottom, slot;
};
const Frame kFrames[] = {{1, 5, 6}, {6, 18, 2}, {19, 24, 1}};

// Palette slots 1, 2 and 6 of the colour and the monochrome display.
int slotColour(int slot, bool mono) { return mono ? 15 : (slot == 1 ? 9 : slot == 2 ? 10 : 14); }

char hex(int v) { return "0123456789abcdef"[v]; }

void expectPage(const PcScreen& screen, bool mono) {
    std::vector<std::string> rows(26, std::string(80, ' '));
    std::vector<std::string> fg(26, std::string(80, '?'));  // '?': a blank whose foreground does not matter
    for (const Placed& p : kPage) {
        rows[p.row].replace(p.column - 1, p.text.size(), p.text);
        fg[p.row].replace(p.column - 1, p.text.size(), std::string(p.text.size(), hex(p.colour)));
    }
    for (const Frame& f : kFrames) {
        const char colour = hex(slotColour(f.slot, mono));
        rows[f.top] = "\xDA" + std::string(78, '\xC4') + "\xBF";
        rows[f.bottom] = "\xC0" + std::string(78, '\xC4') + "\xD9";
        fg[f.top] = fg[f.bottom] = std::string(80, colour);
        for (int r = f.top + 1; r < f.bottom; ++r) {
            rows[r][0] = rows[r][79] = '\xB3';
            fg[r][0] = fg[r][79] = colour;
        }
    }
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(test::rowText(screen, r), cp437ToUtf8(rows[r])) << "row " << r;
        for (int c = 1; c <= 80; ++c) {
            const std::string attr = test::attrAt(screen, r, c);
            EXPECT_EQ(attr[0], '0') << "background of row " << r << " column " << c;
            EXPECT_EQ(attr[2], '.') << "blink at row " << r << " column " << c;
            if (fg[r][c - 1] != '?') {
                EXPECT_EQ(attr[1], fg[r][c - 1]) << "row " << r << " column " << c;
            }
        }
    }
}

TEST(Preface, StartUpShowsTheLayoutAndOnlyEnterEndsIt) {
    test::TempDir dir;
    const auto out = test::run(dir.path(), "{snap}xq {Esc}{Up}{F1}{Backspace}{Tab}{snap}{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 3u);
    EXPECT_EQ(out.snaps[0].mode, 0);
    expectPage(out.snaps[0], false);
    EXPECT_EQ(out.snaps[1].text, out.snaps[0].text) << "a key other than Enter changed the page";
    EXPECT_NE(test::rowText(out.snaps[2], 1).find("City"), std::string::npos) << "Enter leads to the main menu";
    EXPECT_EQ(test::rowText(out.snaps[2], 2).find("W_E_A_T_H_E_R"), std::string::npos);
}

TEST(Preface, FromTheMainMenuLooksAsAtStartUp) {
    test::TempDir dir;
    // Left from City wraps to Quit, once more reaches Preface.
    const auto out = test::run(dir.path(), "{snap}{Enter}{Left}{Left}{Enter}{snap}x{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 3u);
    expectPage(out.snaps[1], false);
    EXPECT_EQ(out.snaps[1].text, out.snaps[0].text);
    EXPECT_NE(test::rowText(out.snaps[2], 1).find("City"), std::string::npos) << "back in the main menu";
    EXPECT_FALSE(out.quit);
}

TEST(Preface, MonochromeFramesAreWhiteAndTextsKeepTheirColours) {
    test::TempDir dir;
    const auto out = test::run(dir.path(), "{snap}", true);
    ASSERT_EQ(out.snaps.size(), 1u);
    expectPage(out.snaps[0], true);
}

}  // namespace
}  // namespace tembrix
