#include "tools/moist_air_charts.h"

#include <gtest/gtest.h>

#include <string>

#include "host/drawing_host.h"
#include "screen/font.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

// The row under the title holds what the quantity depends on (the
// pressure) and what the station's hours are (a filter), either or both.
TEST(MoistAirChart, PressureAndFilterShareTheRowUnderTheTitle) {
    const StationPressure pressure{101325, "at sea level"};
    const std::string filter = "months 6-9, hours 8-17";
    const struct {
        MoistAirQuantity quantity;
        std::string filter;
        std::string row3;  // without its centring blanks
    } cases[] = {
        {MoistAirQuantity::DewPoint, "", ""},
        {MoistAirQuantity::DewPoint, filter, filter},
        {MoistAirQuantity::Enthalpy, "", "Pressure 101.325 kPa at sea level"},
        {MoistAirQuantity::HumidityRatio, filter, "Pressure 101.325 kPa at sea level; " + filter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moistAirChartSuffix(c.quantity) + (" " + c.filter));
        DrawingHost host{"01-01-2000"};
        Console con(host, defaultFont(), FileContext{TEMBRIX_STATIONS, {}});
        drawMoistAirChart(con, "Mine", c.filter, c.quantity, {{10, 40.0}, {11, 60.0}}, pressure);
        const std::string row = test::rowBytes(con.screen(), 3);
        const std::size_t lead = 40 - c.row3.size() / 2;
        EXPECT_EQ(row, std::string(lead, ' ') + c.row3 + std::string(80 - lead - c.row3.size(), ' '));
    }
}

}  // namespace
}  // namespace tembrix
