// Scenarios of the AWS menu: the stage editor and the file dialogues, driven
// through the whole program from the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {
namespace {

using test::cellsAt;
using test::rowBytes;
using test::TempDir;

// A corner line of non-negative whole numbers as the file holds it: the
// temperature with its sign blank and trailing blank, blanks to column 15,
// then the humidity.
std::string cornerLine(int temperature, int humidity) {
    TEMBRIX_GCC12_RESTRICT_OFF
    std::string t = " " + std::to_string(temperature) + " ";
    TEMBRIX_GCC12_RESTRICT_ON
    t.resize(14, ' ');
    return t + " " + std::to_string(humidity) + " \r\n";
}

// An AWS file of `count` stages; stage s has the corners (base + s, 50 + s),
// (base + 10 + s, 60 + s), (base + 20 + s, 70 + s), (base + 30 + s, 80 + s).
std::string awsFile(int count, int base = 10) {
    TEMBRIX_GCC12_RESTRICT_OFF
    std::string text = " " + std::to_string(count) + " \r\n";
    TEMBRIX_GCC12_RESTRICT_ON
    for (int s = 1; s <= count; ++s)
        for (int k = 0; k < 4; ++k) text += cornerLine(base + 10 * k + s, 50 + 10 * k + s);
    return text;
}

std::string enters(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "{Enter}";
    return keys;
}

// Every script starts with Enter on the preface page.
const std::string kStart = "{Enter}";
std::string importKeys(const std::string& name) { return "4{Enter}b{Enter}" + name + "{Enter}"; }
std::string saveKeys(const std::string& name) { return "4{Enter}c{Enter}" + name + "{Enter}"; }
const std::string kEdit = "4{Enter}a{Enter}";
constexpr int kAnswersPerStage = 8;

const std::string kBlank77(77, ' ');

// The cells from (row, col) on hold `text`.
void expectAt(const PcScreen& screen, int row, int col, const std::string& text, const std::string& note = {}) {
    EXPECT_EQ(cellsAt(screen, row, col, col + static_cast<int>(text.size()) - 1), text)
        << "row " << row << ", column " << col << " " << note;
}

bool screenHas(const PcScreen& screen, const std::string& text) {
    for (int r = 1; r <= screen.rows(); ++r)
        if (rowBytes(screen, r).find(text) != std::string::npos) return true;
    return false;
}

TEST(AwsEditor, RowsTextsAndColumns) {
    TempDir dir;
    dir.write("START.AWS", awsFile(5));
    const auto out = test::run(dir.path(), kStart + importKeys("START") + kEdit + "{snap}{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 2u);

    // Asking for the count: the "? " stands at column 30, over the line.
    const PcScreen& ask = out.snaps[0];
    EXPECT_EQ(cellsAt(ask, 10, 2, 78),
              std::string(18, ' ') + "There are ? 5 stages of Temperature control" + std::string(16, ' '));
    EXPECT_EQ(test::attrAt(ask, 10, 20), "0b.");  // normal text, light cyan on black
    for (int row : {8, 9, 11, 12, 13, 14, 17, 20, 23}) EXPECT_EQ(cellsAt(ask, row, 2, 78), kBlank77) << row;
    // The pull-down box above the cleared rows stays.
    EXPECT_NE(rowBytes(ask, 3).find("Edit/View the AWS data"), std::string::npos);

    // Enter keeps the count; stage 1 shows and its upper left temperature is asked at column 32.
    const PcScreen& s = out.snaps[1];
    expectAt(s, 10, 20, "There are   5 stages of Temperature control ");
    expectAt(s, 12, 20, "              Temp.   Rel. Hum.");
    expectAt(s, 13, 2, "        Stage  1 :");
    expectAt(s, 14, 20, "Upper Left  ?  11.00    51.00 ");
    expectAt(s, 15, 20, "Upper Right    21.00    61.00 ");
    expectAt(s, 16, 20, "Lower Right    31.00    71.00 ");
    expectAt(s, 17, 20, "Lower Left     41.00    81.00 ");
    for (int row : {11, 18, 23}) EXPECT_EQ(cellsAt(s, row, 2, 78), kBlank77) << row;
    EXPECT_EQ(out.exitCode, 0) << out.error;
}

TEST(AwsEditor, EnterAloneKeepsEveryValue) {
    TempDir dir;
    dir.write("START.AWS", awsFile(5));
    const auto out = test::run(
        dir.path(), kStart + importKeys("START") + kEdit + "{Enter}" + enters(5 * kAnswersPerStage) + saveKeys("OUT"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(dir.read("OUT.AWS"), awsFile(5));
}

TEST(AwsEditor, SmallerCountEditsOnlyThoseStagesAndTheRestComeBack) {
    TempDir dir;
    dir.write("START.AWS", awsFile(5));
    const auto out = test::run(dir.path(), kStart + importKeys("START") + kEdit + "3{Enter}" +
                                               enters(3 * kAnswersPerStage) + saveKeys("MID") + kEdit + "5{Enter}" +
                                               enters(5 * kAnswersPerStage) + saveKeys("END"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(dir.read("MID.AWS"), awsFile(3));
    EXPECT_EQ(dir.read("END.AWS"), awsFile(5));
}

TEST(AwsEditor, TypedCountIsRoundedHalvesToEven) {
    struct Case {
        const char* typed;
        int count;
    };
    for (const Case c : {Case{"2.5", 2}, Case{"3.5", 4}, Case{"6", 6}, Case{"0", 0}}) {
        TempDir dir;
        dir.write("START.AWS", awsFile(6));
        // With 0 the stage loop is skipped, so the next keys already open the menu.
        const auto out = test::run(dir.path(), kStart + importKeys("START") + kEdit + c.typed + "{Enter}{snap}" +
                                                   enters(c.count * kAnswersPerStage) + saveKeys("OUT"));
        EXPECT_EQ(out.exitCode, 0) << c.typed << ": " << out.error;
        EXPECT_EQ(dir.read("OUT.AWS"), awsFile(c.count)) << c.typed;
        ASSERT_EQ(out.snaps.size(), 1u);
        if (c.count > 0) {  // else the editor is already left (see ZeroStagesShowsNoStage)
            expectAt(out.snaps[0], 10, 20, "There are   " + std::to_string(c.count) + " ", c.typed);
        }
    }
}

TEST(AwsEditor, ZeroStagesShowsNoStage) {
    TempDir dir;
    dir.write("START.AWS", awsFile(2));
    const auto out = test::run(dir.path(), kStart + importKeys("START") + kEdit + "0{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 1u);
    // Back on the main screen: no stage table was drawn before it.
    for (int row = 12; row <= 17; ++row) EXPECT_EQ(rowBytes(out.snaps[0], row).find("Stage"), std::string::npos) << row;
}

TEST(AwsEditor, CountOutsideTheTableIsRefusedAndTheOldOneKept) {
    for (const std::string typed : {"9", "7", "-1", "32767", "1E+30"}) {
        TempDir dir;
        dir.write("START.AWS", awsFile(5));
        const auto out = test::run(dir.path(), kStart + importKeys("START") + kEdit + typed + "{Enter}{snap}x{snap}" +
                                                   enters(5 * kAnswersPerStage) + saveKeys("OUT"));
        EXPECT_EQ(out.exitCode, 0) << typed << ": " << out.error;
        ASSERT_EQ(out.snaps.size(), 2u) << typed;
        const std::string message = " The number of stages must be 0 to 6 ";
        expectAt(out.snaps[0], 24, 16, message, typed);
        EXPECT_EQ(test::attrAt(out.snaps[0], 24, 16), "0f*") << typed;
        expectAt(out.snaps[1], 10, 20, "There are   5 ", typed);
        expectAt(out.snaps[1], 13, 10, "Stage  1 :", typed);
        EXPECT_EQ(dir.read("OUT.AWS"), awsFile(5)) << typed;
    }
}

TEST(AwsEditor, TypedCornersAreTakenAtOnce) {
    TempDir dir;
    dir.write("START.AWS", awsFile(1));
    // Upper left: 1000 and Enter; upper right: 12.5 and text (reads as 0).
    const auto out =
        test::run(dir.path(), kStart + importKeys("START") + kEdit + "{Enter}" + "1000{Enter}{Enter}{snap}" +
                                  "12.5{Enter}abc{Enter}{snap}" + enters(4) + saveKeys("OUT"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.snaps.size(), 2u);
    // A corner of 1000 or more does not fit its field and takes the "%" form.
    expectAt(out.snaps[0], 14, 20, "Upper Left    %1000.00    51.00 ");
    expectAt(out.snaps[0], 15, 20, "Upper Right ?  21.00    61.00 ");
    expectAt(out.snaps[1], 15, 20, "Upper Right    12.50     0.00 ");
    EXPECT_EQ(dir.read("OUT.AWS"), " 1 \r\n" + std::string(" 1000 ") + std::string(8, ' ') + " 51 \r\n" +
                                       std::string(" 12.5 ") + std::string(8, ' ') + " 0 \r\n" + cornerLine(31, 71) +
                                       cornerLine(41, 81));
}

TEST(AwsFileDialogue, AnswerWithoutAPointGetsAws) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"STAGE5", "STAGE5.AWS"}, {"STAGE5.AWS", "STAGE5.AWS"}, {"STAGE5.TXT", "STAGE5.TXT"}};
    for (const auto& [answer, file] : cases) {
        TempDir dir;
        dir.write("START.AWS", awsFile(2));
        const auto out = test::run(dir.path(), kStart + importKeys("START") + saveKeys(answer));
        EXPECT_EQ(out.exitCode, 0) << answer << ": " << out.error;
        EXPECT_EQ(dir.read(file), awsFile(2)) << answer;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        // Only the file saved is new: nothing under the bare name, no temporary left.
        EXPECT_EQ(names.size(), 2u) << answer;
    }
}

TEST(AwsFileDialogue, ListsOnlyTheAwsNamesUnderTheBlockLine) {
    TempDir dir;
    dir.write("A1.AWS", awsFile(1));
    dir.write("b2.aws", awsFile(1));
    dir.write("NOTE.TXT", "x");
    const auto out = test::run(dir.path(), kStart + "4{Enter}c{Enter}{snap}{Enter}");
    ASSERT_EQ(out.snaps.size(), 1u);
    const PcScreen& s = out.snaps[0];
    EXPECT_EQ(rowBytes(s, 12), std::string(80, '\xDB'));
    EXPECT_EQ(rowBytes(s, 13), std::string(80, ' '));
    std::string listing;
    for (int row = 14; row <= 21; ++row) listing += rowBytes(s, row);
    EXPECT_NE(listing.find("A1      .AWS"), std::string::npos);
    EXPECT_NE(listing.find("b2      .aws"), std::string::npos);
    EXPECT_EQ(listing.find("NOTE"), std::string::npos);
    EXPECT_EQ(listing.find("Bytes free"), std::string::npos);
    EXPECT_EQ(listing.find(dir.path().filename().string()), std::string::npos);
    expectAt(s, 22, 1, "Enter filename (*.AWS) to SAVE current AWS data : ? ");
    EXPECT_EQ(out.exitCode, 0) << out.error;
}

TEST(AwsFileDialogue, EmptyDirectoryIsAnEmptyListing) {
    TempDir dir;
    const auto out = test::run(dir.path(), kStart + "4{Enter}b{Enter}{snap}{Enter}" + saveKeys("FIRST"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(rowBytes(out.snaps[0], 12), std::string(80, '\xDB'));
    // The directory and free-space lines are blanked: nothing is left above the prompt.
    for (int row = 13; row <= 21; ++row) EXPECT_EQ(rowBytes(out.snaps[0], row), std::string(80, ' ')) << row;
    expectAt(out.snaps[0], 22, 1, "Enter filename (*.AWS) to IMPORT  AWS data : ? ");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "FIRST.AWS"));
}

TEST(AwsFileDialogue, EmptyAnswerReadsAndWritesNothing) {
    TempDir dir;
    dir.write("START.AWS", awsFile(3));
    const auto out =
        test::run(dir.path(), kStart + importKeys("START") + saveKeys("") + importKeys("") + saveKeys("OUT"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), 2u);  // START.AWS and OUT.AWS
    EXPECT_EQ(dir.read("OUT.AWS"), awsFile(3));
}

TEST(AwsFileDialogue, RoundTripOfSixStages) {
    TempDir dir;
    dir.write("SIX.AWS", awsFile(6));
    // Save, change the count and a corner, import the saved file, save again.
    const auto out = test::run(dir.path(), kStart + importKeys("SIX") + saveKeys("SAVED") + kEdit + "2{Enter}" +
                                               "99{Enter}99{Enter}" + enters(2 * kAnswersPerStage - 2) +
                                               saveKeys("CHANGED") + importKeys("SAVED") + saveKeys("AGAIN"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(dir.read("SAVED.AWS"), awsFile(6));
    const std::string two = awsFile(2);
    EXPECT_EQ(dir.read("CHANGED.AWS"), " 2 \r\n" + cornerLine(99, 99) + two.substr(5 + cornerLine(11, 51).size()));
    EXPECT_EQ(dir.read("AGAIN.AWS"), awsFile(6));
}

TEST(AwsFileDialogue, SmallerImportKeepsTheStagesAboveIt) {
    TempDir dir;
    dir.write("START.AWS", awsFile(6));
    dir.write("THREE.AWS", awsFile(3, 100));
    const auto out = test::run(dir.path(), kStart + importKeys("START") + importKeys("THREE") + saveKeys("OUT3") +
                                               kEdit + "6{Enter}" + enters(6 * kAnswersPerStage) + saveKeys("OUT6"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(dir.read("OUT3.AWS"), awsFile(3, 100));
    // Stages 1-3 from THREE, 4-6 still those of START.
    const std::string six = dir.read("OUT6.AWS");
    const std::string start = awsFile(6);
    const std::string three = awsFile(3, 100);
    EXPECT_EQ(six.substr(0, 5), " 6 \r\n");
    EXPECT_EQ(six.substr(5, three.size() - 5), three.substr(5));
    EXPECT_EQ(six.substr(three.size()), start.substr(three.size()));
}

TEST(AwsFileDialogue, BadFilesShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;      // the answer typed
        const char* file;      // the file's name in the directory
        const char* contents;  // nullptr: no such file
        const char* message;   // shown somewhere on the screen
        bool statusRow;        // a refusal on the status row rather than a failure
    };
    const std::vector<Case> cases = {
        {"MISSING", "MISSING.AWS", nullptr, "File not found", false},
        {"SHORT", "SHORT.AWS", " 2 \r\n 10  30 \r\n 20  30 \r\n", "Input past end of file", false},
        {"EMPTY", "EMPTY.AWS", "", "Input past end of file", false},
        {"NINE", "NINE.AWS", " 9 \r\n 1 2 3 4 5 6 7 8\r\n", " Not imported: the number of stages must be 0 to 6 ",
         true},
        {"NEG", "NEG.AWS", "-1 \r\n", " Not imported: the number of stages must be 0 to 6 ", true},
        {"HUGE", "HUGE.AWS", " 32767 \r\n 1 2 3 4 5 6 7 8\r\n", " Not imported: the number of stages must be 0 to 6 ",
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("START.AWS", awsFile(4));
        if (c.contents) dir.write(c.file, c.contents);
        const auto out =
            test::run(dir.path(), kStart + importKeys("START") + importKeys(c.name) + "{snap}x" + saveKeys("OUT"));
        EXPECT_EQ(out.exitCode, 0) << c.name << ": " << out.error;
        ASSERT_EQ(out.snaps.size(), 1u) << c.name;
        if (c.statusRow) {
            expectAt(out.snaps[0], 24, 16, c.message, c.name);
        } else {
            EXPECT_TRUE(screenHas(out.snaps[0], c.message)) << c.name;
        }
        EXPECT_EQ(dir.read("OUT.AWS"), awsFile(4)) << c.name;
    }
}

TEST(AwsFileDialogue, FailedSaveShowsItsMessageAndLeavesNoTrace) {
    struct Case {
        const char* answer;
        const char* message;  // empty: only the return line is known
    };
    for (const Case c : {Case{"nodir/STAGE5", "Path not found"}, Case{"TAKEN", ""}}) {
        TempDir dir;
        dir.write("START.AWS", awsFile(2));
        std::filesystem::create_directory(dir.path() / "TAKEN.AWS");  // a directory where the file would go
        const auto out =
            test::run(dir.path(), kStart + importKeys("START") + saveKeys(c.answer) + "{snap}x" + saveKeys("OUT"));
        EXPECT_EQ(out.exitCode, 0) << c.answer << ": " << out.error;
        ASSERT_EQ(out.snaps.size(), 1u) << c.answer;
        EXPECT_TRUE(screenHas(out.snaps[0], "Hit any key to return to the menu")) << c.answer;
        if (*c.message) {
            EXPECT_TRUE(screenHas(out.snaps[0], c.message)) << c.answer;
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "TAKEN.AWS")) << c.answer;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        EXPECT_EQ(names.size(), 3u) << c.answer;  // START.AWS, TAKEN.AWS, OUT.AWS: no temporary file left
        EXPECT_EQ(dir.read("OUT.AWS"), awsFile(2)) << c.answer;
    }
}

TEST(AwsFileDialogue, TextInPlaceOfNumbersImportsAsZero) {
    TempDir dir;
    dir.write("START.AWS", awsFile(1));
    dir.write("TEXT.AWS", " 1 \r\nabc 30 \r\n 20  xyz\r\n 5 6\r\n 7,8\r\n");
    const auto out = test::run(dir.path(), kStart + importKeys("START") + importKeys("TEXT") + saveKeys("OUT"));
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(dir.read("OUT.AWS"),
              " 1 \r\n" + cornerLine(0, 30) + cornerLine(20, 0) + cornerLine(5, 6) + cornerLine(7, 8));
}

TEST(AwsFileDialogue, ImportLooksOnlyInTheWorkingDirectory) {
    TempDir work;
    TempDir data;
    work.write("START.AWS", awsFile(2));
    data.write("ELSE.AWS", awsFile(5));
    // The program still finds its first-run defaults there.
    const auto defaults = std::filesystem::path(TEMBRIX_STATIONS) / "tembrix.dft";
    if (std::filesystem::exists(defaults)) std::filesystem::copy_file(defaults, data.path() / "tembrix.dft");
    ScriptOptions o;
    o.dir = work.path();
    o.dataDir = data.path();
    o.keys = kStart + importKeys("START") + importKeys("ELSE") + "{snap}x" + saveKeys("OUT");
    const auto out = runScript(o);
    EXPECT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_TRUE(screenHas(out.snaps[0], "File not found"));
    EXPECT_EQ(work.read("OUT.AWS"), awsFile(2));
}

}  // namespace
}  // namespace tembrix
