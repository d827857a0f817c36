#include "tools/psychrometric_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "charts/effectiveness_indices.h"
#include "files/defaults_file.h"
#include "host/drawing_host.h"
#include "screen/font.h"
#include "support/test_support.h"
#include "tools/prep_command.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

// Whether p lies in the polygon or on its boundary: on a side within a
// billionth of a g/kg, else by the crossings of a ray to the right.
bool inPolygon(const std::vector<WorldPoint>& poly, WorldPoint p) {
    constexpr double kOn = 1e-9;
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const WorldPoint a = poly[j], b = poly[i];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (std::abs(cross) <= kOn * std::max(length, 1.0) && p.x >= std::min(a.x, b.x) - kOn &&
            p.x <= std::max(a.x, b.x) + kOn && p.y >= std::min(a.y, b.y) - kOn && p.y <= std::max(a.y, b.y) + kOn)
            return true;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

struct Station {
    fs::path dir;
    std::string file;
};

void expectOutlinesMatchPointTests(const Station& s, const ProductionSpace& ps, const AcceptableWeatherSpace& aws) {
    const double pressure = stationPressure(s.file).pascal;
    const std::vector<RegionOutline> outlines = psychrometricOutlines(ps, aws, pressure);
    ASSERT_EQ(outlines.size(), static_cast<std::size_t>(aws.stageCount) + 1);
    CrsReader reader(FileContext{s.dir, {}}, s.file);
    int cells = 0, insideSome = 0;
    while (const auto r = reader.next()) {
        const WorldPoint p = psychrometricPoint(r->temperature, r->humidity, pressure);
        ++cells;
        bool any = false;
        for (const RegionOutline& o : outlines) {
            const bool expected = o.stage == 0 ? insidePs(ps, r->temperature, r->humidity)
                                               : insideStage(aws, o.stage, r->temperature, r->humidity);
            ASSERT_EQ(inPolygon(o.points, p), expected)
                << s.file << ": " << r->temperature << " degC, " << r->humidity << " % in region " << o.stage;
            any = any || expected;
        }
        insideSome += any;
    }
    EXPECT_GT(cells, 300);
    EXPECT_GT(insideSome, 100) << "the design holds cells of " << s.file;
}

class PsychrometricChart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        std::ostringstream out, err;
        const fs::path epw = fs::path(TEMBRIX_WEATHER) / "USA_TX_Houston.epw";
        ASSERT_EQ(runPrep({"--station", "hous", "--out", dir_->path().string(), epw.string()}, out, err), 0);
    }
    static void TearDownTestSuite() { delete dir_; }
    static test::TempDir* dir_;
};

test::TempDir* PsychrometricChart::dir_ = nullptr;

TEST_F(PsychrometricChart, EveryCellCentreLiesInTheDrawnRegionsExactlyWhenThePointTestsSaySo) {
    AppState shipped;
    loadDefaults(shipped, FileContext{TEMBRIX_STATIONS, {}});
    ASSERT_EQ(shipped.aws.stageCount, 5);
    // Stages whose upper corners lie left or right of the lower ones: the
    // point tests bound them by the lower corners' temperatures.
    AcceptableWeatherSpace slanted;
    slanted.stageCount = 2;
    slanted.stage(1) = {{6, 92.5}, {16, 70}, {17, 30}, {9, 45}};
    slanted.stage(2) = {{24, 80}, {36, 60}, {34, 35}, {22, 40.5}};
    for (const Station& s : {Station{dir_->path(), "housa28.crs"}, Station{TEMBRIX_STATIONS, "r692a28.crs"},
                             Station{TEMBRIX_STATIONS, "r753a28.crs"}}) {
        expectOutlinesMatchPointTests(s, shipped.ps, shipped.aws);
        expectOutlinesMatchPointTests(s, ProductionSpace{12.5, 27, 48, 77.5}, slanted);
    }
}

TEST_F(PsychrometricChart, PrintsThePressureOfTheStationsElevationAndDrawsTheDesign) {
    EXPECT_NEAR(stationPressure("r753a28.crs").pascal, 75'500, 10);  // Alishan, 2413 m
    EXPECT_EQ(stationPressure("housa28.crs").pascal, 101'325);
    AppState shipped;
    loadDefaults(shipped, FileContext{TEMBRIX_STATIONS, {}});
    ReportDesign design{"", shipped.ps, shipped.aws, {}};
    DrawingHost host{"01-01-2000"};
    Console con(host, defaultFont(), FileContext{TEMBRIX_STATIONS, {}});
    const std::vector<CellShare> cells{{20, 70, 0.5}};
    drawPsychrometricChart(con, "r753a28.crs", "Alishan", design, cells, stationPressure("r753a28.crs"), 12.5f, 50);
    const PcScreen& screen = con.screen();
    EXPECT_NE(test::rowText(screen, 28).find("Pressure 75.502 kPa at 2413 m"), std::string::npos)
        << test::rowText(screen, 28);
    EXPECT_NE(test::rowText(screen, 28).find("EEI =  50.00000"), std::string::npos);
    EXPECT_NE(test::rowText(screen, 29).find("WEI =  12.50000"), std::string::npos);
    EXPECT_NE(test::rowText(screen, 1).find("Psychrometric chart of [Alishan]"), std::string::npos);
    // The chart's world: -15..45 degC on the pixels 50..600, -1.5..31.5 g/kg on 400..40.
    const auto pixelAt = [&](double t, double rh) {
        const WorldPoint p = psychrometricPoint(t, rh, stationPressure("r753a28.crs").pascal);
        return screen.pixel(static_cast<int>(std::lround(50 + (p.x + 15) * 550 / 60)),
                            static_cast<int>(std::lround(400 - (p.y + 1.5) * 360 / 33)));
    };
    // The one cell in its class colour (0.5 % is the top class, white), a
    // stage's lower edge in white, the PS's corner in its dashed green.
    EXPECT_EQ(pixelAt(20, 70), 15);
    EXPECT_EQ(pixelAt(15.5, 45), 15);
    EXPECT_EQ(pixelAt(10, 55), 10);
}

}  // namespace
}  // namespace tembrix
