#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/keys.h"
#include "screen/font.h"
#include "support/key_queue_host.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;

// menuBar on a bar of its own: row 10, three entries, "eXit" with its hot
// letter second; the hot-key table is Oo01@Ss02@Xx03@.
struct BarCase {
    std::vector<std::string> keys;  // Enter is added
    int chosen;
};

TEST(MenuBar, AnyBarTextRowAndHotLetter) {
    const std::string up = kKeyUp;
    const BarCase cases[] = {
        {{}, 2},
        {{"x"}, 3},
        {{"X"}, 3},
        {{"o"}, 1},
        {{"3"}, 3},
        {{"4"}, 2},
        {{"0"}, 1},
        {{"e"}, 2},
        {{kKeyLeft, kKeyLeft}, 3},
        {{kKeyRight, kKeyRight}, 1},
        {{"H"}, 1},
        {{up, up}, 3},
        {{"x", kKeyRight}, 1},
    };
    for (const auto& c : cases) {
        test::KeyQueueHost host;
        for (const auto& k : c.keys) host.push(k);
        host.push(std::string(1, kEnter));
        Console con{host, defaultFont()};
        AppState state;
        std::array<std::string, 21> lines{};
        lines[1] = "open a file";
        lines[2] = "save it";
        lines[3] = "leave";
        lines[4] = "not an entry";
        std::string what;
        for (const auto& k : c.keys) what += (k.size() == 2 ? "<ext " + std::to_string(k[1]) + ">" : k) + " ";
        EXPECT_EQ(menuBar(state, con, 10, 3, 2, "1.Open@2.Save as@3.eXit@", lines), c.chosen) << what;
        EXPECT_EQ(lines[1], "Open") << what;
        EXPECT_EQ(lines[2], "Save as") << what;
        EXPECT_EQ(lines[3], "eXit") << what;
        EXPECT_EQ(lines[4], "not an entry") << what;
        const PcScreen& s = con.screen();
        EXPECT_EQ(cellsAt(s, 10, 1, 23), "  Open  Save as  eXit  ") << what;
        EXPECT_EQ(cellsAt(s, 10, 69, 78), "12-22-2026") << what;
        const char* description[] = {"", "open a file", "save it", "leave"};
        EXPECT_EQ(cellsAt(s, 11, 3, 2 + static_cast<int>(std::string(description[c.chosen]).size())),
                  description[c.chosen])
            << what;
        // After Enter no entry is highlighted, and the chosen one's hot letter is plain.
        const int hotColumn[] = {0, 3, 9, 19};
        for (int e = 1; e <= 3; ++e)
            EXPECT_EQ(attrAt(s, 10, hotColumn[e]), e == c.chosen ? "b0." : "bc.") << what << " entry " << e;
        for (int col = 1; col <= 80; ++col) {
            if (col != hotColumn[1] && col != hotColumn[2] && col != hotColumn[3]) {
                ASSERT_EQ(attrAt(s, 10, col), "b0.") << what << " column " << col;
            }
        }
        EXPECT_EQ(con.cursorRow(), 11) << what;
        EXPECT_EQ(con.cursorColumn(), 1) << what;
    }
}

}  // namespace
}  // namespace tembrix
