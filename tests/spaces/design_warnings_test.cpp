#include "spaces/design_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembrix {
namespace {

AwsStage stage(float left, float right) {
    AwsStage s;
    s.upperLeft = {left, 90};
    s.upperRight = {right, 90};
    s.lowerRight = {right, 40};
    s.lowerLeft = {left, 40};
    return s;
}

AcceptableWeatherSpace stagesAt(const std::vector<std::pair<float, float>>& spans) {
    AcceptableWeatherSpace aws;
    aws.stageCount = static_cast<std::int16_t>(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        aws.stage(static_cast<int>(i + 1)) = stage(spans[i].first, spans[i].second);
    return aws;
}

TEST(DesignWarnings, StagesOutOfOrderOrReachingPastTheNextOne) {
    const struct {
        const char* label;
        std::vector<std::pair<float, float>> spans;
        std::vector<std::string> warnings;
    } cases[] = {
        {"ascending with gaps", {{8, 13}, {14, 18}, {19, 23}}, {}},
        {"touching", {{8, 13}, {13, 18}}, {}},
        {"one stage", {{30, 20}}, {}},
        {"none", {}, {}},
        {"reversed",
         {{19, 23}, {14, 18}, {8, 13}},
         {"Stage 2 is colder than stage 1: EEI stops early", "Stage 3 is colder than stage 2: EEI stops early"}},
        {"overlapping", {{8, 15}, {14, 18}}, {"Stage 1 reaches past stage 2's lower left: EEI counts no gap"}},
    };
    for (const auto& c : cases) EXPECT_EQ(stageWarnings(stagesAt(c.spans)), c.warnings) << c.label;
}

TEST(DesignWarnings, InvertedPsAndTheOrderOfAllWarnings) {
    EXPECT_TRUE(psWarnings({10, 30, 55, 85}).empty());
    EXPECT_TRUE(psWarnings({20, 20, 50, 50}).empty());
    const std::vector<std::string> both = {"PS minimum temperature exceeds its maximum: WEI is 0",
                                           "PS minimum humidity exceeds its maximum: WEI is 0"};
    EXPECT_EQ(psWarnings({40, 20, 85, 55}), both);
    std::vector<std::string> all = both;
    all.emplace_back("Stage 2 is colder than stage 1: EEI stops early");
    EXPECT_EQ(designWarnings({40, 20, 85, 55}, stagesAt({{20, 25}, {10, 15}})), all);
}

}  // namespace
}  // namespace tembrix
