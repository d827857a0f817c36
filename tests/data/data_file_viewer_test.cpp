#include <gtest/gtest.h>

#include <sys/stat.h>
#include <deque>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "host/host.h"
#include "host/key_script.h"
#include "screen/font.h"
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

namespace tembrix {
namespace {

// Types a key script and, as the viewer, reads the file it is given while
// it runs.
class ViewingHost final : public Host {
public:
    explicit ViewingHost(std::string_view keys) {
        for (const ScriptKey& k : parseKeyScript(keys)) keys_.push_back(k.key);
    }
    void present(const PcScreen&) override {}
    std::string pollKey() override {
        if (keys_.empty()) throw HostClosed{};
        if ((between_ = !between_)) return {};
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) override {
        ASSERT_EQ(argv.size(), 2u);
        shown = argv[1];
        const std::filesystem::path given(argv[1]);
        const std::filesystem::path file = given.is_absolute() ? given : dir / given;
        content = test::readFile(file);
        struct stat st {};
        folderMode = stat(file.parent_path().c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    std::string shown, content;
    unsigned folderMode = 0;

private:
    std::deque<std::string> keys_;
    bool between_ = false;
};

TEST(DataFileViewer, HighBytesAreShownFromAPrivateUtf8Copy) {
    // The degree sign, byte 0xF8, and box lines become UTF-8; other bytes stay.
    const std::string prb =
        "Station t\r\nSource: x\r\nMade: dry bulb, % of hours per 1 \xF8"
        "C class\r\n    20 100\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool copied;
        std::string shownContent;
    } cases[] = {
        {"mine.PRB", prb, true,
         "Station t\r\nSource: x\r\nMade: dry bulb, % of hours per 1 \xC2\xB0"
         "C class\r\n    20 100\r\n"},
        {"box.txt", "\xDA\xC4\xBF\r\n\x1A", true, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\x1A"},
        {"plain.txt", "only ASCII\r\n", false, "only ASCII\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir work;
        work.write("tembrix.dft", defaultsFor("r692a28.crs"));
        work.write(c.name, c.bytes);
        ViewingHost host("{Enter}L{Enter}D{Enter}" + std::string(c.name) + "{Enter}");
        const ProgramResult result = runProgram(host, defaultFont(), FileContext{work.path(), {}});
        EXPECT_TRUE(result.fatalError.empty()) << result.fatalError;
        EXPECT_EQ(host.content, c.shownContent);
        if (c.copied) {
            const std::filesystem::path shown(host.shown);
            EXPECT_EQ(shown.filename(), c.name);
            EXPECT_TRUE(shown.is_absolute());
            EXPECT_NE(shown.parent_path(), work.path());
            EXPECT_EQ(host.folderMode, 0700u);
            EXPECT_FALSE(std::filesystem::exists(shown.parent_path())) << "the copy is removed afterwards";
        } else {
            EXPECT_EQ(host.shown, c.name);
        }
        EXPECT_EQ(work.read(c.name), c.bytes);
    }
}

}  // namespace
}  // namespace tembrix
