#include "files/weather_format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tembrix {
namespace {

TEST(WeatherFormat, FirstLinesTellTheFormatInTheTablesOrder) {
    struct Case {
        const char* first;
        const char* second;
        const char* format;
    };
    const Case cases[] = {
        {"LOCATION,HOUSTON,TX,USA,TMY2-12960,722430,29.98,-95.37,-6.0,33.0", "DESIGN CONDITIONS,0", "EPW"},
        {"722020,\"MIAMI INTL AP\",FL,-5.0,25.817,-80.300,11", "Date (MM/DD/YYYY),Time (HH:MM),ETR (W/m^2)", "TMY3"},
        // A TMY3 line naming the columns wins over a first line that only looks like EPW's.
        {"LOCATIONS,x", "Date (MM/DD/YYYY),Time (HH:MM)", "TMY3"},
        {"time,temperature,humidity", "2020-01-01 00:00,20,50", "CSV"},
        {"", "", "CSV"},
    };
    for (const Case& c : cases) EXPECT_STREQ(recogniseWeatherFormat(c.first, c.second).name, c.format) << c.first;
}

TEST(WeatherFormat, EndingsNameOneFormatEachInAnyCase) {
    struct Case {
        const char* name;
        const char* format;  // null: no weather file
    };
    const Case cases[] = {{"USA_TX_Houston.epw", "EPW"}, {"MIAMI.TMY3", "TMY3"}, {"obs.Csv", "CSV"},
                          {"r692a28.crs", nullptr},      {"epw", nullptr},       {"a.epw.bak", nullptr}};
    for (const Case& c : cases) {
        const WeatherFormat* f = weatherFormatOfName(c.name);
        if (c.format) {
            ASSERT_NE(f, nullptr) << c.name;
            EXPECT_STREQ(f->name, c.format) << c.name;
        } else {
            EXPECT_EQ(f, nullptr) << c.name;
        }
    }
    std::set<std::string> endings;
    for (const WeatherFormat* f : weatherFormats())
        for (std::string_view e : f->endings) EXPECT_TRUE(endings.insert(std::string(e)).second) << e;
    EXPECT_EQ(weatherFileEndings(), ".epw .tmy3 .csv .tsv");
    EXPECT_EQ(weatherFormatNames(), "EPW, TMY3 or CSV");
}

}  // namespace
}  // namespace tembrix
