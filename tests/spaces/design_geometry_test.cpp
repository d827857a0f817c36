#include "spaces/design_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tembrix {
namespace {

AwsStage stage(AwsCorner ul, AwsCorner ur, AwsCorner lr, AwsCorner ll) { return {ul, ur, lr, ll}; }

AcceptableWeatherSpace aws(std::vector<AwsStage> stages) {
    AcceptableWeatherSpace a;
    a.stageCount = static_cast<std::int16_t>(stages.size());
    for (std::size_t i = 0; i < stages.size(); ++i) a.stages[i] = stages[i];
    return a;
}

const ProductionSpace kPs{20, 30, 50, 80};
// The stage of the worked example: a rectangle from 15 to 25 degrees, 40 to 90 per cent.
const AwsStage kExampleStage = stage({15, 90}, {25, 90}, {25, 40}, {15, 40});
const ProductionSpace kFarPs{0, 5, 0, 10};

struct Point {
    float t, rh;
    bool expected;
};

TEST(PointTests, InsidePsIncludesItsBoundary) {
    const Point cases[] = {
        {20, 50, true},      {30, 80, true},      {20, 80, true},     {30, 50, true},     {25, 65, true},
        {19.99f, 60, false}, {30.01f, 60, false}, {25, 49.9f, false}, {25, 80.1f, false}, {10, 90, false},
    };
    for (const auto& c : cases) EXPECT_EQ(insidePs(kPs, c.t, c.rh), c.expected) << c.t << ", " << c.rh;
    const ProductionSpace inverted{30, 20, 50, 80};
    EXPECT_FALSE(insidePs(inverted, 25, 60)) << "a minimum above its maximum contains no point";
}

TEST(PointTests, EdgeValueOfASlopedEdge) {
    const AwsCorner ul{20, 80}, ur{30, 60};
    EXPECT_EQ(edgeValue(ul, ur, 25, Edge::Upper), 70.0f);
    EXPECT_EQ(edgeValue(ul, ur, 20, Edge::Upper), 80.0f);
    EXPECT_EQ(edgeValue(ul, ur, 30, Edge::Upper), 60.0f);
    EXPECT_EQ(edgeValue(ur, ul, 25, Edge::Lower), 70.0f) << "the line, not the order of its corners, counts";
    EXPECT_EQ(edgeValue(ul, ur, 35, Edge::Upper), 50.0f) << "edges are whole straight lines";
}

TEST(PointTests, WorkedStageExample) {
    const auto a = aws({kExampleStage});
    const Point cases[] = {
        {18, 45, true},   // in the stage, below the PS
        {26, 45, false},  // right of the stage, below the PS
        {15, 40, true},  {25, 90, true}, {15, 90.5f, false}, {14.9f, 60, false}, {25.1f, 60, false},
    };
    for (const auto& c : cases) EXPECT_EQ(insideStage(a, 1, c.t, c.rh), c.expected) << c.t << ", " << c.rh;
}

TEST(PointTests, GapJoinsNeighbouringStagesWithoutItsEnds) {
    // Stage 1 ends at 25 degrees, stage 2 begins at 28; the connecting lines run
    // from (25, 90) to (28, 80) above and along 40 per cent below.
    const auto a = aws({kExampleStage, stage({28, 80}, {35, 80}, {35, 40}, {28, 40})});
    const Point gap[] = {
        {26, 60, true},  {26, 40, true},  {27, 83, true},  {27, 84, false}, {26, 88, false},
        {26, 39, false}, {25, 60, false}, {28, 60, false}, {25, 95, false},
    };
    for (const auto& c : gap) EXPECT_EQ(insideGap(a, 1, c.t, c.rh), c.expected) << c.t << ", " << c.rh;
}

// Vertical edges: an upper edge spans up to the larger humidity of its two
// corners, a lower edge down to the smaller.
TEST(PointTests, VerticalEdgesSpanTheHumiditiesOfTheirCorners) {
    // Upper corners both at 20 degrees: the upper edge bounds at 90.
    const auto upright = aws({stage({20, 80}, {20, 90}, {30, 40}, {20, 40})});
    // Lower corners both at 20 degrees: the stage is the segment 30..60 at 20 degrees.
    const auto needle = aws({stage({20, 60}, {25, 60}, {20, 30}, {20, 50})});
    const struct {
        const AcceptableWeatherSpace& a;
        Point p;
    } stages[] = {
        {upright, {25, 85, true}}, {upright, {25, 90, true}}, {upright, {25, 91, false}},
        {upright, {20, 40, true}}, {needle, {20, 30, true}},  {needle, {20, 45, true}},
        {needle, {20, 29, false}}, {needle, {20, 61, false}}, {needle, {21, 45, false}},
    };
    for (const auto& c : stages) {
        EXPECT_EQ(insideStage(c.a, 1, c.p.t, c.p.rh), c.p.expected) << c.p.t << ", " << c.p.rh;
    }
    EXPECT_EQ(edgeValue({20, 80}, {20, 90}, 25, Edge::Upper), 90.0f);
    EXPECT_EQ(edgeValue({20, 80}, {20, 90}, 25, Edge::Lower), 80.0f);

    // A gap whose upper connecting line is vertical at 25 degrees (UR of stage 1
    // and UL of stage 2 share it): the gap reaches up to 80 per cent.
    const auto joined =
        aws({stage({10, 80}, {25, 80}, {20, 40}, {10, 40}), stage({25, 70}, {35, 70}, {35, 40}, {30, 40})});
    const Point gap[] = {{22, 75, true}, {25, 80, true}, {29, 80, true}, {22, 81, false}, {22, 39, false}};
    for (const auto& c : gap) EXPECT_EQ(insideGap(joined, 1, c.t, c.rh), c.expected) << c.t << ", " << c.rh;
    for (const auto& c : gap) {
        EXPECT_TRUE(std::isfinite(edgeValue({25, 80}, {25, 70}, c.t, Edge::Upper)));
    }
}

TEST(DesignBands, HoldTheRegionsAtATemperatureInTheirOrder) {
    // Stage 1 from 15 to 25 degrees (40..90), stage 2 from 28 to 35 with a
    // sloped upper edge from 80 down to 66; the gap between them in 25..28.
    const auto a = aws({kExampleStage, stage({28, 80}, {35, 66}, {35, 40}, {28, 40})});
    struct Case {
        float t;
        std::vector<std::pair<float, float>> bands;
    } cases[] = {
        {10, {}},
        {22, {{50, 80}, {40, 90}}},          // the PS, then stage 1
        {25, {{50, 80}, {40, 90}}},          // the gap excludes its ends
        {26, {{50, 80}, {40, 86.666664f}}},  // the PS, then the gap: 90 - 10/3
        {30, {{50, 80}, {40, 76}}},          // the PS, then stage 2
        {36, {}},
    };
    for (const Case& c : cases) {
        const DesignBands d = bandsAt(kPs, a, c.t);
        ASSERT_EQ(d.count, static_cast<int>(c.bands.size())) << c.t;
        for (std::size_t b = 0; b < c.bands.size(); ++b) {
            EXPECT_EQ(d.bands[b].lower, c.bands[b].first) << c.t;
            EXPECT_FLOAT_EQ(d.bands[b].upper, c.bands[b].second) << c.t;
        }
    }
    EXPECT_FALSE(psBandAt({30, 20, 50, 80}, 25)) << "an inverted PS spans no temperature";
}

TEST(DesignPlace, FirstRegionThatHoldsThePointInTheRulesOrder) {
    const auto one = aws({kExampleStage});
    const auto two = aws({kExampleStage, stage({28, 80}, {35, 80}, {35, 40}, {28, 40})});
    // Stages out of temperature order: the gaps 1-2 (12..20) and 3-4 (11..20)
    // both hold 15 degrees.
    const auto crossed =
        aws({stage({10, 90}, {12, 90}, {12, 40}, {10, 40}), stage({20, 90}, {22, 90}, {22, 40}, {20, 40}),
             stage({10, 90}, {11, 90}, {11, 40}, {10, 40}), stage({20, 90}, {21, 90}, {21, 40}, {20, 40})});
    const struct {
        const ProductionSpace& ps;
        const AcceptableWeatherSpace& a;
        float t, rh;
        Region region;
        int index;
    } cases[] = {
        {kPs, two, 14, 60, Region::Colder, 0},     {kPs, two, 22, 60, Region::Ps, 0},
        {kPs, two, 22, 45, Region::Stage, 1},      {kPs, one, 26, 45, Region::Outside, 0},
        {kPs, two, 26, 45, Region::Gap, 1},        {kFarPs, two, 26, 60, Region::Gap, 1},
        {kFarPs, two, 25, 60, Region::Stage, 1},   {kFarPs, two, 30, 95, Region::Outside, 0},
        {kFarPs, crossed, 15, 60, Region::Gap, 1}, {kFarPs, aws({}), -1, 5, Region::Colder, 0},
    };
    for (const auto& c : cases) {
        const DesignPlace p = placeInDesign(c.ps, c.a, c.t, c.rh);
        EXPECT_EQ(p.region, c.region) << c.t << ", " << c.rh;
        EXPECT_EQ(p.index, c.index) << c.t << ", " << c.rh;
    }
}

TEST(DesignPlace, TheBandsOfATemperaturePlaceItsPointsAsThePointTestsDo) {
    // Sloped, vertical, crossed and overlapping stages, no stages, an inverted PS.
    const std::vector<std::pair<ProductionSpace, AcceptableWeatherSpace>> designs = {
        {kPs, aws({kExampleStage, stage({28, 80}, {35, 66}, {35, 41}, {28, 42})})},
        {kFarPs, aws({stage({10, 90}, {12, 90}, {12, 40}, {10, 40}), stage({20, 90}, {22, 90}, {22, 40}, {20, 40}),
                      stage({10, 90}, {11, 90}, {11, 40}, {10, 40}), stage({20, 90}, {21, 90}, {21, 40}, {20, 40})})},
        {kPs, aws({stage({25, 80}, {25, 70}, {25, 30}, {25, 40}), stage({18, 95}, {33, 60}, {33, 20}, {18, 35})})},
        {kPs, aws({})},
        {{30, 20, 80, 50}, aws({kExampleStage})},
    };
    for (const auto& [ps, a] : designs)
        for (float t = 8; t <= 38; t += 0.5f) {
            const DesignBands d = bandsAt(ps, a, t);
            for (float rh = 10; rh <= 100; rh += 0.5f) {
                const DesignPlace want = placeInDesign(ps, a, t, rh), got = d.place(rh);
                EXPECT_EQ(got.region, want.region) << t << ", " << rh;
                EXPECT_EQ(got.index, want.index) << t << ", " << rh;
            }
        }
}

TEST(DesignPlace, WarmerThanTheDesignIsBeyondThePsAndTheLastStage) {
    const auto a = aws({kExampleStage, stage({28, 80}, {35, 80}, {35, 40}, {28, 40})});
    EXPECT_FALSE(warmerThanDesign(kPs, a, 35));
    EXPECT_TRUE(warmerThanDesign(kPs, a, 35.5f));
    EXPECT_FALSE(warmerThanDesign({20, 40, 50, 80}, a, 36)) << "the PS reaches further";
    EXPECT_TRUE(warmerThanDesign(kPs, aws({}), 30.5f));
    AcceptableWeatherSpace overfull = a;
    overfull.stageCount = 99;  // read from a damaged file: only the stored stages count
    EXPECT_EQ(stagesInUse(overfull), kMaxStages);
}

TEST(RegionEdges, StageAndGapEdgesRunFromTheirColderEnds) {
    const auto a = aws({kExampleStage, stage({28, 80}, {35, 66}, {35, 41}, {28, 42})});
    const RegionEdges s = stageEdges(a, 2);
    EXPECT_EQ(s.upper.from.humidity, 80);
    EXPECT_EQ(s.upper.to.humidity, 66);
    EXPECT_EQ(s.lower.from.humidity, 42);
    EXPECT_EQ(s.lower.to.humidity, 41);
    const RegionEdges g = gapEdges(a, 1);
    EXPECT_EQ(g.upper.from.temperature, 25);
    EXPECT_EQ(g.upper.to.humidity, 80);
    EXPECT_EQ(g.lower.from.humidity, 40);
    EXPECT_EQ(g.lower.to.humidity, 42);
}

}  // namespace
}  // namespace tembrix
