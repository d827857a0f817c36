#include "files/weather_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembrix {
namespace {

// Fields picked by index are the fields split, and as many are counted,
// whatever quotes, blanks and lengths lie before and between them.
TEST(WeatherFields, WholeNumbersStandAlone) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},
        {"0012", 12},
        {"-3", -3},
        {"24", 24},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"+3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"\xB9", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(wholeNumber(text), expected) << text;
}

TEST(WeatherFields, PickedFieldsAreTheSplitOnes) {
    const std::string longField(37, 'x');
    const struct {
        std::string line;
        char separator;
        std::vector<std::size_t> wanted;
        std::size_t most;
    } cases[] = {
        {"1982,1,1,1,60,A7A7A7A7*0?0?0?0?0?0?0?0A7A7A7,10.6,10.6,100,101200,0,0,346", ',', {1, 3, 6, 8, 9}, 10},
        {"a,b", ',', {0, 1}, 2},
        {"a,b,", ',', {2}, 3},
        {"a,b", ',', {5}, 6},  // the line ends before the field wanted
        {",,,,,,,,,,,,,,,,,,,,,7", ',', {21}, 22},
        {"\"x,y\",\"12,5\"," + longField + ",\"q\"\"r\",  42 ,z", ',', {1, 4}, 5},
        {longField + "\"a,b\"" + longField + ",7,8", ',', {1, 2}, 3},
        {"20;\"1;2\";55,5;" + longField + ";1013", ';', {0, 2, 4}, 5},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", ',', {3, 17}, 19},
        {"\t 5 \t,6", ',', {0}, 2},
        {"", ',', {0, 1}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> split, picked(c.most);
        splitFields(c.line, c.separator, split, c.most);
        ASSERT_EQ(pickFields(c.line, c.separator, c.wanted, picked), split.size()) << c.line;
        for (std::size_t w : c.wanted) {
            if (w >= split.size()) continue;
            EXPECT_EQ(picked[w], split[w]) << c.line << " field " << w;
        }
    }
}

}  // namespace
}  // namespace tembrix
