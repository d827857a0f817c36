// The report's WEI and EEI against the joint map of the program itself, for
// the same design and station.
#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"
#include "textio/gcc_false_positives.h"
#include "tools/report_command.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
const fs::path kStations = TEMBRIX_STATIONS;

// The shipped defaults with another data set and run options. Lines 1, 2 and
// 4 are replaced; the PS and the stages stay.
std::string defaultsFor(const std::string& dataFile, const std::string& options) {
    std::string text = test::readFile(kStations / "tembrix.dft");
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    EXPECT_EQ(lines.size(), 30u);
    lines[0] = dataFile;
    lines[1] = "[Here]";
    lines[3] = options;
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// Overlapping stages and a gap, so the joint map's EEI rests on every rule.
std::string overlappingDefaults(const std::string& dataFile, const std::string& options) {
    std::string text = dataFile + "\r\n[Here]\r\n12@24@50@80@>>>@\r\n" + options + "\r\n";
    text += " 12            24            50            80 \r\n 3 \r\n";
    const int corners[6][8] = {
        {5, 95, 20, 95, 20, 40, 5, 40}, {15, 90, 25, 85, 25, 45, 15, 45}, {28, 80, 34, 70, 34, 40, 28, 45},
        {0, 0, 0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0, 0},
    };
    TEMBRIX_GCC12_RESTRICT_OFF
    for (const auto& stage : corners)
        for (int c = 0; c < 8; c += 2)
            text += " " + std::to_string(stage[c]) + "             " + std::to_string(stage[c + 1]) + " \r\n";
    TEMBRIX_GCC12_RESTRICT_ON
    return text;
}

// "WEI = ###.##### " as the report's text table writes it.
std::string reportLine(const std::string& report, const std::string& name) {
    const auto at = report.find(name + " = ");
    if (at == std::string::npos) return "(no " + name + " line)";
    return report.substr(at, 16);
}

TEST(ReportScenario, WeiAndEeiEqualTheJointMapForEveryShippedStation) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(kStations))
        if (e.path().extension() == ".crs") files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 10u);
    const struct {
        const char* what;
        std::string (*defaults)(const std::string&, const std::string&);
        const char* options;
    } designs[] = {
        // Colour index on: WEI is summed by the map pass.
        {"shipped design, map pass", defaultsFor, ">>>@1@1@1@1@1@>>>@"},
        // Colour index off: WEI comes from the WEI-only pass.
        {"overlapping stages, WEI-only pass", overlappingDefaults, ">>>@0@1@1@1@1@>>>@"},
    };
    for (const auto& d : designs) {
        for (const std::string& file : files) {
            const std::string where = std::string(d.what) + ", " + file;
            test::TempDir dir;
            dir.write("tembrix.dft", d.defaults(file, d.options));
            const ScriptOutcome map = test::run(dir.path(), "{Enter}5{Enter}a{Enter}1{Enter}");
            ASSERT_EQ(map.exitCode, 0) << where << ": " << map.error;
            ASSERT_EQ(map.screen.mode, 12) << where;

            std::ostringstream out, err;
            const int status =
                runReport({"--defaults", dir.path().string()}, out, err, FileContext{dir.path(), kStations});
            ASSERT_EQ(status, 0) << where << ": " << err.str();
            EXPECT_EQ(reportLine(out.str(), "EEI"), test::cellsAt(map.screen, 28, 50, 65)) << where;
            EXPECT_EQ(reportLine(out.str(), "WEI"), test::cellsAt(map.screen, 29, 50, 65)) << where;
        }
    }
}

}  // namespace
}  // namespace tembrix
