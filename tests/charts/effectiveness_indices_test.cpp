#include "charts/effectiveness_indices.h"

#include <gtest/gtest.h>

#include <span>

#include <sstream>
#include <string>
#include <vector>

#include "host/drawing_host.h"
#include "host/host.h"
#include "screen/font.h"
#include "support/test_support.h"
#include "textio/number_format.h"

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

TEST(PassRules, WorkedStageExample) {
    const auto a = aws({kExampleStage});
    EXPECT_TRUE(countsForEei(kPs, a, 18, 45)) << "in the stage, below the PS";
    EXPECT_FALSE(countsForEei(kPs, a, 26, 45)) << "right of the stage, below the PS";
    float wei = 0;
    weiStep(kPs, {18, 45, 0.1f}, wei);
    weiStep(kPs, {26, 45, 0.1f}, wei);
    EXPECT_EQ(wei, 0.0f);
    weiStep(kPs, {26, 60, 0.1f}, wei);
    EXPECT_EQ(wei, 0.1f);
}

TEST(PassRules, GapEndsAreCountedByTheirStages) {
    const auto a = aws({kExampleStage, stage({28, 80}, {35, 80}, {35, 40}, {28, 40})});
    EXPECT_TRUE(countsForEei(kFarPs, a, 26, 60));
    EXPECT_TRUE(countsForEei(kFarPs, a, 25, 60)) << "a gap end is counted by its stage";
    EXPECT_TRUE(countsForEei(kFarPs, a, 28, 60));
    EXPECT_FALSE(countsForEei(kFarPs, a, 25, 95)) << "above stage 1, and the gap excludes 25 degrees";
    EXPECT_FALSE(countsForEei(kFarPs, a, 26, 88));
}

class Passes : public ::testing::Test {
protected:
    test::TempDir dir;
    FileContext files{dir.path(), {}};
    DrawingHost host;
    const Font& font = defaultFont();
    Console con{host, font, files};

    std::string cells(int row, int first, int last) const { return test::cellsAt(con.screen(), row, first, last); }
};

TEST_F(Passes, BoundaryRecordsCountAndEmptyCellsNever) {
    dir.write("b.crs", "20 50 .125\r\n20 80 .25\r\n25 65 0\r\n25 66 -.5\r\n30 50 .5\r\n30 80 1\r\n30 81 2\r\n");
    const float wei = weiOnlyPass(files, "b.crs", kPs);
    EXPECT_EQ(wei, 1.875f);
    EXPECT_EQ(eeiPass(files, "b.crs", kPs, aws({})), 1.875f);
    // p <= 0 inside a stage as well as inside the PS
    EXPECT_EQ(eeiPass(files, "b.crs", kPs, aws({stage({20, 90}, {30, 90}, {30, 40}, {20, 40})})), 3.875f);
}

TEST_F(Passes, ARecordIsCountedOnceHoweverManyRegionsHoldIt) {
    dir.write("one.crs", "15 60 .25\r\n22 60 .5\r\n");
    // 22/60 lies in the PS and in both stages; 15/60 in both stages.
    const auto twice =
        aws({stage({10, 90}, {24, 90}, {24, 40}, {10, 40}), stage({10, 90}, {24, 90}, {24, 40}, {10, 40})});
    EXPECT_EQ(eeiPass(files, "one.crs", kPs, twice), 0.75f);
    // Stages out of temperature order give two gaps over 15 degrees (12..20 and 11..20).
    const auto crossed =
        aws({stage({10, 90}, {12, 90}, {12, 40}, {10, 40}), stage({20, 90}, {22, 90}, {22, 40}, {20, 40}),
             stage({10, 90}, {11, 90}, {11, 40}, {10, 40}), stage({20, 90}, {21, 90}, {21, 40}, {20, 40})});
    ASSERT_TRUE(insideGap(crossed, 1, 15, 60));
    ASSERT_TRUE(insideGap(crossed, 3, 15, 60));
    dir.write("gap.crs", "15 60 .25\r\n");
    EXPECT_EQ(eeiPass(files, "gap.crs", kFarPs, crossed), 0.25f);
}

TEST_F(Passes, StopAtTheFirstRecordBeyondTheirLimitAndShowIt) {
    // PS up to 30 degrees, the last stage's lower right corner at 35. The record
    // at 20 degrees stands after warmer ones, so the passes never reach it.
    dir.write("late.crs", "22 60 .5\r\n31 45 .25\r\n33 46 .125\r\n36 47 .0625\r\n20 60 8\r\n");
    const auto a = aws({stage({30, 50}, {35, 50}, {35, 40}, {30, 40})});
    con.setScreenMode(12);
    EXPECT_EQ(weiOnlyPass(files, "late.crs", kPs, IndexLines::wei(con)), 0.5f);
    EXPECT_EQ(cells(29, 10, 38), "working on T= 31.00  RH=  45 ");
    EXPECT_EQ(cells(29, 50, 65), "WEI =   0.50000 ");
    EXPECT_EQ(eeiPass(files, "late.crs", kPs, a, IndexLines::eei(con)), 0.875f);
    EXPECT_EQ(cells(28, 10, 38), "working on T= 36.00  RH=  47 ");
    EXPECT_EQ(cells(28, 50, 65), "EEI =   0.87500 ");
    // Without stages the EEI pass stops above the PS, like the WEI-only pass.
    EXPECT_EQ(eeiPass(files, "late.crs", kPs, aws({}), IndexLines::eei(con)), 0.5f);
    EXPECT_EQ(cells(28, 10, 38), "working on T= 31.00  RH=  45 ");
}

TEST_F(Passes, WithoutStagesEeiEqualsWei) {
    const std::string fixture = test::readFile(test::fixture("charts/joint.crs"));
    dir.write("joint.crs", fixture);
    // The independent sum: PS records of the file, in file order, in single precision.
    std::string text = fixture;
    for (char& c : text) {
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    }
    std::istringstream in(text);
    float t, rh, p, expected = 0;
    int inPs = 0;
    while (in >> t >> rh >> p) {
        if (p > 0 && t >= 17 && t <= 29 && rh >= 50 && rh <= 80) {
            expected += p;
            ++inPs;
        }
    }
    ASSERT_GT(inPs, 50);
    const ProductionSpace ps{17, 29, 50, 80};
    const float wei = weiOnlyPass(files, "joint.crs", ps);
    EXPECT_EQ(wei, expected);
    EXPECT_EQ(eeiPass(files, "joint.crs", ps, aws({})), wei);
}

// The lines are composed off screen; the screen must end up as if each line
// had been written in turn, each blanking what a longer line of its kind
// (an overflowing "%" form) left beyond it.
TEST_F(Passes, ComposedLinesLeaveTheScreenAsWrittenOneByOne) {
    const struct {
        const char* what;
        std::vector<CrsRecord> records;
        const char* progress;  // columns 10..40 at the end
        const char* result;    // columns 50..67 at the end
    } cases[] = {
        {"a short line after long ones leaves no tail",
         {{-10, 0, .5f}, {-12.5f, 100, .25f}, {-9, 5, 0}, {22, 60, .125f}, {23, 65, .5f}, {24, 40, 1}},
         "working on T= 24.00  RH=  40   ",
         "WEI =   0.62500   "},
        {"a long line last, and a result in its overflow form",
         {{22, 60, .125f}, {25, 70, 1500}, {-15, 55, 0}},
         "working on T= %-15.00  RH=  55 ",
         "WEI = %1500.12500 "},
        {"a short line last over a long one",
         {{25, 70, 1500}, {-15, 55, 0}, {26, 71, .5f}},
         "working on T= 26.00  RH=  71   ",
         "WEI = %1500.50000 "},
    };
    for (const auto& c : cases) {
        DrawingHost hostA, hostB;
        Console direct{hostA, font, files};
        Console composed{hostB, font, files};
        for (Console* k : {&direct, &composed}) {
            k->setScreenMode(12);
            k->setColor(11);
        }
        IndexLines lines = IndexLines::wei(composed);
        float wei = 0, directWei = 0;
        int progressEnd = 0, resultEnd = 0;
        // Each line written, then blanks up to where the last one of its kind ended.
        auto writeOver = [&direct](int column, const std::string& text, int& end) {
            direct.moveCursor(kWeiRow, column);
            direct.writeText(text);
            const int now = column + static_cast<int>(text.size());
            if (end > now) direct.writeText(std::string(static_cast<std::size_t>(end - now), ' '));
            direct.moveCursor(kWeiRow, now);
            end = now;
        };
        for (const CrsRecord& r : c.records) {
            const float numbers[] = {r.temperature, r.humidity};
            writeOver(kProgressColumn, formatTemplate("working on T= ##.##  RH= ### ", numbers), progressEnd);
            if (r.probability > 0 && insidePs(kPs, r.temperature, r.humidity)) {
                directWei += r.probability;
                writeOver(kResultColumn, formatTemplate("WEI = ###.##### ", std::span<const float>(&directWei, 1)),
                          resultEnd);
            }
            lines.progress(r);
            if (r.probability > 0) weiStep(kPs, r, wei, lines);
        }
        lines.flush();
        EXPECT_EQ(wei, directWei) << c.what;
        EXPECT_EQ(test::cellsAt(direct.screen(), kWeiRow, 10, 40), c.progress) << c.what;
        EXPECT_EQ(test::cellsAt(direct.screen(), kWeiRow, 50, 67), c.result) << c.what;
        EXPECT_EQ(test::cellsAt(composed.screen(), kWeiRow, 1, 80), test::cellsAt(direct.screen(), kWeiRow, 1, 80))
            << c.what;
        EXPECT_TRUE(composed.screen().pixels == direct.screen().pixels) << c.what;
        EXPECT_EQ(composed.cursorRow(), direct.cursorRow()) << c.what;
        EXPECT_EQ(composed.cursorColumn(), direct.cursorColumn()) << c.what;
    }
}

TEST_F(Passes, ShowNothingWithoutADisplay) {
    dir.write("a.crs", "22 60 .5\r\n");
    con.setScreenMode(12);
    weiOnlyPass(files, "a.crs", kPs);
    eeiPass(files, "a.crs", kPs, aws({}));
    for (int row : {28, 29}) EXPECT_EQ(cells(row, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace tembrix
