#include "charts/joint_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "charts/effectiveness_indices.h"
#include "files/defaults_file.h"
#include "files/station_catalogue.h"
#include "host/drawing_host.h"
#include "screen/font.h"
#include "screen/screen_image.h"
#include "spaces/design_warnings.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

TEST(MapColour, ClassesByProbability) {
    const struct {
        float p;
        int colour;
    } cases[] = {
        // the single-precision values of 0.08, 0.21 and 0.13 against their bounds
        {0.08f, 9},
        {0.079f, 1},
        {0.25f, 15},
        {0.21f, 8},
        {0.13f, 11},
        // one value inside each class
        {0.001f, 1},
        {0.085f, 9},
        {0.095f, 2},
        {0.105f, 10},
        {0.115f, 3},
        {0.125f, 11},
        {0.135f, 4},
        {0.145f, 12},
        {0.155f, 5},
        {0.165f, 13},
        {0.175f, 6},
        {0.185f, 14},
        {0.195f, 7},
        {0.205f, 8},
        {0.215f, 15},
        {50.0f, 15},
        // empty cells
        {0.0f, 0},
        {-0.05f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(mapColour(c.p), c.colour) << c.p;
}

// The station scenario: PS 17..29 degrees, 50..80 per cent; three stages whose
// sloped edges have slopes that are exact binary fractions.
struct Corner {
    int t, rh;
};
struct Stage {
    Corner ul, ur, lr, ll;
};
const Stage kStages[] = {
    {{5, 70}, {13, 74}, {13, 30}, {5, 34}},
    {{16, 80}, {26, 85}, {26, 35}, {16, 30}},
    {{30, 90}, {34, 90}, {34, 40}, {30, 45}},
};
const int kPs[4] = {17, 29, 50, 80};

std::string defaultsFile(const std::string& dataFile, const std::string& options) {
    std::ostringstream s;
    s << dataFile << "\r\n[Joint]\r\n17@29@50@80@>>>@\r\n" << options << "\r\n";
    s << kPs[0] << ' ' << kPs[1] << ' ' << kPs[2] << ' ' << kPs[3] << "\r\n3\r\n";
    for (int i = 0; i < 6; ++i) {
        const Stage& st = kStages[std::min(i, 2)];
        for (const Corner& c : {st.ul, st.ur, st.lr, st.ll}) s << c.t << ' ' << c.rh << "\r\n";
    }
    return s.str();
}

struct Record {
    float t, rh, p;
};

std::vector<Record> crsRecords(const std::filesystem::path& path) {
    std::string text = test::readFile(path);
    for (char& c : text) {
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    }
    std::istringstream in(text);
    std::vector<Record> records;
    Record r;
    while (in >> r.t >> r.rh >> r.p) records.push_back(r);
    return records;
}

std::vector<Record> fixtureRecords() { return crsRecords(test::fixture("charts/joint.crs")); }

// Side of point q relative to the directed line a -> b (exact on whole numbers).
double cross(Corner a, Corner b, double t, double rh) { return (b.t - a.t) * (rh - a.rh) - (b.rh - a.rh) * (t - a.t); }

// Inside or on a convex quadrilateral given clockwise.
bool inQuad(const Corner (&q)[4], double t, double rh) {
    for (int i = 0; i < 4; ++i) {
        if (cross(q[i], q[(i + 1) % 4], t, rh) > 0) return false;
    }
    return true;
}

bool inAws(double t, double rh) {
    if (t >= kPs[0] && t <= kPs[1] && rh >= kPs[2] && rh <= kPs[3]) return true;
    for (const Stage& s : kStages) {
        const Corner q[4] = {s.ul, s.ur, s.lr, s.ll};
        if (inQuad(q, t, rh)) return true;
    }
    for (int h = 0; h + 1 < 3; ++h) {
        const Stage& a = kStages[h];
        const Stage& b = kStages[h + 1];
        const Corner q[4] = {a.ur, b.ul, b.ll, a.lr};
        if (t > a.lr.t && t < b.ll.t && inQuad(q, t, rh)) return true;
    }
    return false;
}

std::string resultLine(const char* name, float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s = %9.5f ", name, static_cast<double>(value));
    return buf;
}

std::string progressLine(float t, float rh) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "working on T= %5.2f  RH= %3.0f ", static_cast<double>(t), static_cast<double>(rh));
    return buf;
}

// Pixels of world points on the map's plotting viewport, world (-15,-5)-(45,105).
int px(double t) { return static_cast<int>(std::lround(50 + (t + 15) * 550 / 60)); }
int py(double rh) { return static_cast<int>(std::lround(400 - (rh + 5) * 360 / 110)); }

// Rows 28 and 29 hold the indices summed here from the file, in file order and
// single precision, and the last records that the EEI pass and the map pass read.
void expectIndexLines(const PcScreen& s, const std::vector<Record>& records) {
    float wei = 0, eei = 0;
    for (const Record& r : records) {
        if (r.p <= 0) continue;
        if (r.t >= kPs[0] && r.t <= kPs[1] && r.rh >= kPs[2] && r.rh <= kPs[3]) wei += r.p;
        if (inAws(r.t, r.rh)) eei += r.p;
    }
    ASSERT_GT(wei, 1.0f);
    ASSERT_GT(eei, wei);
    EXPECT_EQ(test::cellsAt(s, 28, 50, 65), resultLine("EEI", eei));
    EXPECT_EQ(test::cellsAt(s, 29, 50, 65), resultLine("WEI", wei));
    const auto stop = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.t > 34; });
    ASSERT_NE(stop, records.end());
    EXPECT_EQ(test::cellsAt(s, 28, 10, 38), progressLine(stop->t, stop->rh));
    EXPECT_EQ(test::cellsAt(s, 29, 10, 38), progressLine(records.back().t, records.back().rh));
}

const char* kGo = "{Enter}5{Enter}a{Enter}1{Enter}";

class JointMapScenario : public ::testing::Test {
protected:
    test::TempDir dir;

    ScriptOutcome go(const std::string& options, const std::string& keys = kGo) {
        dir.write("joint.crs", test::readFile(test::fixture("charts/joint.crs")));
        dir.write("tembrix.dft", defaultsFile("joint.crs", options));
        return test::run(dir.path(), keys);
    }
};

TEST_F(JointMapScenario, AllOptionsDrawMapOverlaysAndIndices) {
    const ScriptOutcome out = go(">>>@1@1@1@1@1@>>>@");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    ASSERT_EQ(s.mode, 12);

    const auto records = fixtureRecords();
    expectIndexLines(s, records);

    EXPECT_EQ(test::rowBytes(s, 1), std::string(31, ' ') + "Weather of [Joint]" + std::string(31, ' '));
    EXPECT_EQ(test::cellsAt(s, 26, 34, 48),
              "Temperature, \xF8"
              "C");
    EXPECT_EQ(test::cellsAt(s, 27, 32, 50), "Press <Esc> to exit");
    EXPECT_EQ(s.shadowCell(27, 32).fg, 12);
    EXPECT_EQ(test::cellsAt(s, 22, 9, 11), " 10");
    EXPECT_EQ(test::cellsAt(s, 14, 9, 11), " 50");
    EXPECT_EQ(test::cellsAt(s, 4, 9, 11), "100");
    EXPECT_EQ(test::cellsAt(s, 25, 10, 12), "-10");

    // Legend
    EXPECT_EQ(test::cellsAt(s, 5, 72, 77), "Prob,%");
    EXPECT_EQ(test::cellsAt(s, 6, 72, 77), std::string(6, '\xC4'));
    EXPECT_EQ(test::cellsAt(s, 7, 72, 76), "< .08");
    for (int k = 2; k <= 15; ++k) {
        char label[16];
        std::snprintf(label, sizeof label, "\xF2 .%02d", 6 + k);
        EXPECT_EQ(test::cellsAt(s, k + 6, 72, 76), label) << "class " << k;
    }
    EXPECT_EQ(test::cellsAt(s, 22, 75, 76), "PS");
    EXPECT_EQ(s.shadowCell(22, 75).fg, 10);
    EXPECT_EQ(test::cellsAt(s, 23, 74, 76), "AWS");
    EXPECT_EQ(s.shadowCell(23, 74).fg, 13);

    // Pixels of the image that the PNG is made of.
    const IndexedImage img = renderScreen(s, defaultFont());
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    auto at = [&](int x, int y) { return static_cast<int>(img.pixels[static_cast<std::size_t>(y) * 640 + x]); };
    // Frame box (-10, 0) - (40, 100), drawn again over the cells.
    for (double rh : {3.0, 37.0, 50.0, 97.0}) {
        EXPECT_EQ(at(px(-10), py(rh)), 14) << "left edge at " << rh;
        EXPECT_EQ(at(px(40), py(rh)), 14) << "right edge at " << rh;
    }
    for (double t : {-7.0, 12.0, 37.0}) {
        EXPECT_EQ(at(px(t), py(0)), 14) << "bottom edge at " << t;
        EXPECT_EQ(at(px(t), py(100)), 14) << "top edge at " << t;
    }
    // The cell (0, 50) holds 0.13: colour 11. The cell (-5, 35) is empty: black.
    EXPECT_EQ(at(px(0) - 1, py(50)), 11);
    EXPECT_EQ(at(px(-5) - 1, py(35)), 0);
    // A stage outline (the top of stage 3 at 90 per cent) and a connecting line
    // (lower line of the gap between stages 1 and 2, along 30 per cent).
    EXPECT_EQ(at(px(32), py(90)), 15);
    EXPECT_EQ(at(px(14.5), py(30)), 13);
    // The left PS edge at 17 degrees is dashed: pattern 0xF999 along it.
    std::string edge;
    for (int y = py(75); y <= py(55); ++y) edge += at(px(17), y) == 10 ? '1' : '0';
    const std::string pattern = "1111100110011001";
    const std::string repeated = pattern + pattern + pattern + pattern + pattern + pattern + pattern + pattern;
    ASSERT_LT(edge.size(), repeated.size() - 16);
    bool dashed = false;
    for (std::size_t phase = 0; phase < 16 && !dashed; ++phase) {
        const std::string forward = repeated.substr(phase, edge.size());
        std::string backward = forward;
        std::reverse(backward.begin(), backward.end());
        dashed = edge == forward || edge == backward;
    }
    EXPECT_TRUE(dashed) << edge;
}

TEST_F(JointMapScenario, ShippedTaipei) {
    // The station file comes from the data directory; PS and AWS are the test's.
    const std::filesystem::path taipei = std::filesystem::path(TEMBRIX_STATIONS) / "r692a28.crs";
    ASSERT_TRUE(std::filesystem::exists(taipei));
    dir.write("tembrix.dft", defaultsFile("r692a28.crs", ">>>@1@1@1@1@1@>>>@"));
    const ScriptOutcome out = test::run(dir.path(), kGo);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.screen.mode, 12);
    expectIndexLines(out.screen, crsRecords(taipei));
}

TEST_F(JointMapScenario, AllOptionsOffShowOnlyTheFrame) {
    const ScriptOutcome out = go(">>>@0@0@0@0@0@>>>@");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    const PcScreen& s = out.screen;
    ASSERT_EQ(s.mode, 12);
    EXPECT_NE(test::rowBytes(s, 1).find("Weather of [Joint]"), std::string::npos);
    EXPECT_NE(test::rowBytes(s, 26).find("Temperature, \xF8"
                                         "C"),
              std::string::npos);
    EXPECT_EQ(test::cellsAt(s, 27, 32, 50), "Press <Esc> to exit");
    EXPECT_EQ(test::cellsAt(s, 25, 10, 12), "-10");
    for (int row : {28, 29}) EXPECT_EQ(test::rowBytes(s, row), std::string(80, ' ')) << row;
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(test::cellsAt(s, row, 71, 80), std::string(10, ' ')) << row;
    // No cell inside the frame and no overlay anywhere.
    int inside = 0, overlay = 0;
    for (int y = py(97); y <= py(3); ++y)
        for (int x = px(-9); x <= px(39); ++x) inside += s.pixel(x, y) != 0;
    for (std::uint8_t p : s.pixels) overlay += p == 10 || p == 13 || p == 15;
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(overlay, 0);
    EXPECT_EQ(s.pixel(px(-10), py(50)), 14);
}

TEST_F(JointMapScenario, WeiWithoutTheMapRunsItsOwnPass) {
    // Colour index off, WEI on: the WEI-only pass stops at the first record above 29.
    const ScriptOutcome out = go(">>>@0@0@0@0@1@>>>@");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    float wei = 0;
    const auto records = fixtureRecords();
    for (const Record& r : records) {
        if (r.p > 0 && r.t >= kPs[0] && r.t <= kPs[1] && r.rh >= kPs[2] && r.rh <= kPs[3]) wei += r.p;
    }
    const auto stop = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.t > 29; });
    EXPECT_EQ(test::cellsAt(out.screen, 29, 50, 65), resultLine("WEI", wei));
    EXPECT_EQ(test::cellsAt(out.screen, 29, 10, 38), progressLine(stop->t, stop->rh));
    EXPECT_EQ(test::rowBytes(out.screen, 28), std::string(80, ' '));
    // WEI implies the PS overlay and its legend entry, below where the colour legend would be.
    EXPECT_EQ(test::cellsAt(out.screen, 22, 75, 76), "PS");
    EXPECT_EQ(test::cellsAt(out.screen, 23, 74, 76), "   ");
    EXPECT_EQ(test::cellsAt(out.screen, 5, 72, 77), "      ");
}

TEST_F(JointMapScenario, WhatEachOptionDraws) {
    const struct {
        const char* options;
        bool cells, ps, aws, eei, wei;
    } cases[] = {
        {">>>@1@0@0@0@0@>>>@", true, false, false, false, false},
        {">>>@0@1@0@0@0@>>>@", false, true, false, false, false},
        {">>>@0@0@1@0@0@>>>@", false, false, true, false, false},
        // an index implies its outline
        {">>>@0@0@0@1@0@>>>@", false, false, true, true, false},
        {">>>@1@0@0@0@1@>>>@", true, true, false, false, true},
        // only exactly 1 is on; a colour index of .5 also keeps the WEI-only pass from running
        {">>>@.5@0@0@0@1@>>>@", false, true, false, false, false},
        {">>>@1@.5@.5@.5@.5@>>>@", true, false, false, false, false},
    };
    for (const auto& c : cases) {
        const ScriptOutcome out = go(c.options);
        ASSERT_EQ(out.exitCode, 0) << out.error;
        const PcScreen& s = out.screen;
        EXPECT_EQ(s.pixel(px(0) - 1, py(50)) == 11, c.cells) << c.options;
        EXPECT_EQ(test::cellsAt(s, 5, 72, 77) == "Prob,%", c.cells) << c.options;
        EXPECT_EQ(test::cellsAt(s, 22, 75, 76) == "PS", c.ps) << c.options;
        EXPECT_EQ(test::cellsAt(s, 23, 74, 76) == "AWS", c.aws) << c.options;
        EXPECT_EQ(test::cellsAt(s, 28, 50, 55) == "EEI = ", c.eei) << c.options;
        EXPECT_EQ(test::cellsAt(s, 29, 50, 55) == "WEI = ", c.wei) << c.options;
        if (!c.cells) {
            EXPECT_EQ(s.pixel(px(32), py(90)) == 15, c.aws) << c.options << ": stage 3 outline";
        }
    }
}

TEST_F(JointMapScenario, QuitDrawsNothingAndKeepsTypedOptions) {
    // Type 0 for the colour index, leave through Q; the analysis menu's key wait
    // follows, then Quit saves the options.
    const ScriptOutcome out =
        go(">>>@1@1@1@1@1@>>>@", "{Enter}5{Enter}a{Enter}2{Enter}0{Enter}Q{Enter}{snap}x9{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_EQ(out.snaps[0].mode, 0) << "nothing drawn";
    EXPECT_TRUE(out.quit);
    const std::string saved = dir.read("tembrix.dft");
    const auto lineEnd = [&](std::size_t from) { return saved.find("\r\n", from); };
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) start = lineEnd(start) + 2;
    EXPECT_EQ(saved.substr(start, lineEnd(start) - start), ">>>@0@1@1@1@1@>>>@");
}

TEST_F(JointMapScenario, AShortOptionListNeverTakesInItemTexts) {
    const ScriptOutcome out = go(">>>@1@>>>@", "{Enter}5{Enter}a{Enter}1{Enter}xy9{Enter}");
    ASSERT_EQ(out.exitCode, 0) << out.error;
    ASSERT_TRUE(out.quit);
    const std::string saved = dir.read("tembrix.dft");
    EXPECT_NE(saved.find("\r\n>>>@1@>>>@@@@>>>@\r\n"), std::string::npos) << saved.substr(0, 80);
    EXPECT_EQ(saved.find("Show the"), std::string::npos);
    EXPECT_EQ(saved.find("Perform"), std::string::npos);
}

// A hand-edited list without its GO and Q values would give a menu nothing
// can end: both ends come back, the options stay as they were.
TEST_F(JointMapScenario, AListWithoutItsEndsStillEnds) {
    const struct {
        const char* options;
        const char* saved;
    } cases[] = {
        {"0@1@0@1@1@", ">>>@1@0@1@1@@>>>@"},
        {"", ">>>@@@@@@>>>@"},
        {"go@1@0@1@1@1@q@", ">>>@1@0@1@1@1@>>>@"},
    };
    for (const auto& c : cases) {
        const ScriptOutcome out = go(c.options, "{Enter}5{Enter}a{Enter}Q{Enter}x9{Enter}");
        ASSERT_TRUE(out.quit) << c.options << " " << out.error;
        EXPECT_NE(dir.read("tembrix.dft").find(std::string("\r\n") + c.saved + "\r\n"), std::string::npos) << c.options;
    }
}

TEST_F(JointMapScenario, BadFilesEndInAMessageAndKeepTheState) {
    const struct {
        const char* what;
        const char* bytes;  // nullptr: no file at all
        const char* message;
    } cases[] = {
        {"missing file", nullptr, "File not found"},
        {"ends inside a record", "20 60 .5\r\n21 60\r\n", "Input past end of file"},
        {"a word too many shifts the records", "20 60 .5 abc\r\n21 60 .25\r\n", "Input past end of file"},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        if (c.bytes) d.write("bad.crs", c.bytes);
        d.write("tembrix.dft", defaultsFile("bad.crs", ">>>@1@1@1@1@1@>>>@"));
        const ScriptOutcome out =
            test::run(d.path(), "{Enter}5{Enter}a{Enter}3{Enter}0{Enter}1{Enter}{snap}x{snap}9{Enter}");
        ASSERT_EQ(out.exitCode, 0) << c.what << ": " << out.error;
        ASSERT_EQ(out.snaps.size(), 2u) << c.what;
        EXPECT_EQ(out.snaps[0].mode, 0) << c.what;
        const std::string screen = screenText(out.snaps[0]);
        EXPECT_NE(screen.find(c.message), std::string::npos) << c.what;
        EXPECT_NE(screen.find("Hit any key to return to the menu"), std::string::npos) << c.what;
        EXPECT_NE(test::rowText(out.snaps[1], 1).find("Run"), std::string::npos) << c.what << ": main menu";
        EXPECT_TRUE(out.quit) << c.what;
        EXPECT_NE(d.read("tembrix.dft").find(">>>@1@0@1@1@1@>>>@"), std::string::npos)
            << c.what << ": the option typed before GO is kept";
    }
}

TEST_F(JointMapScenario, TextInPlaceOfAProbabilityIsAnEmptyCell) {
    test::TempDir d;
    d.write("words.crs", "20 60 abc\r\n21 60 .25\r\n");
    d.write("tembrix.dft", defaultsFile("words.crs", ">>>@1@1@1@1@1@>>>@"));
    const ScriptOutcome out = test::run(d.path(), kGo);
    ASSERT_EQ(out.exitCode, 0) << out.error;
    EXPECT_EQ(test::cellsAt(out.screen, 29, 50, 65), "WEI =   0.25000 ");
    EXPECT_EQ(test::cellsAt(out.screen, 28, 50, 65), "EEI =   0.25000 ");
    EXPECT_EQ(out.screen.pixel(px(20), py(60)), 0);
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// A map drawn as a picture (tembrix-report --png) keeps the indices but not
// the key hint and the progress lines, which only the working screen needs;
// so does a distribution chart.
TEST(ChartPicture, LeavesOutTheKeyHintAndTheProgress) {
    test::TempDir dir;
    dir.write("joint.crs", test::readFile(test::fixture("charts/joint.crs")));
    dir.write("joint.PRB", "Station t\r\nSource s\r\nMethod m\r\n    20 100\r\n");
    AppState state;
    state.dataFile = "joint.crs";
    state.ps = {17, 29, 50, 80};
    DrawingHost host;
    ChartFrame frame;
    const auto draw = [&](ChartUse use) {
        Console con(host, defaultFont(), FileContext{dir.path(), {}});
        drawJointMap(state, con, frame, JointMapOptions{1, 1, 1, 1, 1, use});
        return con.screen();
    };
    const PcScreen screen = draw(ChartUse::Screen);
    const PcScreen picture = draw(ChartUse::Picture);
    EXPECT_NE(test::rowBytes(screen, 27).find("Press <Esc> to exit"), std::string::npos);
    EXPECT_EQ(test::rowBytes(picture, 27), std::string(80, ' '));
    for (int row : {kEeiRow, kWeiRow}) {
        EXPECT_TRUE(test::cellsAt(screen, row, 10, 21) == "working on T") << row;
        EXPECT_EQ(test::cellsAt(picture, row, 1, 49), std::string(49, ' ')) << row;
        EXPECT_EQ(test::cellsAt(picture, row, 50, 80), test::cellsAt(screen, row, 50, 80)) << row;
    }
    for (int row = 1; row <= 26; ++row) EXPECT_EQ(test::rowBytes(picture, row), test::rowBytes(screen, row)) << row;

    Console con(host, defaultFont(), FileContext{dir.path(), {}});
    showDistributionChart(state, con, frame, PrbVariable::Temperature, ChartUse::Picture);
    EXPECT_EQ(test::rowBytes(con.screen(), 28), std::string(80, ' '));
}

// The shipped defaults' design at every built-in station that ships its
// files: no design warning where it is edited, and row 30 of the map, where
// design and station-file warnings go, stays blank.
TEST(DefaultDesign, NoWarningAtAnyBuiltInStation) {
    const std::filesystem::path stations = TEMBRIX_STATIONS;
    AppState state;
    loadDefaults(state, FileContext{stations, {}});
    ASSERT_GT(state.aws.stageCount, 0) << "the shipped design has stages";
    EXPECT_EQ(designWarnings(state.ps, state.aws), std::vector<std::string>{});
    const std::string defaults = test::readFile(stations / "tembrix.dft");
    const std::string afterDataFile = defaults.substr(defaults.find("\r\n"));
    int shown = 0;
    for (const CatalogueStation& station : kStationCatalogue) {
        if (!std::filesystem::exists(stations / station.dataFile)) continue;
        test::TempDir dir;
        dir.write("tembrix.dft", std::string(station.dataFile) + afterDataFile);
        const ScriptOutcome out = test::run(dir.path(), "{Enter}5{Enter}a{Enter}1{Enter}");
        ASSERT_EQ(out.exitCode, 0) << station.dataFile << " " << out.error;
        ASSERT_EQ(out.screen.mode, 12) << station.dataFile;
        EXPECT_EQ(test::rowText(out.screen, 30), std::string(80, ' ')) << station.dataFile;
        ++shown;
    }
    EXPECT_EQ(shown, 10) << "every built-in station but Hengchun ships its files";
}

}  // namespace
}  // namespace tembrix
