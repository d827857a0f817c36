#include "files/defaults_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

// The lines of a CR LF file; a bare LF or a missing last line end shows as a failure.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const auto end = bytes.find("\r\n", from);
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(from, end - from));
        from = end + 2;
    }
    EXPECT_EQ(from, bytes.size()) << "bytes after the last CR LF";
    for (const auto& l : lines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "bare line end in " << l;
    return lines;
}

FileContext inDir(const test::TempDir& dir) { return FileContext{dir.path(), {}}; }

AwsStage stageOf(float t1, float h1, float t2, float h2, float t3, float h3, float t4, float h4) {
    return {{t1, h1}, {t2, h2}, {t3, h3}, {t4, h4}};
}

bool sameStage(const AwsStage& a, const AwsStage& b) {
    const auto same = [](const AwsCorner& x, const AwsCorner& y) {
        return x.temperature == y.temperature && x.humidity == y.humidity;
    };
    return same(a.upperLeft, b.upperLeft) && same(a.upperRight, b.upperRight) && same(a.lowerRight, b.lowerRight) &&
           same(a.lowerLeft, b.lowerLeft);
}

// A state with six distinct stages; values chosen to need every part of the number format.
AppState sampleState(std::int16_t stageCount) {
    AppState s;
    s.dataFile = "r692a28.crs";
    s.stationLabel = "[Taipei]";
    s.psValuesText = "10@30@55@85@>>>@";
    s.runOptionsText = ">>>@0@1@0@1@1@>>>@";
    s.ps = {10, 30, 55, 85};
    s.aws.stageCount = stageCount;
    s.aws.stages = {
        stageOf(8, 95, 13, 95, 13, 45, 8, 45),
        stageOf(14.5f, 92.25f, 18, 90, 18, 40.5f, 14.5f, 40.5f),
        stageOf(-3, 0.5f, -0.05f, 100, 20, 60, 19, 55),
        stageOf(24, 84, 28, 78, 28, 45, 24, 45),
        stageOf(1234567, 12345678, 0.0000001f, 0.00000001f, 33, 40, 29, 42),
        stageOf(34, 60, 36, 55, 36, 40, 34, 40),
    };
    return s;
}

TEST(DefaultsFile, SavedFileHasThirtyLinesWhateverTheStageCount) {
    for (std::int16_t count : {0, 1, 3, 6}) {
        test::TempDir dir;
        saveDefaults(sampleState(count), inDir(dir));
        const auto lines = crlfLines(dir.read(kDefaultsFileName));
        EXPECT_EQ(lines.size(), 30u) << "stage count " << count;
    }
}

TEST(DefaultsFile, SavedLinesFollowTheLayout) {
    test::TempDir dir;
    saveDefaults(sampleState(3), inDir(dir));
    const auto lines = crlfLines(dir.read(kDefaultsFileName));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "r692a28.crs");
    EXPECT_EQ(lines[1], "[Taipei]");
    EXPECT_EQ(lines[2], "10@30@55@85@>>>@");
    EXPECT_EQ(lines[3], ">>>@0@1@0@1@1@>>>@");
    // 10, 30, 55, 85 from columns 2, 16, 30 and 44, each after its sign blank.
    EXPECT_EQ(lines[4], " 10            30            55            85 ");
    EXPECT_EQ(lines[5], " 3 ");
    EXPECT_EQ(lines[6], " 8             95 ");
    EXPECT_EQ(lines[10], " 14.5          92.25 ");
    EXPECT_EQ(lines[14], "-3             .5 ");
    EXPECT_EQ(lines[15], "-.05           100 ");
    EXPECT_EQ(lines[22], " 1234567       1.234568E+07 ");
    EXPECT_EQ(lines[23], " .0000001      1E-08 ");
    EXPECT_EQ(lines[29], " 34            40 ") << "stages above the count are stored too";
}

TEST(DefaultsFile, SaveAndLoadKeepAllSixStages) {
    test::TempDir dir;
    const AppState saved = sampleState(3);
    saveDefaults(saved, inDir(dir));
    AppState loaded;
    loadDefaults(loaded, inDir(dir));
    EXPECT_EQ(loaded.dataFile, saved.dataFile);
    EXPECT_EQ(loaded.stationLabel, saved.stationLabel);
    EXPECT_EQ(loaded.psValuesText, saved.psValuesText);
    EXPECT_EQ(loaded.runOptionsText, saved.runOptionsText);
    EXPECT_EQ(loaded.ps.minTemperature, 10);
    EXPECT_EQ(loaded.ps.maxTemperature, 30);
    EXPECT_EQ(loaded.ps.minHumidity, 55);
    EXPECT_EQ(loaded.ps.maxHumidity, 85);
    EXPECT_EQ(loaded.aws.stageCount, 3);
    // 12345678 is written with 7 digits and comes back as 12345680.
    AwsStage fifth = saved.aws.stage(5);
    fifth.upperLeft.humidity = 12345680;
    for (int s = 1; s <= 6; ++s)
        EXPECT_TRUE(sameStage(loaded.aws.stage(s), s == 5 ? fifth : saved.aws.stage(s))) << "stage " << s;
}

TEST(DefaultsFile, LoadTrimsTextLinesAndReadsNumbersInAnyLayout) {
    test::TempDir dir;
    // Numbers may share lines, be separated by commas, or stand on lines of their own;
    // the empty line is the stage count 0.
    std::string file = "  r692a43.crs \r\n[Taipei]    \r\n 12@28@50@80@>>>@\r\n>>>@1@1@1@1@1@>>>@  \r\n";
    file += "12,28\r\n50   80\r\n\r\n";
    for (int i = 1; i <= 48; ++i) file += std::to_string(i) + (i % 6 == 0 ? "\r\n" : ",");
    dir.write(kDefaultsFileName, file);
    AppState s;
    loadDefaults(s, inDir(dir));
    EXPECT_EQ(s.dataFile, "r692a43.crs");
    EXPECT_EQ(s.stationLabel, "[Taipei]");
    EXPECT_EQ(s.psValuesText, "12@28@50@80@>>>@");
    EXPECT_EQ(s.runOptionsText, ">>>@1@1@1@1@1@>>>@");
    EXPECT_EQ(s.ps.minTemperature, 12);
    EXPECT_EQ(s.ps.maxTemperature, 28);
    EXPECT_EQ(s.ps.minHumidity, 50);
    EXPECT_EQ(s.ps.maxHumidity, 80);
    EXPECT_EQ(s.aws.stageCount, 0);
    for (int st = 1; st <= 6; ++st) {
        const float n = static_cast<float>((st - 1) * 8);
        EXPECT_TRUE(sameStage(s.aws.stage(st), stageOf(n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8)))
            << "stage " << st;
    }
}

// A defaults file with the given label and stage count and 48 corner values.
std::string fileWith(const std::string& label, const std::string& count) {
    std::string file = "r692a28.crs\r\n" + label + "\r\n10@30@55@85@>>>@\r\n>>>@1@1@1@1@1@>>>@\r\n";
    file += " 10  30  55  85 \r\n" + count + "\r\n";
    for (int i = 0; i < 24; ++i) file += " 20  50 \r\n";
    return file;
}

TEST(DefaultsFile, LongLabelIsCutTo76Characters) {
    test::TempDir dir;
    const std::string label = "[" + std::string(80, 'x') + "]";
    dir.write(kDefaultsFileName, fileWith(label, "5"));
    AppState s;
    loadDefaults(s, inDir(dir));
    EXPECT_EQ(s.stationLabel, label.substr(0, 76));
}

// A count is rounded (halves to even); one outside the table of six stages
// is refused as AWS import refuses it: the stages in force stay, the rest of
// the file is taken.
TEST(DefaultsFile, StageCountIsRoundedAndOneOutsideTheTableIsRefused) {
    struct Case {
        const char* text;
        int count;  // -1: refused
    };
    const Case cases[] = {{"5", 5},    {"2.5", 2}, {"3.5", 4},    {"0", 0},      {"6", 6},    {"-0.4", 0},
                          {"6.6", -1}, {"7", -1},  {"40000", -1}, {"1E+30", -1}, {"1e9", -1}, {"-1", -1}};
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.write(kDefaultsFileName, fileWith("[Hualian]", c.text));
        AppState s = sampleState(4);
        const bool taken = loadDefaults(s, inDir(dir));
        EXPECT_EQ(taken, c.count >= 0) << "count " << c.text;
        EXPECT_EQ(s.stationLabel, "[Hualian]") << "count " << c.text;
        if (c.count >= 0) {
            EXPECT_EQ(s.aws.stageCount, c.count) << "count " << c.text;
            EXPECT_EQ(s.aws.stage(6).lowerLeft.humidity, 50) << "all corners read after count " << c.text;
        } else {
            EXPECT_EQ(s.aws.stageCount, 4) << "count " << c.text;
            EXPECT_TRUE(sameStage(s.aws.stage(1), sampleState(4).aws.stage(1))) << "count " << c.text;
        }
    }
}

TEST(DefaultsFile, ShortFileFailsAndChangesNeitherStateNorFile) {
    test::TempDir dir;
    std::string file = fileWith("[Hualian]", "5");
    file.resize(file.rfind(" 20  50 \r\n"));  // one corner short
    dir.write(kDefaultsFileName, file);
    AppState s = sampleState(4);
    try {
        loadDefaults(s, inDir(dir));
        FAIL() << "a short file was loaded";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kInputPastEnd);
    }
    EXPECT_EQ(s.stationLabel, "[Taipei]");
    EXPECT_EQ(s.aws.stageCount, 4);
    EXPECT_EQ(s.ps.maxHumidity, 85);
    EXPECT_TRUE(sameStage(s.aws.stage(1), sampleState(4).aws.stage(1)));
    EXPECT_EQ(dir.read(kDefaultsFileName), file);
}

TEST(DefaultsFile, ReadsFromWorkingDirectoryElseDataDirectoryAndWritesToWorkingDirectory) {
    test::TempDir work, data;
    data.write(kDefaultsFileName, fileWith("[From data]", "2"));
    const FileContext files{work.path(), data.path()};
    AppState s;
    loadDefaults(s, files);
    EXPECT_EQ(s.stationLabel, "[From data]");

    s.stationLabel = "[Saved]";
    saveDefaults(s, files);
    EXPECT_EQ(crlfLines(work.read(kDefaultsFileName)).at(1), "[Saved]");
    EXPECT_EQ(data.read(kDefaultsFileName), fileWith("[From data]", "2")) << "the data directory is never written";

    AppState again;
    loadDefaults(again, files);
    EXPECT_EQ(again.stationLabel, "[Saved]") << "the working directory comes first";
}

TEST(DefaultsFile, MissingFileIsFileNotFound) {
    test::TempDir work, data;
    AppState s;
    try {
        loadDefaults(s, FileContext{work.path(), data.path()});
        FAIL() << "no file, yet loaded";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kFileNotFound);
    }
}

TEST(DefaultsFile, SaveReplacesTheOldFileWhole) {
    test::TempDir dir;
    dir.write(kDefaultsFileName, fileWith("[Old]", "5") + std::string(5000, 'x'));
    saveDefaults(sampleState(2), inDir(dir));
    EXPECT_EQ(crlfLines(dir.read(kDefaultsFileName)).size(), 30u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(DefaultsFile, FailedSaveIsARunError) {
    test::TempDir dir;
    try {
        saveDefaults(sampleState(5), FileContext{dir.path() / "missing", {}});
        FAIL() << "saved into a directory that does not exist";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kPathNotFound);
    }
}

TEST(DefaultsFile, ShippedFileIsTheProgramsOwnFormat) {
    const FileContext shipped{TEMBRIX_STATIONS, {}};
    AppState s;
    loadDefaults(s, shipped);
    EXPECT_EQ(s.dataFile, "r692a28.crs");
    EXPECT_EQ(s.stationLabel, "[Taipei]");
    EXPECT_EQ(s.psValuesText, "10@30@55@85@>>>@");
    EXPECT_EQ(s.runOptionsText, ">>>@1@1@1@1@1@>>>@");
    EXPECT_EQ(s.ps.minTemperature, 10);
    EXPECT_EQ(s.ps.maxTemperature, 30);
    EXPECT_EQ(s.ps.minHumidity, 55);
    EXPECT_EQ(s.ps.maxHumidity, 85);
    EXPECT_EQ(s.aws.stageCount, 5);
    // Stages from cool to warm, each a quadrilateral with its upper edge above its lower one.
    for (int i = 1; i <= 6; ++i) {
        const AwsStage& st = s.aws.stage(i);
        EXPECT_LT(st.lowerLeft.temperature, st.lowerRight.temperature) << "stage " << i;
        EXPECT_GT(st.upperLeft.humidity, st.lowerLeft.humidity) << "stage " << i;
        EXPECT_GT(st.upperRight.humidity, st.lowerRight.humidity) << "stage " << i;
        for (const AwsCorner* c : {&st.upperLeft, &st.upperRight, &st.lowerRight, &st.lowerLeft}) {
            EXPECT_GE(c->humidity, 0) << "stage " << i;
            EXPECT_LE(c->humidity, 100) << "stage " << i;
        }
        if (i > 1) {
            EXPECT_LT(s.aws.stage(i - 1).lowerRight.temperature, st.lowerLeft.temperature) << "stage " << i;
        }
    }
    test::TempDir dir;
    saveDefaults(s, inDir(dir));
    EXPECT_EQ(dir.read(kDefaultsFileName), test::readFile(std::filesystem::path(TEMBRIX_STATIONS) / kDefaultsFileName));
}

// Scenarios: the program reads the file at start-up and writes it on Quit.

// Past the preface; then Left wraps from City to Quit.
constexpr const char* kPreface = "{Enter}";
constexpr const char* kQuit = "{Left}{Enter}";

TEST(DefaultsFileScenario, FirstRunReadsTheShippedFileAndQuitWritesItHere) {
    test::TempDir dir;
    const auto out = test::run(dir.path(), std::string(kPreface) + "{snap}" + kQuit);
    EXPECT_TRUE(out.quit);
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(test::cellsAt(out.snaps[0], 2, 71, 78), "[Taipei]") << "the label ends the description line";
    EXPECT_EQ(dir.read(kDefaultsFileName), test::readFile(std::filesystem::path(TEMBRIX_STATIONS) / kDefaultsFileName));
}

TEST(DefaultsFileScenario, StateOfTheLastRunComesBackAndIsWrittenAgain) {
    test::TempDir dir;
    AppState s = sampleState(3);
    s.dataFile = "r777a28.crs";
    s.stationLabel = "[Wuchi]";
    s.psValuesText = "12@28@50@80@>>>@";
    s.ps = {12, 28, 50, 80};
    saveDefaults(s, inDir(dir));
    const std::string before = dir.read(kDefaultsFileName);
    const auto out = test::run(dir.path(), std::string(kPreface) + "{snap}" + kQuit);
    EXPECT_TRUE(out.quit);
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(test::cellsAt(out.snaps[0], 2, 72, 78), "[Wuchi]");
    EXPECT_EQ(dir.read(kDefaultsFileName), before);
}

TEST(DefaultsFileScenario, ShortFileEndsStartUpAndIsLeftUntouched) {
    test::TempDir dir;
    std::string file = fileWith("[Taipei]", "5");
    file.resize(file.size() / 2);
    dir.write(kDefaultsFileName, file);
    const auto out = test::run(dir.path(), kPreface);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.error, kInputPastEnd);
    EXPECT_FALSE(out.quit);
    EXPECT_EQ(dir.read(kDefaultsFileName), file);
}

TEST(DefaultsFileScenario, FailedSaveOnQuitReturnsToTheMenu) {
    test::TempDir dir;
    // A working directory that is gone: start-up reads the shipped file, Quit cannot write.
    const auto out = test::run(dir.path() / "gone", std::string(kPreface) + kQuit + "{snap}x{snap}");
    EXPECT_FALSE(out.quit) << "the program ended although the state could not be saved";
    EXPECT_EQ(out.error, "");
    ASSERT_EQ(out.snaps.size(), 2u);
    EXPECT_NE(test::rowText(out.snaps[0], 12).find(kPathNotFound), std::string::npos);
    EXPECT_NE(test::rowText(out.snaps[0], 14).find("Hit any key to return to the menu"), std::string::npos);
    EXPECT_EQ(test::cellsAt(out.snaps[1], 1, 55, 60), " Quit ") << "back at the menu on Quit";
}

// The value shown after an option line's "<1.Y/0.N>".
char optionValue(const std::string& row) {
    const auto marker = row.find("0.N>");
    const auto value = marker == std::string::npos ? marker : row.find_first_not_of(' ', marker + 4);
    return value == std::string::npos ? '?' : row[value];
}

TEST(DefaultsFileScenario, ChangesOfOneRunAreThereInTheNext) {
    test::TempDir dir;
    std::string first = kPreface;
    first += "{Enter}B{Enter}";                            // City: Hualian
    first += "P{Enter}1{Enter}12{Enter}Q{Enter}";          // PS: minimum temperature 12
    first += "A{Enter}A{Enter}{Enter}7.5{Enter}";          // AWS: stage 1 upper left at 7.5 degrees
    for (int i = 0; i < 39; ++i) first += "{Enter}";       //   the other answers keep their values
    first += "R{Enter}A{Enter}2{Enter}0{Enter}Q{Enter}x";  // Run, Cross Probability: no colour index
    first += "Q{Enter}";
    const auto one = test::run(dir.path(), first);
    ASSERT_TRUE(one.quit) << one.error;
    const auto lines = crlfLines(dir.read(kDefaultsFileName));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "r699a28.crs");
    EXPECT_EQ(lines[1], "[Hualian]");
    EXPECT_EQ(lines[2], "12@30@55@85@>>>@");
    EXPECT_EQ(lines[3], ">>>@0@1@1@1@1@>>>@");
    EXPECT_EQ(lines[4], " 12            30            55            85 ");
    EXPECT_EQ(lines[6], " 7.5           95 ");

    // The next run shows them: label, PS value, stage corner and option.
    std::string second = kPreface;
    second += "{snap}P{Enter}{snap}Q{Enter}";
    second += "A{Enter}A{Enter}{Enter}{snap}";
    const auto two = test::run(dir.path(), second);
    ASSERT_EQ(two.snaps.size(), 3u) << two.error;
    EXPECT_EQ(test::cellsAt(two.snaps[0], 2, 70, 78), "[Hualian]");
    EXPECT_NE(test::rowText(two.snaps[1], 8).find(" 12"), std::string::npos) << test::rowText(two.snaps[1], 8);
    EXPECT_NE(test::rowText(two.snaps[2], 14).find("7.50    95.00"), std::string::npos)
        << test::rowText(two.snaps[2], 14);

    std::string third = kPreface;
    third += "R{Enter}A{Enter}{snap}";
    const auto three = test::run(dir.path(), third);
    ASSERT_EQ(three.snaps.size(), 1u) << three.error;
    EXPECT_EQ(optionValue(test::rowText(three.snaps[0], 11)), '0') << test::rowText(three.snaps[0], 11);
    EXPECT_EQ(optionValue(test::rowText(three.snaps[0], 12)), '1') << test::rowText(three.snaps[0], 12);
}

}  // namespace
}  // namespace tembrix
