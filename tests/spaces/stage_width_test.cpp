#include <gtest/gtest.h>

#include "spaces/stage_width.h"

namespace tembrix {
namespace {

TEST(StageWidth, RoundedSpanDividedByTheStageCount) {
    struct Case {
        float min, max;
        int stages;
        float width;
    };
    const Case cases[] = {
        {10, 30, 5, 4},    {10, 31, 5, 4}, {10, 34.5f, 5, 4},  // 24.5 goes to 24
        {10.5f, 13, 1, 2},                                     // 2.5 goes to 2
        {30, 10, 5, -4},   {10, 30, 0, 0}, {18, 32, 4, 3},    {10, 10, 3, 0}, {-10, 50, 6, 10}, {40, 20, 3, -6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeStageWidth({c.min, c.max, 0, 0}, c.stages), c.width)
            << c.min << ".." << c.max << " / " << c.stages;
}

}  // namespace
}  // namespace tembrix
