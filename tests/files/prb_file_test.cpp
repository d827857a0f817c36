#include "files/prb_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

constexpr const char* kHeader = "Station x\r\nSource y\r\nMethod z\r\n";

TEST(PrbFileName, FollowsTheStemOfTheDataFile) {
    const struct {
        const char* dataFile;
        const char* names[4];  // temperature, humidity, wet bulb, depression
    } cases[] = {
        {"r692a28.crs", {"r692a28.PRB", "r692a43.PRB", "r692TWB.PRB", "r692WBD.PRB"}},
        {"ab123.crs", {"ab123.PRB", "ab143.PRB", "abTWB.PRB", "abWBD.PRB"}},
        {"R777A28.CRS", {"R777A28.PRB", "R777A43.PRB", "R777TWB.PRB", "R777WBD.PRB"}},
        // the first "." counts; the stems of 1 and 0 characters
        {"abc.d.e", {"abc.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"}},
    };
    const PrbVariable variables[] = {PrbVariable::Temperature, PrbVariable::RelativeHumidity,
                                     PrbVariable::WetBulbTemperature, PrbVariable::WetBulbDepression};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(prbFileName(variables[i], c.dataFile), c.names[i]) << c.dataFile;
}

TEST(PrbFileName, StemTooShortIsAnIllegalCall) {
    const struct {
        const char* dataFile;
        PrbVariable variable;
    } cases[] = {
        {"mydata", PrbVariable::RelativeHumidity},  {"mydata", PrbVariable::WetBulbTemperature},
        {"mydata", PrbVariable::WetBulbDepression}, {"ab.crs", PrbVariable::WetBulbTemperature},
        {".crs", PrbVariable::RelativeHumidity},    {"", PrbVariable::WetBulbDepression},
    };
    for (const auto& c : cases) {
        try {
            prbFileName(c.variable, c.dataFile);
            ADD_FAILURE() << c.dataFile << " gave a name";
        } catch (const RunError& e) {
            EXPECT_STREQ(e.what(), kIllegalFunctionCall) << c.dataFile;
        }
    }
    // A stem of exactly 0 characters is the bare ending.
    EXPECT_EQ(prbFileName(PrbVariable::RelativeHumidity, "ab.crs"), "43.PRB");
    EXPECT_EQ(prbFileName(PrbVariable::Temperature, "mydata"), "PRB");
}

struct Read {
    std::vector<std::pair<float, float>> pairs;
    std::string error;     // empty: read to its end
    bool fileEnd = false;  // the pair reader's data ran to the end of the file
};

Read readPairs(const std::string& body) {
    test::TempDir dir;
    dir.write("t.PRB", body);
    Read r;
    try {
        PrbPairReader reader(FileContext{dir.path(), {}}, "t.PRB");
        const PrbPair p = reader.first();
        r.pairs.emplace_back(p.classValue, p.probability);
        while (const auto n = reader.next()) r.pairs.emplace_back(n->classValue, n->probability);
        r.fileEnd = reader.endedAtFileEnd();
        reader.close();
    } catch (const RunError& e) {
        r.error = e.what();
    }
    return r;
}

Read readLines(const std::string& body) {
    test::TempDir dir;
    dir.write("t.PRB", body);
    Read r;
    try {
        PrbLineReader reader(FileContext{dir.path(), {}}, "t.PRB");
        while (const auto n = reader.next()) r.pairs.emplace_back(n->classValue, n->probability);
        reader.close();
    } catch (const RunError& e) {
        r.error = e.what();
    }
    return r;
}

using Pairs = std::vector<std::pair<float, float>>;

struct ReaderCase {
    const char* what;
    std::string data;  // after the header
    Pairs pairs;
    const char* error;
    bool fileEnd;
};

TEST(PrbPairReader, DataBlocksAndTheirEnds) {
    const ReaderCase cases[] = {
        {"rule line of two runs",
         "     5 1\r\n     6 2.5\r\n------ --------\r\n     9 9\r\n",
         {{5, 1}, {6, 2.5f}},
         "",
         false},
        {"no rule line", "     5 1\r\n     6 2\r\n     7 3\r\n", {{5, 1}, {6, 2}, {7, 3}}, "", true},
        {"no line end after the last pair", "    -3 .25\r\n    -2 .75", {{-3, 0.25f}, {-2, 0.75f}}, "", true},
        {"Ctrl-Z after the last line", "     5 1\r\n     6 2\r\n\x1A     7 3\r\n", {{5, 1}, {6, 2}}, "", true},
        {"(0, 0) after the first pair ends the data", "     5 1\r\n     0 0\r\n     7 3\r\n", {{5, 1}}, "", false},
        {"(0, 0) as the first pair is a class", "     0 0\r\n     5 1\r\n", {{0, 0}, {5, 1}}, "", true},
        {"0 with a probability is a class",
         "    -1 2\r\n     0 4\r\n     1 2\r\n",
         {{-1, 2}, {0, 4}, {1, 2}},
         "",
         true},
        {"one-run rule line takes the next line's first field",
         "     5 1\r\n--------\r\n     7 3\r\n",
         {{5, 1}, {0, 7}},
         kInputPastEnd,
         false},
        {"one-run rule line before text ends the data", "     5 1\r\n--------\r\nend of data\r\n", {{5, 1}}, "", false},
        {"one-run rule line at the end of the file", "     5 1\r\n--------\r\n", {{5, 1}}, kInputPastEnd, false},
        {"empty last line", "     5 1\r\n\r\n", {{5, 1}}, kInputPastEnd, false},
        {"header only", "", {}, kInputPastEnd, false},
    };
    for (const auto& c : cases) {
        const Read r = readPairs(kHeader + c.data);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.pairs, c.pairs) << c.what;
        if (r.error.empty()) {
            EXPECT_EQ(r.fileEnd, c.fileEnd) << c.what;
        }
    }
}

TEST(PrbLineReader, FixedColumnsUpToTheRuleLine) {
    const ReaderCase cases[] = {
        {"rule line ends the data",
         "     5 1\r\n     6 2.5\r\n------ --------\r\n     9 9\r\n",
         {{5, 1}, {6, 2.5f}},
         "",
         false},
        {"one-run rule line ends the data too", "     5 1\r\n--------\r\n     7 3\r\n", {{5, 1}}, "", false},
        {"four hyphens anywhere", "     5 1\r\n  x----y\r\n     7 3\r\n", {{5, 1}}, "", false},
        {"no rule line", "     5 1\r\n     6 2\r\n     7 3", {{5, 1}, {6, 2}, {7, 3}}, "", false},
        {"(0, 0) after the first is counted",
         "     5 1\r\n     0 0\r\n     7 3\r\n",
         {{5, 1}, {0, 0}, {7, 3}},
         "",
         false},
        // columns 1-6 and 7 on, whatever the blanks
        {"columns, not fields",
         "123456789\r\n  -1.5 .25\r\n    12\r\n",
         {{123456, 789}, {-1.5f, 0.25f}, {12, 0}},
         "",
         false},
        {"Ctrl-Z after the last line", "     5 1\r\n\x1A     7 3\r\n", {{5, 1}}, "", false},
        {"header only", "", {}, "", false},
    };
    for (const auto& c : cases) {
        const Read r = readLines(kHeader + c.data);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.pairs, c.pairs) << c.what;
    }
}

TEST(PrbReaders, MissingOrShortFiles) {
    test::TempDir dir;
    dir.write("short.PRB", "Station x\r\nSource y\r\n");
    const FileContext files{dir.path(), {}};
    const struct {
        const char* name;
        const char* error;
    } cases[] = {{"none.PRB", kFileNotFound}, {"short.PRB", kInputPastEnd}};
    for (const auto& c : cases) {
        try {
            PrbPairReader reader(files, c.name);
            ADD_FAILURE() << c.name << " opened for pairs";
        } catch (const RunError& e) {
            EXPECT_STREQ(e.what(), c.error) << c.name;
        }
        try {
            PrbLineReader reader(files, c.name);
            ADD_FAILURE() << c.name << " opened for lines";
        } catch (const RunError& e) {
            EXPECT_STREQ(e.what(), c.error) << c.name;
        }
    }
}

// The whole program: a data file name without a point fails in every chart
// that needs a stem, shows the message, and the main menu comes back with
// the station kept.
TEST(PrbFileNameScenario, NameWithoutPointReturnsToTheMainMenu) {
    std::string corners;
    for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
    for (const char* entry : {"c", "e", "f", "g", "h", "i"}) {
        test::TempDir dir;
        dir.write("tembrix.dft",
                  "mydata\r\n[Mine]\r\n10@30@55@85@>>>@\r\n>>>@0@0@0@0@0@>>>@\r\n10 30 55 85\r\n0\r\n" + corners);
        const std::string keys = std::string("{Enter}5{Enter}") + entry + "{Enter}";
        const ScriptOutcome shown = test::run(dir.path(), keys);
        ASSERT_EQ(shown.exitCode, 0) << entry << ": " << shown.error;
        EXPECT_EQ(shown.screen.mode, 0) << entry;
        EXPECT_NE(test::rowText(shown.screen, 12).find("Illegal function call"), std::string::npos) << entry;
        EXPECT_NE(test::rowText(shown.screen, 14).find("Hit any key to return to the menu"), std::string::npos)
            << entry;

        const ScriptOutcome back = test::run(dir.path(), keys + "x");
        ASSERT_EQ(back.exitCode, 0) << entry << ": " << back.error;
        EXPECT_NE(test::rowText(back.screen, 1).find("Prod.Space"), std::string::npos) << entry;
        EXPECT_NE(test::rowText(back.screen, 2).find("[Mine]"), std::string::npos) << entry;
    }
}

}  // namespace
}  // namespace tembrix
