#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

// A defaults file naming the given data file, in the program's layout.
std::string defaultsFor(const std::string& dataFile) {
    std::string file = dataFile + "\r\n[Taipei]\r\n10@30@55@85@>>>@\r\n>>>@1@1@1@1@1@>>>@\r\n";
    file += " 10            30            55            85 \r\n 5 \r\n";
    for (int i = 0; i < 24; ++i) file += " 20            50 \r\n";
    return file;
}

// A working directory and a data directory of its own, so the shipped
// stations never decide which file is shown.
struct Viewer {
    test::TempDir work, data;
    explicit Viewer(const std::string& dataFile = "r692a28.crs") { work.write("tembrix.dft", defaultsFor(dataFile)); }
    ScriptOutcome run(const std::string& keys) const {
        ScriptOptions o;
        o.dir = work.path();
        o.dataDir = data.path();
        o.keys = keys;
        return runScript(o);
    }
};

// From the main menu: List, then the keys of the pull-down.
std::string viaList(const std::string& keys) { return "{Enter}L{Enter}" + keys; }

TEST(DataFileViewer, EachEntryShowsItsFileAsOneArgument) {
    struct Case {
        const char* keys;
        const char* command;
    };
    const Case cases[] = {
        {"A{Enter}", "list r692a28.PRB"},
        {"b{Enter}", "list r692a43.PRB"},
        {"3{Enter}", "list r692a28.crs"},
        {"D{Enter}myfile.txt{Enter}", "list myfile.txt"},
        {"D{Enter}abcdefgh.txt{Enter}", "list abcdefgh.txt"},
        {"D{Enter}   data/long name of a file.text{Enter}", "list data/long name of a file.text"},
        {"D{Enter}-n{Enter}", "list ./-n"},
    };
    for (const Case& c : cases) {
        Viewer v;
        const auto out = v.run(viaList(c.keys));
        EXPECT_EQ(out.error, "") << c.keys;
        EXPECT_EQ(out.commands, std::vector<std::string>{c.command}) << c.keys;
    }
}

TEST(DataFileViewer, AfterTheViewerTheMainScreenIsRedrawnOnAClearScreen) {
    Viewer v;
    const auto out = v.run(viaList("D{Enter}notes.txt{Enter}{snap}"));
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(out.commands, std::vector<std::string>{"list notes.txt"});
    const PcScreen& s = out.snaps[0];
    EXPECT_NE(test::rowText(s, 1).find("List"), std::string::npos);
    EXPECT_EQ(test::rowText(s, 20).find("Enter data filename"), std::string::npos) << "the prompt was not cleared";
    EXPECT_EQ(test::cellsAt(s, 2, 35, 36), "  ") << "the pull-down was not cleared";
}

TEST(DataFileViewer, StationFileOnlyInTheDataDirectoryIsShownFromThere) {
    Viewer v;
    v.data.write("r692a28.PRB", "x\r\n");
    v.data.write("r692a43.PRB", "x\r\n");
    v.work.write("r692a43.PRB", "x\r\n");
    v.data.write("r692a28.crs", "x\r\n");
    EXPECT_EQ(v.run(viaList("A{Enter}")).commands,
              std::vector<std::string>{"list " + (v.data.path() / "r692a28.PRB").string()});
    EXPECT_EQ(v.run(viaList("B{Enter}")).commands, std::vector<std::string>{"list r692a43.PRB"})
        << "the working directory's file comes first";
    EXPECT_EQ(v.run(viaList("C{Enter}")).commands,
              std::vector<std::string>{"list " + (v.data.path() / "r692a28.crs").string()});
    EXPECT_EQ(v.run(viaList("D{Enter}r692a28.PRB{Enter}")).commands, std::vector<std::string>{"list r692a28.PRB"})
        << "a typed name is the user's own";
}

TEST(DataFileViewer, EmptyAnswerReturnsWithoutTheViewer) {
    Viewer v;
    const auto out = v.run(viaList("D{Enter}{Enter}{snap}"));
    EXPECT_TRUE(out.commands.empty());
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(test::rowText(out.snaps[0], 20).find("Enter data filename"), std::string::npos);
    EXPECT_NE(test::rowText(out.snaps[0], 1).find("List"), std::string::npos) << "back at the main menu";
}

TEST(DataFileViewer, UndefinedStemShowsAMessageInsteadOfAViewer) {
    for (const char* dataFile : {"x.crs", ".crs", "nopoint"}) {
        Viewer v(dataFile);
        const auto out = v.run(viaList("A{Enter}{snap}x{snap}"));
        EXPECT_TRUE(out.commands.empty()) << dataFile;
        ASSERT_EQ(out.snaps.size(), 2u) << dataFile;
        EXPECT_NE(test::rowText(out.snaps[0], 20).find("No PRB file name"), std::string::npos) << dataFile;
        EXPECT_NE(test::rowText(out.snaps[0], 20).find(dataFile), std::string::npos) << dataFile;
        EXPECT_NE(test::rowText(out.snaps[1], 1).find("List"), std::string::npos) << "a key returns to the menu";
        EXPECT_EQ(test::rowText(out.snaps[1], 20).find("No PRB"), std::string::npos) << dataFile;
        // The data file itself can still be shown.
        EXPECT_EQ(v.run(viaList("C{Enter}")).commands, std::vector<std::string>{std::string("list ") + dataFile});
    }
}

TEST(DataFileViewer, PointAtPositionThreeGivesAnEmptyStem) {
    Viewer v("ab.crs");
    EXPECT_EQ(v.run(viaList("A{Enter}")).commands, std::vector<std::string>{"list 28.PRB"});
}

TEST(DataFileViewer, ReturnLeavesThePullDownUnderTheRedrawnBar) {
    Viewer v;
    const auto out = v.run(viaList("{snap}E{Enter}{snap}"));
    ASSERT_EQ(out.snaps.size(), 2u);
    EXPECT_TRUE(out.commands.empty());
    const PcScreen& before = out.snaps[0];
    const PcScreen& after = out.snaps[1];
    // The box hangs from column 35: items on rows 3 to 7, its bottom line on row 8.
    EXPECT_EQ(test::cellsAt(before, 3, 35, 62), "\xB3 A  1 city's   T PRB file \xB3");
    EXPECT_EQ(test::cellsAt(before, 8, 35, 62), "\xC0" + std::string(26, '\xC4') + "\xD9");
    for (int r = 3; r <= 8; ++r) {
        EXPECT_EQ(test::cellsAt(after, r, 35, 62), test::cellsAt(before, r, 35, 62)) << "row " << r;
    }
    // The bar and its description line are drawn again over the box's title and top line.
    EXPECT_EQ(test::cellsAt(after, 1, 35, 40), " List ");
    EXPECT_EQ(test::cellsAt(after, 2, 35, 36), "  ");
}

}  // namespace
}  // namespace tembrix
