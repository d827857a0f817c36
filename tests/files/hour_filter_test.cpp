#include "files/hour_filter.h"

#include <gtest/gtest.h>

#include <set>

namespace tembrix {
namespace {

TEST(HourFilter, ListsAndWrappingRanges) {
    const struct {
        const char* months;
        const char* hours;
        std::set<int> keptMonths;
        std::set<int> keptHours;
    } cases[] = {
        {"6-9", "", {6, 7, 8, 9}, {}},
        {"12,1,2", "", {12, 1, 2}, {}},
        {"11-2", "", {11, 12, 1, 2}, {}},
        {"3, 5-6 ,9", "", {3, 5, 6, 9}, {}},
        {"7-7", "", {7}, {}},
        {"", "8-17", {}, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"", "22-5", {}, {22, 23, 0, 1, 2, 3, 4, 5}},
        {"", "23-0", {}, {23, 0}},
        // Blanks separate as commas do, as the program's value entry takes no commas.
        {"6-9 12-2", "8 - 12  14-17", {6, 7, 8, 9, 12, 1, 2}, {8, 9, 10, 11, 12, 14, 15, 16, 17}},
        {" 12 , 1 2 ", "", {12, 1, 2}, {}},
    };
    for (const auto& c : cases) {
        const HourFilter f = makeHourFilter(c.months, c.hours);
        for (int m = 1; m <= 12; ++m)
            for (int h = 0; h < 24; ++h) {
                const bool expected =
                    (c.keptMonths.empty() || c.keptMonths.count(m)) && (c.keptHours.empty() || c.keptHours.count(h));
                EXPECT_EQ(f.keeps(m, h), expected) << c.months << "/" << c.hours << " at " << m << " " << h;
            }
    }
    EXPECT_TRUE(makeHourFilter("", "").keepsAll());
    EXPECT_FALSE(makeHourFilter("", "").keeps(0, 5)) << "a record without a month is never kept by a filter";
    EXPECT_EQ(makeHourFilter("6-9", "8-17").describe(), "months 6-9, hours 8-17");
    EXPECT_EQ(makeHourFilter("", "22-5").describe(), "hours 22-5");
}

TEST(HourFilter, RefusedListsSayWhyWithAndWithoutTheOption) {
    const struct {
        const char* months;
        const char* hours;
        const char* message;
        const char* reason;
    } cases[] = {
        {"6-13", "", "--months 6-13: 13 is not a month (1 to 12)", "13 is not a month (1 to 12)"},
        {"", "8-24", "--hours 8-24: 24 is not an hour (0 to 23)", "24 is not an hour (0 to 23)"},
        {"June", "", "--months June: 'June' is not a number", "'June' is not a number"},
        {"6--9", "", "--months 6--9: -9 is not a month (1 to 12)", "-9 is not a month (1 to 12)"},
        {"6,,9", "", "--months 6,,9: '' is not a number", "'' is not a number"},
        {"", "8 -", "--hours 8 -: '8-' is not an hour (0 to 23) or a range of them",
         "'8-' is not an hour (0 to 23) or a range of them"},
    };
    for (const auto& c : cases) {
        try {
            makeHourFilter(c.months, c.hours);
            ADD_FAILURE() << c.message;
        } catch (const FilterError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
}

}  // namespace
}  // namespace tembrix
