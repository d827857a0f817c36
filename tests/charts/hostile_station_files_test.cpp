// Station files and designs as a hostile tester makes them, through whole
// sessions of the joint map: files that read the same as the shipped one give
// its indices; files that read to something else, and designs the passes
// answer wrongly for, are named on row 30.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/crs_reader.h"
#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

const std::string kTaipei = test::readFile(fs::path(TEMBRIX_STATIONS) / "r692a28.crs");

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines = test::crlfLines(text);
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Every record of the shipped file with its fields joined by `separator` and
// its lines ended by `end`.
std::string rewritten(const std::string& separator, const std::string& end, double factor = 1) {
    return test::rewrittenCrs(kTaipei, separator, end, factor);
}

// The shipped defaults on the file t.crs, the PS replaced by `ps` (its line
// 3 and 5) when given, the stages in reverse order when asked.
std::string defaults(const std::string& ps = "", bool reversed = false) {
    std::vector<std::string> lines = crlfLines(test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    lines[0] = "t.crs";
    lines[1] = "[Test]";
    lines[3] = ">>>@1@1@1@1@1@>>>@";
    if (!ps.empty()) {
        std::string values = ps;
        for (char& c : values)
            if (c == ',') c = '@';
        lines[2] = values + "@>>>@";
        std::string numbers = " " + ps;
        for (char& c : numbers)
            if (c == ',') c = ' ';
        lines[4] = numbers + " ";
    }
    if (reversed) {
        const int n = std::atoi(lines[5].c_str());
        std::vector<std::string> corners(lines.begin() + 6, lines.begin() + 6 + 4 * n);
        for (int s = 0; s < n; ++s)
            for (int c = 0; c < 4; ++c) lines[6 + 4 * s + c] = corners[4 * (n - 1 - s) + c];
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The defaults with the map's colour index off: only the passes that stop early read the file.
std::string noColours(std::string dft) {
    const std::string on = ">>>@1@1@1@1@1@>>>@";
    return dft.replace(dft.find(on), on.size(), ">>>@0@1@1@1@1@>>>@");
}

// The longest run of whole lines of a text that the CRS reader reads to its
// end, so that a file of another kind draws instead of failing half way.
std::string wholeRecordsOf(const std::string& text) {
    test::TempDir dir;
    std::string cut = text;
    while (!cut.empty()) {
        dir.write("cut.crs", cut);
        try {
            CrsReader reader(FileContext{dir.path(), {}}, "cut.crs");
            while (reader.next()) {
            }
            return cut;
        } catch (const RunError&) {
            cut.resize(cut.rfind('\n', cut.size() - 2) + 1);
        }
    }
    return cut;
}

struct Hostile {
    const char* what;
    std::string crs;
    std::string defaults;
    std::string eei;      // the EEI line, or empty when not checked
    std::string wei;      // the WEI line, or empty when not checked
    std::string warning;  // the start of row 30; empty: the row stays blank
};

std::string rowBytesOf(const PcScreen& screen, int row) { return test::rowBytes(screen, row); }

// The shipped file with the record of line `line` (from 1) replaced.
std::string withRecord(int line, const std::string& record) {
    std::vector<std::string> lines = crlfLines(kTaipei);
    lines.at(static_cast<std::size_t>(line - 1)) = record;
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

TEST(HostileStationFiles, SameIndicesOrANamedWarning) {
    const std::string epw =
        wholeRecordsOf(test::readFile(fs::path(TEMBRIX_FIXTURES) / "weather" / "USA_TX_Houston.epw"));
    const Hostile cases[] = {
        {"CR LF as shipped", kTaipei, defaults(), "EEI =  70.44753", "WEI =  55.49746", ""},
        {"LF only", rewritten(" ", "\n"), defaults(), "EEI =  70.44753", "WEI =  55.49746", ""},
        {"tab-separated", rewritten("\t", "\r\n"), defaults(), "EEI =  70.44753", "WEI =  55.49746", ""},
        {"semicolon-separated", rewritten(";", "\r\n"), defaults(), "", "",
         "Check t.crs: line 1 holds text where a number belongs"},
        {"EPW typed as a CRS name", epw, defaults(), "", "", "Check t.crs: line 1 holds text where a number belongs"},
        {"empty", "", defaults(), "EEI =   0.00000", "", "Check t.crs: its shares add up to 0.0 %, not 100"},
        {"1500-fold", rewritten(" ", "\r\n", 1500), defaults(), "", "",
         "Check t.crs: its shares add up to 150000.0 %, not 100"},
        {"stages in reverse order", kTaipei, defaults("", true), "", "WEI =  55.49746",
         "Stage 2 is colder than stage 1: EEI stops early"},
        {"inverted PS", kTaipei, defaults("40,20,60,85"), "", "",
         "PS minimum temperature exceeds its maximum: WEI is 0"},
        {"one record at 999 degrees", withRecord(3, "999 60 .01"), defaults(), "EEI =   0.00000", "",
         "Check t.crs: line 4 is out of temperature order"},
        {"999 degrees, the map's colours off", withRecord(3, "999 60 .01"), noColours(defaults()), "EEI =   0.00000",
         "", "Check t.crs: line 4 is out of temperature order"},
        {"a negative share", withRecord(5, "4 60 -.5"), defaults(), "", "",
         "Check t.crs: line 5 holds a negative share"},
    };
    for (const Hostile& c : cases) {
        test::TempDir dir;
        dir.write("tembrix.dft", c.defaults);
        dir.write("t.crs", c.crs);
        const ScriptOutcome out = test::run(dir.path(), "{Enter}5{Enter}a{Enter}1{Enter}{snap}{Esc}{Esc}9{Enter}");
        ASSERT_EQ(out.snaps.size(), 1u) << c.what << " " << out.error;
        const PcScreen& map = out.snaps[0];
        if (!c.eei.empty()) {
            EXPECT_NE(rowBytesOf(map, 28).find(c.eei), std::string::npos) << c.what << "\n" << rowBytesOf(map, 28);
        }
        if (!c.wei.empty()) {
            EXPECT_NE(rowBytesOf(map, 29).find(c.wei), std::string::npos) << c.what << "\n" << rowBytesOf(map, 29);
        }
        const std::string row30 = rowBytesOf(map, 30);
        if (c.warning.empty())
            EXPECT_EQ(row30, std::string(80, ' ')) << c.what;
        else
            EXPECT_EQ(row30.substr(0, c.warning.size()), c.warning) << c.what << "\n" << row30;
    }
}

// The distribution and cumulative charts name a PRB file that holds text
// where a number belongs; the rule line that ends the data is none.
TEST(HostileStationFiles, PrbTextIsNamedOnRow30) {
    const std::string header = "Station t\r\nSource\r\nper cent of hours\r\n";
    const struct {
        const char* what;
        std::string prb;
        std::string keys;
        std::string warning;
    } cases[] = {
        {"chart, text", header + "    10 20\r\n    15 abc\r\n------ ------\r\n", "b{Enter}{snap}{Esc}",
         "Check t.PRB: line 5 holds text where a number belongs"},
        {"chart, plain", header + "    10 20\r\n    15 80\r\n------ ------\r\n", "b{Enter}{snap}{Esc}", ""},
        {"cumulative chart, text", header + "    10 20\r\n    15;80 5\r\n------ ------\r\n", "d{Enter}{snap}{Enter}",
         "Check t.PRB: line 5 holds text where a number belongs"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("tembrix.dft", defaults());
        dir.write("t.crs", kTaipei);
        dir.write("t.PRB", c.prb);
        const ScriptOutcome out = test::run(dir.path(), "{Enter}5{Enter}" + c.keys + "{Esc}9{Enter}");
        ASSERT_EQ(out.snaps.size(), 1u) << c.what << " " << out.error;
        const std::string row30 = rowBytesOf(out.snaps[0], 30);
        if (c.warning.empty())
            EXPECT_EQ(row30, std::string(80, ' ')) << c.what;
        else
            EXPECT_EQ(row30.substr(0, c.warning.size()), c.warning) << c.what << "\n" << row30;
    }
}

}  // namespace
}  // namespace tembrix
