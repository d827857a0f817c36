#include "platform/web/page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/keys.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

std::string numberedLines(int count, const std::string& end = "\r\n") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
    return text;
}

TEST(TextViewer, ShowsTwentyFourLinesAndAStatusLine) {
    const TextViewer viewer("R692A28.PRB", numberedLines(30));
    const PcScreen s = viewer.screen();
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(test::rowBytes(s, 1).substr(0, 7), "line 1 ");
    EXPECT_EQ(test::rowBytes(s, 24).substr(0, 8), "line 24 ");
    const std::string status = test::rowBytes(s, 25);
    EXPECT_EQ(status.substr(0, 32), " R692A28.PRB  lines 1-24 of 30  ");
    EXPECT_NE(status.find("Esc returns"), std::string::npos);
    EXPECT_EQ(test::attrAt(s, 25, 1), "70.");
    EXPECT_EQ(test::attrAt(s, 1, 1), "07.");
}

TEST(TextViewer, KeysScrollWithinTheFile) {
    struct Case {
        std::vector<std::string> keys;
        int top;
    };
    const std::vector<Case> cases = {
        {{kKeyDown}, 1},
        {{kKeyUp}, 0},
        {{kKeyPgDn}, 24},
        {{kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyPgDn}, 76},  // stops with the last line at the foot
        {{kKeyEnd}, 76},
        {{kKeyEnd, kKeyPgUp}, 52},
        {{kKeyEnd, kKeyHome}, 0},
        {{kKeyDown, "x", kKeyDown}, 2},  // other keys do nothing
    };
    for (const auto& c : cases) {
        TextViewer viewer("f", numberedLines(100));
        for (const auto& k : c.keys) EXPECT_TRUE(viewer.press(k));
        EXPECT_EQ(viewer.top(), c.top) << c.keys.size();
        EXPECT_EQ(test::rowBytes(viewer.screen(), 1).substr(0, 8),
                  ("line " + std::to_string(c.top + 1) + "   ").substr(0, 8));
    }
    TextViewer viewer("f", numberedLines(3));
    EXPECT_TRUE(viewer.press(kKeyPgDn));
    EXPECT_EQ(viewer.top(), 0) << "a short file does not scroll";
    EXPECT_FALSE(viewer.press(std::string(1, kEsc)));
}

TEST(TextViewer, LineEndsTabsAndWideLines) {
    const std::string wide(100, 'w');
    const TextViewer viewer("f", "a\tb\nlone LF\r\nCR LF\n" + wide + "\nno end");
    EXPECT_EQ(viewer.lineCount(), 5);
    const PcScreen s = viewer.screen();
    EXPECT_EQ(test::rowBytes(s, 1).substr(0, 10), "a       b ");
    EXPECT_EQ(test::rowBytes(s, 2).substr(0, 8), "lone LF ");
    EXPECT_EQ(test::rowBytes(s, 3).substr(0, 6), "CR LF ");
    EXPECT_EQ(test::rowBytes(s, 5).substr(0, 7), "no end ");

    TextViewer side("f", wide + "x\n");
    EXPECT_TRUE(side.press(kKeyRight));
    EXPECT_EQ(side.left(), 8);
    for (int i = 0; i < 10; ++i) side.press(kKeyRight);
    EXPECT_EQ(side.left(), 24) << "stops once the end of the widest line shows";
    EXPECT_EQ(test::rowBytes(side.screen(), 1).substr(73, 4), "wwwx");
    EXPECT_NE(test::rowBytes(side.screen(), 25).find("from column 25"), std::string::npos);
    side.press(kKeyHome);
    EXPECT_EQ(side.left(), 0);
}

TEST(TextViewer, AnEmptyFileSaysSo) {
    const TextViewer viewer("empty.txt", "");
    EXPECT_EQ(test::rowBytes(viewer.screen(), 25).substr(0, 19), " empty.txt  empty  ");
    EXPECT_EQ(test::rowBytes(viewer.screen(), 1), std::string(80, ' '));
}

TEST(NoticeScreen, LinesFromTheSecondRow) {
    const PcScreen s = noticeScreen({"first", "", "third"});
    EXPECT_EQ(test::rowBytes(s, 1), std::string(80, ' '));
    EXPECT_EQ(test::rowBytes(s, 2).substr(0, 8), "  first ");
    EXPECT_EQ(test::rowBytes(s, 4).substr(0, 8), "  third ");
    EXPECT_EQ(s.wait.kind, KeyWait::Kind::PressAnyKey) << "a press ends it as a key does";
}

}  // namespace
}  // namespace tembrix
