#include "models/psychrometrics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

// Reference values of the ASHRAE Handbook Fundamentals tables (thermodynamic
// properties of water at saturation, standard atmosphere).
TEST(Psychrometrics, SaturationPressureMatchesHandbookTable) {
    struct Case {
        double t;
        double pascal;
        double tolerance;
    };
    const Case cases[] = {
        {-20.0, 103.26, 0.05}, {-10.0, 259.90, 0.1}, {0.01, 611.65, 0.1},  {20.0, 2339.2, 0.5},
        {30.0, 4246.9, 1.0},   {40.0, 7384.9, 1.5},  {50.0, 12352.0, 3.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(saturationVapourPressure(c.t), c.pascal, c.tolerance) << c.t;
}

TEST(Psychrometrics, DewPointInvertsSaturationPressure) {
    // The table's saturation pressures read back as their temperatures.
    EXPECT_NEAR(dewPointTemperature(30.0, 2339.2), 20.0, 0.005);
    EXPECT_NEAR(dewPointTemperature(30.0, 259.90), -10.0, 0.005);
    EXPECT_NEAR(dewPointTemperature(50.0, 7384.9), 40.0, 0.005);
    EXPECT_EQ(dewPointTemperature(30.0, 0.0), -100.0);
}

TEST(Psychrometrics, StandardAtmosphere) {
    struct Case {
        double z;
        double pascal;
    };
    const Case cases[] = {{0.0, 101325.0}, {500.0, 95461.0}, {1000.0, 89875.0}, {2500.0, 74682.0}};
    for (const Case& c : cases) EXPECT_NEAR(standardPressure(c.z), c.pascal, 5.0) << c.z;
}

// Saturated air at the standard sea-level pressure: the ideal-gas ratio
// 0.621945 pws / (p - pws) of the table's saturation pressures above (the
// handbook's own ratios, with the enhancement factor, are 0.4 % higher).
TEST(Psychrometrics, HumidityRatioAndEnthalpyOfSaturatedAir) {
    struct Case {
        double t;
        double ratio;
        double enthalpy;
    };
    const Case cases[] = {{0.0, 0.003774, 9.44}, {20.0, 0.014698, 57.43}, {30.0, 0.027204, 99.73}};
    for (const Case& c : cases) {
        const double w = humidityRatioAt(c.t, 100.0, 101325.0);
        EXPECT_NEAR(w, c.ratio, 2e-5) << c.t;
        EXPECT_NEAR(moistAirEnthalpy(c.t, w), c.enthalpy, 0.1) << c.t;
    }
    // Half the vapour pressure, a little less than half the ratio; dry air is dry.
    EXPECT_NEAR(humidityRatioAt(30.0, 50.0, 101325.0), 0.013313, 2e-5);
    EXPECT_EQ(humidityRatioAt(30.0, 0.0, 101325.0), 0.0);
}

TEST(Psychrometrics, WetBulbBounds) {
    for (double t : {-10.0, 0.5, 15.0, 35.0}) {
        // Saturated air: the wet bulb is the dry bulb.
        EXPECT_NEAR(wetBulbTemperature(t, 100.0, 101325.0), t, 0.001) << t;
        // Drier air cools the wet bulb further, and lower pressure cools it more.
        double moist = wetBulbTemperature(t, 60.0, 101325.0);
        double dry = wetBulbTemperature(t, 10.0, 101325.0);
        EXPECT_LT(dry, moist);
        EXPECT_LT(moist, t);
        EXPECT_LT(wetBulbTemperature(t, 40.0, 75000.0), wetBulbTemperature(t, 40.0, 101325.0));
    }
    // A dry-air hour still has a wet bulb.
    double bone = wetBulbTemperature(30.0, 0.0, 101325.0);
    EXPECT_GT(bone, 5.0);
    EXPECT_LT(bone, 12.0);
}

struct GridPoint {
    double t, rh, p;
};

std::vector<GridPoint> comparisonGrid() {
    std::vector<GridPoint> grid;
    for (double p : {101325.0, 75000.0})
        for (int ti = 0; ti <= 22; ++ti)
            for (int rh = 5; rh <= 100; rh += 5) grid.push_back({-10.0 + 2.5 * ti, double(rh), p});
    return grid;
}

// psychrolib 1.1.1, run by node, is the independent reference; .ci/run
// installs it with scripts/install-psychrolib.
TEST(Psychrometrics, WetBulbAgreesWithPsychrolib) {
    const char* env = std::getenv("PSYCHROLIB_DIR");
    std::filesystem::path dir = env && *env ? env : "/tmp/psychrolib";
    std::filesystem::path package = dir / "node_modules" / "psychrolib";
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed; wet-bulb comparison with psychrolib skipped";
    if (!std::filesystem::exists(package / "package.json"))
        GTEST_SKIP() << "psychrolib not found in " << dir.string() << " (run scripts/install-psychrolib "
                     << dir.string() << "); comparison skipped";
    std::string manifest = test::readFile(package / "package.json");
    if (manifest.find("\"version\": \"1.1.1\"") == std::string::npos)
        GTEST_SKIP() << "psychrolib in " << dir.string() << " is not version 1.1.1; comparison skipped";

    test::TempDir tmp;
    std::vector<GridPoint> grid = comparisonGrid();
    ASSERT_GE(grid.size(), 500u);
    std::ostringstream input;
    input.precision(17);
    for (const GridPoint& g : grid) input << g.t << ' ' << g.rh << ' ' << g.p << '\n';
    auto points = tmp.write("points.txt", input.str());
    auto script = tmp.write("reference.js",
                            "const lib = require(process.argv[2]);\n"
                            "lib.SetUnitSystem(lib.SI);\n"
                            "const lines = require('fs').readFileSync(process.argv[3], 'utf8').trim().split('\\n');\n"
                            "for (const line of lines) {\n"
                            "  const [t, rh, p] = line.split(' ').map(Number);\n"
                            "  console.log(lib.GetTWetBulbFromRelHum(t, rh / 100, p).toFixed(6));\n"
                            "}\n");
    std::string out =
        test::commandOutput("node '" + script.string() + "' '" + package.string() + "' '" + points.string() + "' 2>&1");
    std::istringstream lines(out);
    double worst = 0.0;
    std::size_t count = 0;
    for (const GridPoint& g : grid) {
        double reference;
        ASSERT_TRUE(lines >> reference) << "node output ended early: " << out.substr(0, 400);
        double ours = wetBulbTemperature(g.t, g.rh, g.p);
        EXPECT_NEAR(ours, reference, 0.01) << "T " << g.t << " RH " << g.rh << " p " << g.p;
        worst = std::max(worst, std::abs(ours - reference));
        ++count;
    }
    EXPECT_EQ(count, grid.size());
    std::printf("wet bulb vs psychrolib: %zu points, largest difference %.5f degC\n", count, worst);
}

}  // namespace
}  // namespace tembrix
