#include "files/station_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

const std::string kHeader = "Station t001\r\nSource: test\r\n";

StationHeader header() { return {"Station t001", "Source: test", "Made by hand"}; }

TEST(StationFileNames, FiveFilesNamedAfterTheCode) {
    EXPECT_EQ(crsFileName("r692"), "r692a28.crs");
    test::TempDir dir;
    StationBins bins;
    bins.add({20.0, 60.0, 101325.0});
    writeStationFiles(bins, header(), dir.path(), "r692");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"r692TWB.PRB", "r692WBD.PRB", "r692a28.PRB", "r692a28.crs", "r692a43.PRB"}));
}

TEST(PrbDataLine, ClassInColumnsOneToSixProbabilityFromEight) {
    struct Case {
        int k;
        double p;
        const char* line;
    };
    const Case cases[] = {
        {-10, 0.0114155, "   -10 0.0114"}, {5, 12.345649, "     5 12.3456"},
        {5, 0.03125, "     5 0.0313"},  // an exact half goes away from zero, as in the program's templates
        {100, 100.0, "   100 100.0000"},   {0, 0.0, "     0 0.0000"},
        {-123, 0.00004, "  -123 0.0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(prbDataLine(c.k, c.p), c.line) << c.k;
}

TEST(WriteStationFiles, CrsRecordsAscendingWithPerCentOfAllHours) {
    test::TempDir dir;
    StationBins bins;
    // Three hours in two cells; 20.5 and 48.5 are halves that go to the even neighbour.
    bins.add({20.5, 48.5, 101325.0});
    bins.add({19.6, 47.7, 101325.0});
    bins.add({-3.5, 100.0, 101325.0});
    writeStationFiles(bins, header(), dir.path(), "t001");
    EXPECT_EQ(dir.read("t001a28.crs"),
              "-4  100  33.33333 \r\n"
              " 20  48  66.66666 \r\n");
}

TEST(WriteStationFiles, PrbHasHeaderClassesAndRule) {
    test::TempDir dir;
    StationBins bins;
    for (double t : {-1.2, -1.0, 1.4, 2.6, 2.5}) bins.add({t, 80.0, 101325.0});
    writeStationFiles(bins, header(), dir.path(), "t001");
    // Class 0 has no hours and stands between others: its line would read as
    // the end of the data, so it is left out. 2.5 goes to 2, 2.6 to 3.
    EXPECT_EQ(dir.read("t001a28.PRB"), kHeader +
                                           "Made by hand: dry bulb temperature, % of hours per 1 \xF8"
                                           "C class\r\n"
                                           "    -1 40.0000\r\n"
                                           "     1 20.0000\r\n"
                                           "     2 20.0000\r\n"
                                           "     3 20.0000\r\n"
                                           "------ --------\r\n");
    EXPECT_EQ(dir.read("t001a43.PRB"), kHeader +
                                           "Made by hand: relative humidity, % of hours per 1 % class\r\n"
                                           "    80 100.0000\r\n"
                                           "------ --------\r\n");
}

TEST(WriteStationFiles, EmptyClassesBetweenAreWrittenAsZero) {
    test::TempDir dir;
    StationBins bins;
    bins.add({10.0, 50.0, 101325.0});
    bins.add({13.0, 52.0, 101325.0});
    writeStationFiles(bins, header(), dir.path(), "t001");
    std::string prb = dir.read("t001a28.PRB");
    EXPECT_NE(prb.find("\r\n    10 50.0000\r\n    11 0.0000\r\n    12 0.0000\r\n    13 50.0000\r\n------ --------\r\n"),
              std::string::npos)
        << prb;
}

TEST(WriteStationFiles, FirstClassZeroIsKept) {
    test::TempDir dir;
    StationBins bins;
    bins.add({20.0, 100.0, 101325.0});  // saturated: wet bulb depression 0
    bins.add({30.0, 40.0, 101325.0});
    writeStationFiles(bins, header(), dir.path(), "t001");
    std::string wbd = dir.read("t001WBD.PRB");
    EXPECT_NE(wbd.find("Made by hand: wet bulb depression, % of hours per 1 \xF8"
                       "C class\r\n     0 50.0000\r\n     1 0.0000\r\n"),
              std::string::npos)
        << wbd;
}

TEST(WriteStationFiles, FailureLeavesNoFilesAndKeepsOldOnes) {
    test::TempDir dir;
    StationBins bins;
    bins.add({20.0, 60.0, 101325.0});
    dir.write("t001a28.crs", "old");
    std::filesystem::create_directory(dir.path() / "t001TWB.PRB");
    EXPECT_THROW(writeStationFiles(bins, header(), dir.path(), "t001"), RunError);
    EXPECT_EQ(dir.read("t001a28.crs"), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"t001TWB.PRB", "t001a28.crs"}));
}

}  // namespace
}  // namespace tembrix
