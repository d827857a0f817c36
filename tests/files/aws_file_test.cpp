#include "files/aws_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

using test::TempDir;

AwsStage stageOf(AwsCorner ul, AwsCorner ur, AwsCorner lr, AwsCorner ll) { return {ul, ur, lr, ll}; }

// Six stages whose every field differs, in values that print exactly.
AcceptableWeatherSpace sixDistinctStages(float base) {
    AcceptableWeatherSpace aws;
    aws.stageCount = 6;
    for (int s = 1; s <= 6; ++s) {
        const float t = base + 10.0f * s;
        aws.stage(s) = stageOf({t, 50.5f + s}, {t + 1.25f, 60.0f + s}, {t + 2.5f, 70.25f + s}, {t - 0.5f, 0.5f * s});
    }
    return aws;
}

void expectSameCorner(const AwsCorner& a, const AwsCorner& b, const std::string& where) {
    EXPECT_EQ(a.temperature, b.temperature) << where;
    EXPECT_EQ(a.humidity, b.humidity) << where;
}

void expectSameStage(const AwsStage& a, const AwsStage& b, const std::string& where) {
    expectSameCorner(a.upperLeft, b.upperLeft, where + " upper left");
    expectSameCorner(a.upperRight, b.upperRight, where + " upper right");
    expectSameCorner(a.lowerRight, b.lowerRight, where + " lower right");
    expectSameCorner(a.lowerLeft, b.lowerLeft, where + " lower left");
}

void expectSameAws(const AcceptableWeatherSpace& a, const AcceptableWeatherSpace& b) {
    EXPECT_EQ(a.stageCount, b.stageCount);
    for (int s = 1; s <= kMaxStages; ++s) expectSameStage(a.stage(s), b.stage(s), "stage " + std::to_string(s));
}

// A corner line: the temperature text, the blanks up to column 15, the humidity text.
std::string cornerLine(const std::string& temperature, int blanks, const std::string& humidity) {
    return temperature + std::string(blanks, ' ') + humidity + "\r\n";
}

TEST(AwsFileName, PointDecidesWhetherAwsIsAppended) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"STAGE5", "STAGE5.AWS"},
        {"STAGE5.AWS", "STAGE5.AWS"},
        {"STAGE5.TXT", "STAGE5.TXT"},
        {"stage5", "stage5.AWS"},
        {"stage5.aws", "stage5.aws"},
        {"STAGE5.", "STAGE5."},
        {"old.dir/STAGE5", "old.dir/STAGE5"},
        {"sub/STAGE5", "sub/STAGE5.AWS"},
    };
    for (const auto& [answer, name] : cases) EXPECT_EQ(awsFileName(answer), name) << answer;
}

TEST(AwsFileWrite, TwoStagesAreNineLinesInPrintZones) {
    AcceptableWeatherSpace aws;
    aws.stageCount = 2;
    aws.stage(1) = stageOf({10, 30}, {20, 0.5f}, {-3.25f, 100}, {0, 85});
    aws.stage(2) = stageOf({12.5f, 55}, {1234567, -0.05f}, {12345678, 60}, {28.75f, 0.0000001f});
    aws.stage(3) = stageOf({99, 99}, {99, 99}, {99, 99}, {99, 99});  // not in use: not written
    TempDir dir;
    writeAwsFile({dir.path(), {}}, "TWO.AWS", aws);

    const std::string expected =
        std::string(" 2 \r\n") + cornerLine(" 10 ", 10, " 30 ") + cornerLine(" 20 ", 10, " .5 ") +
        cornerLine("-3.25 ", 8, " 100 ") + cornerLine(" 0 ", 11, " 85 ") + cornerLine(" 12.5 ", 8, " 55 ") +
        cornerLine(" 1234567 ", 5, "-.05 ") + cornerLine(" 1.234568E+07 ", 14, " 60 ") +  // ends on a zone edge
        cornerLine(" 28.75 ", 7, " .0000001 ");
    const std::string written = dir.read("TWO.AWS");
    EXPECT_EQ(written, expected);

    int lines = 0;
    for (std::size_t i = 0; i + 1 < written.size(); ++i) lines += written.compare(i, 2, "\r\n") == 0;
    EXPECT_EQ(lines, 9);
    EXPECT_EQ(written.find(" 30 "), 5u + 14u);  // the humidity starts in column 15 of line 2
}

TEST(AwsFileWrite, NoStagesIsTheCountLineAlone) {
    AcceptableWeatherSpace aws = sixDistinctStages(0);
    aws.stageCount = 0;
    TempDir dir;
    writeAwsFile({dir.path(), {}}, "NONE.AWS", aws);
    EXPECT_EQ(dir.read("NONE.AWS"), " 0 \r\n");
}

TEST(AwsFileWrite, CountOutsideTheTableNeverReachesPastIt) {
    TempDir dir;
    AcceptableWeatherSpace aws = sixDistinctStages(0);
    aws.stageCount = 9;
    writeAwsFile({dir.path(), {}}, "BIG.AWS", aws);
    const std::string big = dir.read("BIG.AWS");
    EXPECT_EQ(big.substr(0, 5), " 6 \r\n");
    aws.stageCount = 6;
    writeAwsFile({dir.path(), {}}, "SIX.AWS", aws);
    EXPECT_EQ(big, dir.read("SIX.AWS"));

    aws.stageCount = -1;
    writeAwsFile({dir.path(), {}}, "NEG.AWS", aws);
    EXPECT_EQ(dir.read("NEG.AWS"), " 0 \r\n");
}

TEST(AwsFileWrite, ReplacesAnExistingFileWhole) {
    TempDir dir;
    dir.write("OLD.AWS", std::string(500, 'x'));
    AcceptableWeatherSpace aws;
    aws.stageCount = 1;
    aws.stage(1) = stageOf({1, 2}, {3, 4}, {5, 6}, {7, 8});
    writeAwsFile({dir.path(), {}}, "OLD.AWS", aws);
    EXPECT_EQ(dir.read("OLD.AWS"), std::string(" 1 \r\n") + cornerLine(" 1 ", 11, " 2 ") +
                                       cornerLine(" 3 ", 11, " 4 ") + cornerLine(" 5 ", 11, " 6 ") +
                                       cornerLine(" 7 ", 11, " 8 "));
}

TEST(AwsFileWrite, SavingOverAFileKeepsItsOldContentAsBak) {
    TempDir dir;
    dir.write("OLD.AWS", "old content\r\n");
    AcceptableWeatherSpace aws;
    aws.stageCount = 0;
    writeAwsFile({dir.path(), {}}, "OLD.AWS", aws);
    EXPECT_EQ(dir.read("OLD.AWS"), " 0 \r\n");
    EXPECT_EQ(dir.read("OLD.bak"), "old content\r\n");
    // A second save keeps the file it replaces, not the first one.
    aws.stageCount = 1;
    writeAwsFile({dir.path(), {}}, "OLD.AWS", aws);
    EXPECT_EQ(dir.read("OLD.bak"), " 0 \r\n");
    // A new file has nothing to keep.
    writeAwsFile({dir.path(), {}}, "NEW.AWS", aws);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NEW.bak"));
    EXPECT_EQ(backupName("dir/STAGE5.AWS"), "dir/STAGE5.bak");
    EXPECT_EQ(backupName("STAGE5"), "STAGE5.bak");
}

TEST(AwsFileName, ANameThatDiffersOnlyInCaseIsFoundWhenTheExactOneIsMissing) {
    TempDir dir;
    dir.write("stage5.aws", "1\r\n");
    dir.write("Both.AWS", "1\r\n");
    dir.write("BOTH.AWS", "1\r\n");
    const FileContext files{dir.path(), {}};
    EXPECT_EQ(nameIgnoringCase(files, "STAGE5.AWS"), "stage5.aws");
    EXPECT_EQ(nameIgnoringCase(files, "BOTH.AWS"), "BOTH.AWS");  // the exact one first
    EXPECT_EQ(nameIgnoringCase(files, "none.AWS"), "none.AWS");
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/x.aws", "1\r\n");
    EXPECT_EQ(nameIgnoringCase(files, "sub/X.AWS"), "sub/x.aws");
}

TEST(AwsFileRoundTrip, AllSixStagesComeBackExactly) {
    TempDir dir;
    const FileContext files{dir.path(), {}};
    const AcceptableWeatherSpace saved = sixDistinctStages(0);
    writeAwsFile(files, "ALL.AWS", saved);
    const auto read = readAwsFile(files, "ALL.AWS", sixDistinctStages(-90));
    ASSERT_TRUE(read);
    expectSameAws(*read, saved);
}

TEST(AwsFileRoundTrip, HalfHumidityReadsBackAsHalf) {
    TempDir dir;
    const FileContext files{dir.path(), {}};
    AcceptableWeatherSpace aws;
    aws.stageCount = 1;
    aws.stage(1) = stageOf({10, 0.5f}, {20, 0.5f}, {20, 0.5f}, {10, 0.5f});
    writeAwsFile(files, "HALF.AWS", aws);
    EXPECT_NE(dir.read("HALF.AWS").find(" .5 "), std::string::npos);
    const auto read = readAwsFile(files, "HALF.AWS", {});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stage(1).upperLeft.humidity, 0.5f);
    EXPECT_EQ(read->stage(1).lowerLeft.humidity, 0.5f);
}

TEST(AwsFileRead, SmallerCountReplacesOnlyTheStagesItNames) {
    TempDir dir;
    dir.write("THREE.AWS",
              " 3 \r\n 1  2 \r\n 3  4 \r\n 5  6 \r\n 7  8 \r\n"
              " 11  12 \r\n 13  14 \r\n 15  16 \r\n 17  18 \r\n"
              " 21  22 \r\n 23  24 \r\n 25  26 \r\n 27  28 \r\n");
    const AcceptableWeatherSpace current = sixDistinctStages(0);
    const auto read = readAwsFile({dir.path(), {}}, "THREE.AWS", current);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stageCount, 3);
    for (int s = 1; s <= 3; ++s) {
        const float b = 10.0f * (s - 1);
        expectSameStage(read->stage(s), stageOf({b + 1, b + 2}, {b + 3, b + 4}, {b + 5, b + 6}, {b + 7, b + 8}),
                        "stage " + std::to_string(s));
    }
    for (int s = 4; s <= 6; ++s) expectSameStage(read->stage(s), current.stage(s), "kept stage " + std::to_string(s));
}

TEST(AwsFileRead, OtherSeparatorsReadTheSameAsTheSavedFile) {
    TempDir dir;
    const FileContext files{dir.path(), {}};
    AcceptableWeatherSpace aws;
    aws.stageCount = 2;
    aws.stage(1) = stageOf({10, 30}, {20, 0.5f}, {-3.25f, 100}, {0, 85});
    aws.stage(2) = stageOf({12.5f, 55}, {1, 2}, {3, 4}, {5, 6});
    writeAwsFile(files, "SAVED.AWS", aws);
    const auto saved = readAwsFile(files, "SAVED.AWS", {});
    ASSERT_TRUE(saved);
    expectSameAws(*saved, aws);

    const std::vector<std::pair<std::string, std::string>> variants = {
        {"commas on one line", " 2 \r\n10,30,20,.5,-3.25,100,0,85,12.5,55,1,2,3,4,5,6\r\n"},
        {"one number a line",
         " 2\r\n10\r\n30\r\n20\r\n.5\r\n-3.25\r\n100\r\n0\r\n85\r\n12.5\r\n55\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6"},
        {"mixed blanks, commas and a Ctrl-Z",
         "2\r\n   10   30   20  0.5\r\n-3.25 100 0 85 12.5 55\r\n1 , 2 , 3 , 4 , 5 , 6\r\n\x1A"},
    };
    for (const auto& [what, text] : variants) {
        dir.write("OTHER.AWS", text);
        const auto other = readAwsFile(files, "OTHER.AWS", {});
        ASSERT_TRUE(other) << what;
        SCOPED_TRACE(what);
        expectSameAws(*other, *saved);
    }
}

TEST(AwsFileRead, CountLineIsRoundedHalvesToEven) {
    const std::vector<std::pair<std::string, int>> cases = {
        {" 0 ", 0},  {" 6 ", 6}, {"2.5", 2}, {"3.5", 4},      {"6.5", 6},
        {"-0.4", 0}, {"-.5", 0}, {"abc", 0}, {"4 stages", 4},
    };
    TempDir dir;
    // Enough corners for any count; stage fields all 7.
    std::string corners;
    for (int i = 0; i < 24; ++i) corners += " 7  7 \r\n";
    for (const auto& [line, count] : cases) {
        dir.write("C.AWS", line + "\r\n" + corners);
        const auto read = readAwsFile({dir.path(), {}}, "C.AWS", {});
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(read->stageCount, count) << line;
        for (int s = 1; s <= kMaxStages; ++s)
            EXPECT_EQ(read->stage(s).lowerLeft.humidity, s <= count ? 7.0f : 0.0f) << line << " stage " << s;
    }
}

TEST(AwsFileRead, CountOutsideZeroToSixIsRefused) {
    TempDir dir;
    std::string corners;
    for (int i = 0; i < 24; ++i) corners += " 7  7 \r\n";
    for (const std::string line : {" 9 ", "-1 ", " 32767 ", " 7 ", "6.6", "-0.6", " 40000 ", " 1E+30 ", "-1E+30"}) {
        dir.write("BAD.AWS", line + "\r\n" + corners);
        EXPECT_FALSE(readAwsFile({dir.path(), {}}, "BAD.AWS", sixDistinctStages(0))) << line;
    }
}

TEST(AwsFileRead, StageCountFromTypedValues) {
    const std::vector<std::pair<float, int>> accepted = {{0, 0},    {1, 1},    {6, 6},    {2.5f, 2},
                                                         {3.5f, 4}, {6.5f, 6}, {-0.5f, 0}};
    for (const auto& [value, count] : accepted) {
        const auto c = stageCountFrom(value);
        ASSERT_TRUE(c) << value;
        EXPECT_EQ(*c, count) << value;
    }
    for (float value : {-1.0f, -0.51f, 6.51f, 7.0f, 9.0f, 32767.0f, 1e30f, -1e30f})
        EXPECT_FALSE(stageCountFrom(value)) << value;
}

TEST(AwsFileRead, FailuresCarryTheSystemsMessages) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no such file
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing file", nullptr, kFileNotFound},
        {"empty file", "", kInputPastEnd},
        {"count line only", " 1 \r\n", kInputPastEnd},
        {"ends within a stage", " 2 \r\n 10  30 \r\n 20  30 \r\n 20  40 \r\n 10  40 \r\n 1  2 \r\n", kInputPastEnd},
        {"ends within a corner", " 1 \r\n 10  30 \r\n 20  30 \r\n 20  40 \r\n 10", kInputPastEnd},
        {"Ctrl-Z ends the data", " 1 \r\n 10  30 \r\n\x1A 20  30 \r\n 20  40 \r\n 10  40 \r\n", kInputPastEnd},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.text) dir.write("F.AWS", c.text);
        try {
            readAwsFile({dir.path(), {}}, "F.AWS", sixDistinctStages(0));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RunError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

TEST(AwsFileRead, TextInPlaceOfANumberReadsAsZero) {
    TempDir dir;
    dir.write("TEXT.AWS", " 1 \r\nabc 30 \r\n 20 xyz\r\n\r\n 25\r\n 3,4\r\n");
    const auto read = readAwsFile({dir.path(), {}}, "TEXT.AWS", sixDistinctStages(0));
    ASSERT_TRUE(read);
    // The empty line is a field of its own and reads as 0.
    expectSameStage(read->stage(1), stageOf({0, 30}, {20, 0}, {0, 25}, {3, 4}), "stage 1");
}

}  // namespace
}  // namespace tembrix
