#include <gtest/gtest.h>

#include "platform/window/window_frame.h"

namespace tembrix {
namespace {

struct PlacementCase {
    int areaW, areaH, imageW, imageH;
    ScaleChoice choice;
    Placement expected;
};

void expectPlacements(const std::vector<PlacementCase>& cases) {
    for (const auto& c : cases) {
        const Placement p = placeScreen(c.areaW, c.areaH, c.imageW, c.imageH, c.choice);
        EXPECT_EQ(p, c.expected) << c.areaW << "x" << c.areaH << " (" << c.imageW << "x" << c.imageH << ", mode "
                                 << static_cast<int>(c.choice.mode) << "): scale " << p.scale << " at " << p.x << ","
                                 << p.y << " " << p.width << "x" << p.height;
    }
}

constexpr ScaleChoice kRule{};
constexpr ScaleChoice kSharp{ScaleChoice::Mode::Sharp, 1};
constexpr ScaleChoice kFit{ScaleChoice::Mode::Fit, 1};

TEST(WindowFrame, SharpPlacesTheScreenByWholeFactorsWithBordersAround) {
    expectPlacements({
        {640, 480, 640, 480, kSharp, {1, 0, 0, 640, 480}},
        {640, 480, 640, 400, kSharp, {1, 0, 40, 640, 400}},      // text screen: bands above and below
        {1000, 700, 640, 480, kSharp, {1, 180, 110, 640, 480}},  // not yet twice as large
        {1279, 1000, 640, 480, kSharp, {1, 319, 260, 640, 480}},
        {1280, 960, 640, 480, kSharp, {2, 0, 0, 1280, 960}},
        {1280, 960, 640, 400, kSharp, {2, 0, 80, 1280, 800}},  // the text screen keeps the graphics factor
        {1920, 1080, 640, 480, kSharp, {2, 320, 60, 1280, 960}},
        {1920, 1440, 640, 400, kSharp, {3, 0, 120, 1920, 1200}},
        {600, 400, 640, 480, kSharp, {1, -20, -40, 640, 480}},  // too small: centred, cut at the edges
        {900, 700, 640, 480, {ScaleChoice::Mode::Fixed, 2}, {2, -190, -130, 1280, 960}},
        {2000, 1500, 640, 480, {ScaleChoice::Mode::Fixed, 1}, {1, 680, 510, 640, 480}},
    });
}

// Sharp at N = floor(F) only where N / F >= 0.9, else smoothed at F, so the
// screen fills at least 90 % of the limiting side; fit always smooths.
TEST(WindowFrame, TheRuleAndFitFillTheWindowSmoothedWhereSharpWouldLeaveMoreThanATenth) {
    expectPlacements({
        {640, 480, 640, 480, kRule, {1, 0, 0, 640, 480}},
        {900, 700, 640, 480, kRule, {0, 0, 12, 900, 675}},       // F 1.406: sharp 1x would fill 71 %
        {900, 700, 640, 400, kRule, {0, 0, 68, 900, 563}},       // the text screen at the same F
        {700, 528, 640, 480, kRule, {1, 30, 24, 640, 480}},      // F 1.1: 1x fills 91 %
        {1350, 990, 640, 480, kRule, {2, 35, 15, 1280, 960}},    // F 2.06
        {1920, 1080, 640, 480, kRule, {0, 240, 0, 1440, 1080}},  // F 2.25: 2x fills 89 %
        {1920, 1440, 640, 480, kRule, {3, 0, 0, 1920, 1440}},
        {600, 400, 640, 480, kRule, {0, 33, 0, 533, 400}},  // below 1x: smoothed down
        {900, 700, 640, 480, kFit, {0, 0, 12, 900, 675}},
        {700, 528, 640, 480, kFit, {0, 0, 1, 700, 525}},
        {1280, 960, 640, 480, kFit, {2, 0, 0, 1280, 960}},  // F whole: nothing to smooth
    });
}

TEST(WindowFrame, FitsTheDesktopWithTheLargestWholeFactor) {
    EXPECT_EQ(fittingScale(800, 600), 1);
    EXPECT_EQ(fittingScale(1366, 738), 1);  // a laptop's height minus a panel
    EXPECT_EQ(fittingScale(1920, 1050), 2);
    EXPECT_EQ(fittingScale(2560, 1400), 2);
    EXPECT_EQ(fittingScale(3840, 2100), 4);
    EXPECT_EQ(fittingScale(320, 200), 1);  // never below 1
}

TEST(WindowFrame, CursorCoversTwoScanLinesOfItsCell) {
    const Placement one{1, 0, 40, 640, 400};
    EXPECT_EQ(cursorRect(one, 1, 1), (PixelRect{0, 40 + 13, 8, 2}));
    EXPECT_EQ(cursorRect(one, 25, 80), (PixelRect{632, 40 + 24 * 16 + 13, 8, 2}));
    const Placement two{2, 10, 80, 1280, 800};
    EXPECT_EQ(cursorRect(two, 3, 5), (PixelRect{10 + 4 * 16, 80 + (2 * 16 + 13) * 2, 16, 4}));
}

// Counts the phase changes over ten seconds, one look per millisecond.
TEST(WindowFrame, BlinksCharactersAtAboutTwoHertzAndTheCursorTwiceAsFast) {
    int characterChanges = 0, cursorChanges = 0;
    BlinkPhase last = blinkPhaseAt(0);
    EXPECT_TRUE(last.characters);
    EXPECT_TRUE(last.cursor);
    int visibleMs = 0;
    for (std::uint64_t t = 1; t <= 10000; ++t) {
        const BlinkPhase p = blinkPhaseAt(t);
        characterChanges += p.characters != last.characters;
        cursorChanges += p.cursor != last.cursor;
        visibleMs += p.characters;
        last = p;
    }
    // Two changes per cycle: 1.875 Hz gives 37.5 in ten seconds.
    EXPECT_GE(characterChanges, 36);
    EXPECT_LE(characterChanges, 39);
    EXPECT_GE(cursorChanges, 74);
    EXPECT_LE(cursorChanges, 76);
    EXPECT_NEAR(visibleMs, 5000, 300);
}

TEST(WindowFrame, TellsWhenThePhaseChangesNext) {
    for (std::uint64_t t = 0; t < 2000; t += 7) {
        for (bool cursor : {false, true}) {
            const std::uint64_t d = millisecondsToBlinkChange(t, cursor);
            ASSERT_GT(d, 0u) << t;
            const BlinkPhase before = blinkPhaseAt(t + d - 1);
            const BlinkPhase after = blinkPhaseAt(t + d);
            if (cursor) {
                EXPECT_EQ(before, blinkPhaseAt(t)) << t << " " << d;
                EXPECT_NE(after.cursor, before.cursor) << t << " " << d;
            } else {
                EXPECT_EQ(before.characters, blinkPhaseAt(t).characters) << t << " " << d;
                EXPECT_NE(after.characters, before.characters) << t << " " << d;
            }
        }
    }
}

TEST(WindowFrame, OnlyBlinkingTextCellsMakeTheScreenBlink) {
    PcScreen screen;
    EXPECT_FALSE(screenBlinks(screen));
    screen.textCell(25, 80).blink = true;
    EXPECT_TRUE(screenBlinks(screen));
    screen.mode = 12;  // the graphics screen has no blink attribute
    EXPECT_FALSE(screenBlinks(screen));
}

TEST(WindowFrame, ExpandsColourIndicesThroughTheVgaPalette) {
    const IndexedImage image{4, 1, {0, 1, 6, 14}};
    std::vector<std::uint32_t> argb;
    expandToArgb(image, argb);
    EXPECT_EQ(argb, (std::vector<std::uint32_t>{0xFF000000, 0xFF0000AA, 0xFFAA5500, 0xFFFFFF55}));
}

TEST(WindowFrame, FindsTheRowsThatChanged) {
    const std::vector<std::uint32_t> before(4 * 5, 7);
    std::vector<std::uint32_t> after = before;
    EXPECT_TRUE(changedRows(before, after, 4).empty());
    after[1 * 4 + 3] = 8;
    after[3 * 4 + 0] = 8;
    const RowSpan span = changedRows(before, after, 4);
    EXPECT_EQ(span.first, 1);
    EXPECT_EQ(span.last, 4);
    const RowSpan resized = changedRows(std::vector<std::uint32_t>(8, 7), after, 4);
    EXPECT_EQ(resized.first, 0);
    EXPECT_EQ(resized.last, 5);
}

// A 2 x 2 frame of distinct colours, scaled twice, into a small target.
class ScaleRows : public ::testing::Test {
protected:
    static constexpr std::uint32_t S = 0x12345678;  // untouched
    static constexpr std::uint32_t a = 0xFF010203, b = 0xFF040506, c = 0xFF070809, d = 0xFF0A0B0C;
    const std::vector<std::uint32_t> frame = {0x010203, 0x040506, 0x070809, 0x0A0B0C};

    std::vector<std::uint32_t> scaled(int w, int h, Placement place, RowSpan rows, PixelLayout layout = {}) {
        std::vector<std::uint32_t> target(static_cast<std::size_t>(w) * h, S);
        scaleRows(frame, 2, rows, place, PixelTarget{target.data(), w, w, h}, layout);
        return target;
    }
};

TEST_F(ScaleRows, MakesEachPixelAScaleSizedBlockAtThePlacement) {
    EXPECT_EQ(scaled(5, 5, {2, 1, 1, 4, 4}, {0, 2}),
              (std::vector<std::uint32_t>{
                  S, S, S, S, S, S, a, a, b, b, S, a, a, b, b, S, c, c, d, d, S, c, c, d, d,
              }));
}

TEST_F(ScaleRows, CopiesOnlyTheRowsAsked) {
    EXPECT_EQ(scaled(4, 4, {2, 0, 0, 4, 4}, {1, 2}), (std::vector<std::uint32_t>{
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         c,
                                                         c,
                                                         d,
                                                         d,
                                                         c,
                                                         c,
                                                         d,
                                                         d,
                                                     }));
}

TEST_F(ScaleRows, CutsAtTheTargetsEdges) {
    EXPECT_EQ(scaled(3, 3, {2, -1, -1, 4, 4}, {0, 2}), (std::vector<std::uint32_t>{
                                                           a,
                                                           b,
                                                           b,
                                                           c,
                                                           d,
                                                           d,
                                                           c,
                                                           d,
                                                           d,
                                                       }));
    EXPECT_EQ(scaled(3, 2, {2, 1, 1, 4, 4}, {0, 2}), (std::vector<std::uint32_t>{
                                                         S,
                                                         S,
                                                         S,
                                                         S,
                                                         a,
                                                         a,
                                                     }));
}

TEST_F(ScaleRows, PutsTheColourBytesWhereTheWindowWantsThem) {
    const PixelLayout bgrNoAlpha{0, 8, 16, 0};
    EXPECT_EQ(scaled(2, 1, {1, 0, 0, 2, 2}, {0, 1}, bgrNoAlpha), (std::vector<std::uint32_t>{0x030201, 0x060504}));
}

TEST(WindowFrame, PlacedRowsAreThoseThatShowOrMixInTheFrameRows) {
    const RowSpan sharp = placedRows({2, 5, 5, 1280, 960}, {3, 7}, 480);
    EXPECT_EQ(sharp.first, 6);
    EXPECT_EQ(sharp.last, 14);
    // 480 rows as 675: frame row 3 spans 4.22 to 5.63, row 6 ends at 9.84.
    const RowSpan smooth = placedRows({0, 0, 12, 900, 675}, {3, 7}, 480);
    EXPECT_EQ(smooth.first, 4);
    EXPECT_EQ(smooth.last, 10);
    const RowSpan last = placedRows({0, 0, 12, 900, 675}, {479, 480}, 480);
    EXPECT_EQ(last.last, 675);
}

// Two frame pixels shown as three: the middle target pixel covers half of
// each, the outer ones only their own; rows alike.
TEST(WindowFrame, SmoothingAveragesEachTargetPixelOverTheFramePixelsItCovers) {
    const std::uint32_t W = 0xFEFEFE;                                     // even channels: their halves are whole
    const std::vector<std::uint32_t> frame = {0x000000, W, 0x000000, W};  // 2 x 2
    const std::uint32_t S = 0x12345678;
    std::vector<std::uint32_t> target(4 * 4, S);
    const PixelLayout layout{16, 8, 0, 0};
    smoothRows(frame, 2, {0, 2}, {0, 1, 0, 3, 3}, PixelTarget{target.data(), 4, 4, 4}, layout, {}, 0);
    const std::uint32_t m = 0x7F7F7F;
    EXPECT_EQ(target, (std::vector<std::uint32_t>{
                          S,
                          0,
                          m,
                          W,
                          S,
                          0,
                          m,
                          W,
                          S,
                          0,
                          m,
                          W,
                          S,
                          S,
                          S,
                          S,
                      }));
    // A cover (the cursor, in frame pixels) counts in its colour; rows not asked stay.
    std::vector<std::uint32_t> covered(3 * 3, S);
    smoothRows(frame, 2, {1, 2}, {0, 0, 0, 3, 3}, PixelTarget{covered.data(), 3, 3, 3}, layout, {1, 1, 1, 1}, 0x0000FE);
    EXPECT_EQ(covered[0], S);
    EXPECT_EQ(covered[3 * 1 + 0], 0x000000u) << "row 1 mixes frame rows 0 and 1, both black there";
    EXPECT_EQ(covered[3 * 2 + 2], 0x0000FEu);
    EXPECT_EQ(covered[3 * 2 + 1], 0x00007Fu) << "half black, half the cover";
}

// A 3 x 3 frame of colour numbers, odd in width so a row ends in half a byte.
const std::vector<std::uint8_t> kColours = {1, 2, 3, 4, 5, 6, 7, 8, 15};

TEST(NibbleFrame, KeepsEveryColourNumberAndScalesAsTheFullColourFrame) {
    const NibbleFrame frame = packFrame(kColours, 3);
    ASSERT_EQ(frame.height, 3);
    EXPECT_EQ(frame.bytes.size(), 6u);
    std::vector<std::uint32_t> rgb;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(frame.pixel(x, y), kColours[y * 3 + x]) << x << ',' << y;
            rgb.push_back(kVgaPalette[kColours[y * 3 + x]]);
        }
    const Placement place{2, -1, 1, 6, 6};
    std::vector<std::uint32_t> fromNibbles(5 * 6, 0), fromRgb(5 * 6, 0);
    scaleRows(frame, {0, 3}, place, PixelTarget{fromNibbles.data(), 5, 5, 6}, {});
    scaleRows(rgb, 3, {0, 3}, place, PixelTarget{fromRgb.data(), 5, 5, 6}, {});
    EXPECT_EQ(fromNibbles, fromRgb);
}

// What the target shows is the comparison: a frame painted there has no
// changed rows until one of its pixels changes where it can be seen.
TEST(NibbleFrame, ChangedRowsAreThoseTheTargetShowsOtherwise) {
    const Placement place{2, 1, 0, 6, 6};
    const PixelLayout layout{0, 8, 16, 0};
    std::vector<std::uint32_t> pixels(7 * 5, 0x12345678);
    const PixelTarget target{pixels.data(), 7, 7, 5};  // the last frame row is half cut off
    scaleRows(packFrame(kColours, 3), {0, 3}, place, target, layout);
    const PixelRect none{};
    EXPECT_TRUE(changedRowsOnTarget(packFrame(kColours, 3), place, target, layout, none).empty());

    struct Case {
        int index;        // the pixel changed
        PixelRect cover;  // drawn over
        RowSpan expected;
    };
    const Case cases[] = {
        {4, none, {1, 2}},         {0, none, {0, 1}}, {8, none, {2, 3}},  // seen in its top half
        {4, {3, 2, 2, 2}, {0, 0}},                                        // under the cursor
        {4, {1, 2, 2, 2}, {1, 2}},                                        // the cursor is elsewhere in the row
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> changed = kColours;
        changed[c.index] = 0;
        const RowSpan span = changedRowsOnTarget(packFrame(changed, 3), place, target, layout, c.cover);
        EXPECT_EQ(span.first, c.expected.first) << c.index;
        EXPECT_EQ(span.last, c.expected.last) << c.index;
    }
    std::vector<std::uint8_t> twoRows = kColours;
    twoRows[0] = twoRows[8] = 0;
    const RowSpan both = changedRowsOnTarget(packFrame(twoRows, 3), place, target, layout, none);
    EXPECT_EQ(both.first, 0);
    EXPECT_EQ(both.last, 3);
}

}  // namespace
}  // namespace tembrix
