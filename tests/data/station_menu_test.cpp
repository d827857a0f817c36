// The City entry driven through whole-program key scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/station_catalogue.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

using test::attrAt;
using test::cellsAt;
using test::rowBytes;

// A station of the catalogue as the City menu offers it: a key that selects
// it (each station another of its keys, so letters of both cases and digits
// are tried), the label it gives and its data file.
struct Station {
    std::string key;
    std::string label;
    std::string dataFile;
};

std::vector<Station> catalogue() {
    std::vector<Station> stations;
    for (const CatalogueStation& c : kStationCatalogue) {
        const std::size_t i = stations.size();
        TEMBRIX_GCC12_RESTRICT_OFF
        stations.push_back({std::string(1, c.keys[i % c.keys.size()]), "[" + std::string(catalogueName(c)) + "]",
                            std::string(c.dataFile)});
        TEMBRIX_GCC12_RESTRICT_ON
    }
    return stations;
}

// A defaults file whose data set is none of the catalogue's.
const char* kStartFile = "start.crs";
const char* kStartLabel = "[Start]";

std::string defaultsFile() {
    std::vector<std::string> lines = {kStartFile,           kStartLabel,        "10@30@55@85@>>>@",
                                      ">>>@0@1@0@1@1@>>>@", " 10  30  55  85 ", " 5 "};
    for (int corner = 0; corner < 24; ++corner) lines.push_back(" 20  60 ");
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Runs a script in a fresh directory with the defaults above; the saved
// defaults after Quit give the data file and the label.
struct Session {
    test::TempDir dir;
    ScriptOutcome outcome;
    explicit Session(const std::string& keys, const std::vector<std::pair<std::string, std::string>>& files = {}) {
        dir.write("tembrix.dft", defaultsFile());
        for (const auto& [name, text] : files) {
            std::filesystem::create_directories((dir.path() / name).parent_path());
            dir.write(name, text);
        }
        outcome = test::run(dir.path(), keys);
    }
    std::string saved(std::size_t line) const {
        const auto all = test::crlfLines(dir.read("tembrix.dft"));
        return line < all.size() ? all[line] : "<no line " + std::to_string(line + 1) + ">";
    }
};

// Rows 3..15 hold items 1..13; the highlight is black on light cyan.
int highlightedItem(const PcScreen& screen) {
    int found = 0;
    for (int item = 1; item <= 13; ++item)
        if (attrAt(screen, item + 2, 2) == "b0.") {
            if (found) return -1;
            found = item;
        }
    return found;
}

bool catalogueOpen(const PcScreen& screen) {
    return cellsAt(screen, 1, 2, 7) ==
           "\xB3"
           "City"
           "\xB3";
}

TEST(StationMenu, KeysMoveTheHighlightWithoutChoosing) {
    struct Case {
        std::string keys;
        int highlighted;
    };
    const std::vector<Case> cases = {
        {"", 13},  {"1", 1}, {"j", 10}, {"J", 10}, {"1{Up}", 13}, {"{Down}", 1},    {"{Up}{Up}", 11},
        {"m", 13}, {"9", 9}, {"P", 1},  {"H", 8},  {"{Esc}", 13}, {"l{Right}", 13},
    };
    for (const auto& c : cases) {
        Session s("{Enter}{Enter}" + c.keys);
        ASSERT_EQ(s.outcome.exitCode, 0) << s.outcome.error;
        EXPECT_TRUE(catalogueOpen(s.outcome.screen)) << c.keys << ": still open";
        EXPECT_EQ(highlightedItem(s.outcome.screen), c.highlighted) << c.keys;
    }
}

TEST(StationMenu, EachStationSetsItsLabelAndDataFile) {
    for (const auto& station : catalogue()) {
        // Hengchun's notice takes one more key before the bar reads keys again.
        const std::string notice = station.label == "[Hengchun]" ? "x" : "";
        Session s("{Enter}{Enter}" + station.key + "{Enter}" + notice + "{snap}9{Enter}");
        ASSERT_TRUE(s.outcome.quit) << station.label << " " << s.outcome.error;
        EXPECT_EQ(s.saved(0), station.dataFile) << station.label;
        EXPECT_EQ(s.saved(1), station.label);
        // The main screen is redrawn, its description line ending with the label.
        ASSERT_EQ(s.outcome.snaps.size(), 1u);
        const PcScreen& main = s.outcome.snaps[0];
        const int first = 79 - static_cast<int>(station.label.size());
        EXPECT_EQ(cellsAt(main, 2, first, 78), station.label) << station.label;
        EXPECT_EQ(cellsAt(main, 2, 3, 38), "Select from available weather data. ");
        EXPECT_EQ(cellsAt(main, 3, 2, 17), std::string(16, ' ')) << "the pull-down is gone";
    }
}

TEST(StationMenu, KaohsiungLabelDropsTheTrailingBlank) {
    Session s("{Enter}{Enter}e{Enter}");
    EXPECT_EQ(cellsAt(s.outcome.screen, 2, 68, 78), "[Kaohsiung]");
    EXPECT_EQ(cellsAt(s.outcome.screen, 2, 3, 67), "Select from available weather data." + std::string(30, ' '));
}

TEST(StationMenu, ReturnChangesNothing) {
    for (const std::string keys : {"{Enter}", "m{Enter}", "{Down}{Up}{Enter}"}) {
        Session s("{Enter}{Enter}" + keys + "{snap}9{Enter}");
        ASSERT_TRUE(s.outcome.quit) << keys;
        EXPECT_EQ(s.saved(0), kStartFile) << keys;
        EXPECT_EQ(s.saved(1), kStartLabel) << keys;
        EXPECT_EQ(cellsAt(s.outcome.snaps.at(0), 2, 72, 78), kStartLabel) << keys;
    }
}

TEST(StationMenu, UserDrawsABoxAndAsksForTheFileName) {
    Session s("{Enter}{Enter}l{Enter}");
    const PcScreen& screen = s.outcome.screen;
    TEMBRIX_GCC12_RESTRICT_OFF
    const std::string side = "\xB3" + std::string(45, ' ') + "\xB3";
    TEMBRIX_GCC12_RESTRICT_ON
    EXPECT_EQ(cellsAt(screen, 15, 4, 50), "\xDA" + std::string(45, '\xC4') + "\xBF");
    EXPECT_EQ(cellsAt(screen, 16, 4, 50), side);
    EXPECT_EQ(cellsAt(screen, 17, 4, 5), "\xB3 ");
    EXPECT_EQ(cellsAt(screen, 17, 6, 36), "Enter weather data filename: ? ");
    EXPECT_EQ(cellsAt(screen, 17, 37, 50), std::string(13, ' ') + "\xB3");
    EXPECT_EQ(cellsAt(screen, 18, 4, 50), side);
    EXPECT_EQ(cellsAt(screen, 19, 4, 50), "\xC0" + std::string(45, '\xC4') + "\xD9");
    // Drawn in normal text: light cyan on black.
    EXPECT_EQ(attrAt(screen, 15, 4), "0b.");
    EXPECT_EQ(attrAt(screen, 17, 6), "0b.");
    EXPECT_EQ(screen.cursorRow, 17);
    EXPECT_EQ(screen.cursorCol, 37);
}

TEST(StationMenu, UserAnswersSetTheDataFileAndAlwaysTheLabel) {
    struct Case {
        std::string typed;
        std::string dataFile;
    };
    const std::vector<Case> cases = {
        {"mydata.crs", "mydata.crs"},
        {"   spaced.crs   ", "spaced.crs"},
        {"nopoint", "nopoint"},        // the derived PRB names fail later
        {"", kStartFile},              // empty: the data file stays
        {"a,b{Enter}c.crs", "c.crs"},  // a comma is asked again
        {"\"a,b\"", "a,b"},
    };
    // Each name typed is a file that begins with three numbers.
    const std::string crs = "-10 0 .5\r\n";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"mydata.crs", crs}, {"spaced.crs", crs}, {"nopoint", crs}, {"c.crs", crs}, {"a,b", crs}};
    for (const auto& c : cases) {
        Session s("{Enter}{Enter}l{Enter}" + c.typed + "{Enter}{snap}9{Enter}", files);
        ASSERT_TRUE(s.outcome.quit) << c.typed << " " << s.outcome.error;
        EXPECT_EQ(s.saved(0), c.dataFile) << c.typed;
        EXPECT_EQ(s.saved(1), "[User]") << c.typed;
        EXPECT_EQ(cellsAt(s.outcome.snaps.at(0), 2, 73, 78), "[User]") << c.typed;
    }
}

// A typed name that cannot be a CRS file is refused with its reason below
// the box; the data set and its label stay as they were.
TEST(StationMenu, UserNamesThatAreNoStationFileAreRefused) {
    struct Case {
        std::string typed;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"missing.crs", "missing.crs does not exist"},
        {"folder", "folder is a directory"},
        {"empty.crs", "empty.crs does not begin with three numbers"},
        {"two.crs", "two.crs does not begin with three numbers"},
        {"semi.crs", "semi.crs does not begin with three numbers"},
        {"epw.crs", "epw.crs does not begin with three numbers"},
    };
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.crs", ""},
        {"two.crs", "20 30\r\n"},
        {"semi.crs", "20;30;2\r\n20;70;10\r\n"},
        {"epw.crs", "LOCATION,Taipei,-,TWN,SRC,466920,25.03,121.51,8.0,6.0\r\n"},
    };
    for (const auto& c : cases) {
        Session s("{Enter}{Enter}l{Enter}" + c.typed + "{Enter}{snap} 9{Enter}",
                  c.typed == "folder" ? std::vector<std::pair<std::string, std::string>>{{"folder/x", "1"}} : files);
        ASSERT_TRUE(s.outcome.quit) << c.typed << " " << s.outcome.error;
        const PcScreen& at = s.outcome.snaps.at(0);
        EXPECT_EQ(cellsAt(at, 21, 4, 14 + static_cast<int>(c.reason.size())), "Not taken: " + c.reason)
            << test::rowText(at, 21);
        EXPECT_EQ(s.saved(0), kStartFile) << c.typed;
        EXPECT_EQ(s.saved(1), kStartLabel) << c.typed;
    }
}

// A FIFO or a device typed under User is refused within moments: it is
// neither waited on nor read for ever.
TEST(StationMenu, UserNamesOfSpecialFilesAreRefusedAtOnce) {
    for (const std::string typed : {"pipe.crs", "/dev/zero"}) {
        test::TempDir dir;
        dir.write("tembrix.dft", defaultsFile());
        ASSERT_EQ(::mkfifo((dir.path() / "pipe.crs").c_str(), 0600), 0);
        const auto start = std::chrono::steady_clock::now();
        const ScriptOutcome outcome =
            test::run(dir.path(), "{Enter}{Enter}l{Enter}" + typed + "{Enter}{snap} 9{Enter}");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << typed;
        ASSERT_TRUE(outcome.quit) << typed << " " << outcome.error;
        const std::string reason = "Not taken: " + typed + " is not a regular file";
        EXPECT_EQ(cellsAt(outcome.snaps.at(0), 21, 4, 3 + static_cast<int>(reason.size())), reason);
    }
}

// A name of 255 characters is taken whole; while typed it scrolls inside
// the box, whose frame and the screen beside it stay as they were.
TEST(StationMenu, ALongUserNameScrollsInsideTheBox) {
    std::string name(251, 'n');
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('a' + i % 26);
    name += ".crs";
    Session s(
        "{Enter}{Enter}l{Enter}" + name + "{snap}{Backspace}{Backspace}{Backspace}{Backspace}{snap}.crs{Enter}9{Enter}",
        {{name, "20 60 100\r\n"}});
    ASSERT_EQ(s.outcome.snaps.size(), 2u) << s.outcome.error;
    const PcScreen& typed = s.outcome.snaps[0];
    EXPECT_EQ(cellsAt(typed, 17, 4, 5), "\xB3 ");
    EXPECT_EQ(cellsAt(typed, 17, 6, 36), "Enter weather data filename: ? ");
    EXPECT_EQ(cellsAt(typed, 17, 37, 50), name.substr(name.size() - 12) + " \xB3");
    EXPECT_EQ(cellsAt(typed, 17, 51, 79), std::string(29, ' '));
    EXPECT_EQ(typed.cursorRow, 17);
    EXPECT_EQ(typed.cursorCol, 49);
    EXPECT_EQ(cellsAt(s.outcome.snaps[1], 17, 37, 50), name.substr(name.size() - 16, 12) + " \xB3");
    EXPECT_EQ(cellsAt(typed, 18, 4, 50), "\xB3" + std::string(45, ' ') + "\xB3");
    EXPECT_EQ(s.saved(0), name);
}

TEST(StationMenu, ARedoneUserAnswerSaysSoUnderThePrompt) {
    Session s("{Enter}{Enter}l{Enter}a,b{Enter}");
    EXPECT_EQ(cellsAt(s.outcome.screen, 18, 1, 15), "Redo from start");
    EXPECT_EQ(cellsAt(s.outcome.screen, 19, 1, 31), "Enter weather data filename: ? ");
}

TEST(StationMenu, HengchunShowsTheNoticeAndKeepsTheKeyPending) {
    Session s("{Enter}{Enter}i{Enter}");
    const PcScreen& box = s.outcome.screen;
    TEMBRIX_GCC12_RESTRICT_OFF
    EXPECT_EQ(cellsAt(box, 12, 10, 32), "\xDA" + std::string(21, '\xC4') + "\xBF");
    TEMBRIX_GCC12_RESTRICT_ON
    EXPECT_EQ(cellsAt(box, 13, 10, 32), "\xB3 DATA not set up yet \xB3");
    EXPECT_EQ(cellsAt(box, 14, 10, 32), "\xB3      skip this City \xB3");
    EXPECT_EQ(cellsAt(box, 15, 10, 32), "\xC0" + std::string(21, '\xC4') + "\xD9");
    EXPECT_EQ(attrAt(box, 13, 12), "0b.");

    // Enter, left pending, reopens the station menu at once.
    Session again("{Enter}{Enter}i{Enter}{Enter}");
    EXPECT_TRUE(catalogueOpen(again.outcome.screen));
    EXPECT_EQ(highlightedItem(again.outcome.screen), 13);

    // Another key closes the notice; a hot key also moves the bar's highlight.
    Session closed("{Enter}{Enter}i{Enter}p");
    const PcScreen& main = closed.outcome.screen;
    EXPECT_FALSE(catalogueOpen(main));
    EXPECT_EQ(cellsAt(main, 13, 10, 32), std::string(23, ' '));
    EXPECT_EQ(cellsAt(main, 2, 3, 34), "Define the production Space (PS)");
    EXPECT_EQ(cellsAt(main, 2, 69, 78), "[Hengchun]") << "the choice stands";
}

}  // namespace
}  // namespace tembrix
