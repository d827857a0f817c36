#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/chart_image.h"
#include "platform/terminal/sixel_decoder.h"
#include "screen/pc_screen.h"

namespace tembrix {
namespace {

std::vector<std::uint8_t> frameOf(auto colourAt) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x)
            frame[static_cast<std::size_t>(y) * kGraphicsWidth + x] = static_cast<std::uint8_t>(colourAt(x, y));
    return frame;
}

// A chart-like frame: a yellow box, blocks of colour, a diagonal, and a
// magenta cross hair at column `crossX` (none when negative).
std::vector<std::uint8_t> chartFrame(int crossX) {
    return frameOf([&](int x, int y) {
        if (x == crossX && y >= 60 && y <= 380) return 5;
        if ((x == 96 || x == 554) && y >= 56 && y <= 384) return 14;
        if ((y == 56 || y == 384) && x >= 96 && x <= 554) return 14;
        if (x > 200 && x < 450 && y > 90 && y < 250) return 1 + (x / 9 + y / 3) % 15;
        if (x - 100 == (y - 60) * 2) return 15;
        return 0;
    });
}

// What a terminal shows after the output of ChartImage: sixel pictures at the
// cells the cursor is moved to, each painted pixel over what was there.
struct Screen {
    Screen(int w, int h, int cw, int ch)
        : width(w), height(h), cellWidth(cw), cellHeight(ch), rgb(static_cast<std::size_t>(w) * h, 0) {}
    int width, height, cellWidth, cellHeight;
    std::vector<int> rgb;
    std::string error;

    void apply(const std::string& out) {
        int row = 1, col = 1;
        for (std::size_t pos = 0; pos < out.size();) {
            if (out.compare(pos, 2, "\033[") == 0) {
                const std::size_t end = out.find('H', pos);
                row = std::atoi(out.c_str() + pos + 2);
                col = std::atoi(out.c_str() + out.find(';', pos) + 1);
                pos = end + 1;
            } else if (out.compare(pos, 2, "\033P") == 0) {
                const std::size_t end = out.find("\033\\", pos) + 2;
                const test::SixelPicture pic = test::decodeSixel(out.substr(pos, end - pos));
                if (!pic.error.empty()) error = pic.error;
                const int left = (col - 1) * cellWidth, top = (row - 1) * cellHeight;
                for (int y = 0; y < pic.height; ++y)
                    for (int x = 0; x < pic.width; ++x) {
                        const int c = pic.index[static_cast<std::size_t>(y * pic.width + x)];
                        if (c < 0) continue;
                        if (left + x >= width || top + y >= height) {
                            error = "picture beyond the screen";
                            continue;
                        }
                        rgb[static_cast<std::size_t>((top + y) * width + left + x)] =
                            pic.registers[static_cast<std::size_t>(c)];
                    }
                pos = end;
            } else {
                error = "unexpected output at " + std::to_string(pos);
                return;
            }
        }
    }
};

// Mean difference per channel between a screen's top left and a picture.
double meanDifference(const Screen& screen, const RgbImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int a = screen.rgb[static_cast<std::size_t>(y * screen.width + x)];
            const std::uint32_t b = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            for (int shift : {16, 8, 0}) sum += std::abs((a >> shift & 255) - static_cast<int>(b >> shift & 255));
        }
    return sum / (3.0 * image.width * image.height);
}

TEST(ChartImage, TheLargestSizeThatFits) {
    struct Case {
        int areaWidth, areaHeight, width, height, factor;
        bool cramped;
    } cases[] = {
        {640, 480, 640, 480, 1, false}, {1300, 1000, 1280, 960, 2, false}, {1919, 1440, 1280, 960, 2, false},
        {720, 456, 608, 456, 0, false}, {480, 377, 480, 360, 0, false},    {400, 300, 400, 300, 0, false},
        {300, 600, 300, 225, 0, true},
    };
    for (const Case& c : cases) {
        const ImageSize size = fitImage(c.areaWidth, c.areaHeight);
        EXPECT_EQ(size.width, c.width) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(size.height, c.height) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(size.factor, c.factor) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(size.cramped(), c.cramped) << c.areaWidth << " x " << c.areaHeight;
    }
}

TEST(ChartImage, ReductionAveragesTheAreaEachPixelCovers) {
    // Columns alternately black and white.
    const std::vector<std::uint8_t> stripes = frameOf([](int x, int) { return x % 2 ? 15 : 0; });
    const RgbImage half = scaleFrame(stripes, ImageSize{320, 240, 0}, 0, 0, 320, 240);
    for (std::uint32_t p : half.pixels) ASSERT_EQ(p, 0x808080u);
    // At three quarters a pixel covers 4/3 source pixels: 1 black and 1/3 white, or the other way round.
    const RgbImage threeQuarters = scaleFrame(stripes, ImageSize{480, 360, 0}, 0, 0, 6, 1);
    EXPECT_EQ(threeQuarters.pixels,
              (std::vector<std::uint32_t>{0x404040, 0x808080, 0xBFBFBF, 0x404040, 0x808080, 0xBFBFBF}));
    // A whole multiple copies each pixel exactly.
    const RgbImage twice = scaleFrame(stripes, ImageSize{1280, 960, 2}, 0, 0, 4, 1);
    EXPECT_EQ(twice.pixels, (std::vector<std::uint32_t>{0, 0, 0xFFFFFF, 0xFFFFFF}));
}

TEST(ChartImage, QuantizingIsExactUpTo256ColoursAndCloseBeyond) {
    RgbImage few{16, 16, {}};
    for (int i = 0; i < 256; ++i) few.pixels.push_back(static_cast<std::uint32_t>(i * 0x010203));
    const PalettedImage exact = quantize(few);
    ASSERT_EQ(exact.palette.size(), 256u);
    for (std::size_t i = 0; i < few.pixels.size(); ++i) EXPECT_EQ(exact.palette[exact.indices[i]], few.pixels[i]);

    RgbImage many{100, 100, {}};
    for (int i = 0; i < 10000; ++i)
        many.pixels.push_back(static_cast<std::uint32_t>((i % 97) << 16 | (i % 89) << 8 | i % 83));
    const PalettedImage cut = quantize(many);
    EXPECT_LE(cut.palette.size(), 256u);
    double error = 0;
    for (std::size_t i = 0; i < many.pixels.size(); ++i)
        for (int shift : {16, 8, 0})
            error += std::abs(static_cast<int>(cut.palette[cut.indices[i]] >> shift & 255) -
                              static_cast<int>(many.pixels[i] >> shift & 255));
    EXPECT_LT(error / (3.0 * many.pixels.size()), 6.0);
}

TEST(ChartImage, SixelStepsSendOnlyTheChangedCellsAndEndAsAWholeFrameWould) {
    struct Geometry {
        TerminalGeometry terminal;
        double tolerance;  // a reduction may be quantized differently whole
    } geometries[] = {
        {{120, 40, 8, 16}, 0},   // 1:1
        {{200, 70, 8, 16}, 0},   // 2x
        {{80, 30, 9, 19}, 1.0},  // reduced to 720 x 540
        {{80, 25, 9, 19}, 1.0},  // reduced to 608 x 456
    };
    for (const Geometry& g : geometries) {
        ChartImage image(GraphicsMode::Sixel);
        Screen screen{g.terminal.cols * g.terminal.cellWidth, g.terminal.rows * g.terminal.cellHeight,
                      g.terminal.cellWidth, g.terminal.cellHeight};
        const std::string first = image.update(chartFrame(-1), g.terminal);
        screen.apply(first);
        const ImageSize size = image.size();
        std::size_t stepBytes = 0;
        for (int x = 300; x < 306; ++x) {
            const std::string out = image.update(chartFrame(x), g.terminal);
            stepBytes = std::max(stepBytes, out.size());
            screen.apply(out);
        }
        ASSERT_EQ(screen.error, "");
        EXPECT_EQ(image.update(chartFrame(305), g.terminal), "") << "an unchanged frame sends nothing";
        const RgbImage expected = scaleFrame(chartFrame(305), size, 0, 0, size.width, size.height);
        EXPECT_LE(meanDifference(screen, expected), g.tolerance + 0.6) << size.width;  // + register percent rounding
        // A reduction blends the line into its neighbours, in many more colours.
        EXPECT_LT(stepBytes, size.factor == 0 ? first.size() / 4 : size.factor >= 2 ? 2500u : 1500u) << size.width;
    }
}

TEST(ChartImage, KittyStepsEditTheImageShown) {
    ChartImage image(GraphicsMode::Kitty);
    const TerminalGeometry terminal{120, 40, 8, 16};
    const std::string first = image.update(chartFrame(-1), terminal);
    EXPECT_NE(first.find("a=T,f=100,i=1"), std::string::npos);
    const std::string step = image.update(chartFrame(300), terminal);
    EXPECT_EQ(step.find("a=T"), std::string::npos);
    EXPECT_NE(step.find("a=f,r=1,i=1,q=2,X=1,f=100,x=296,y=48"), std::string::npos) << step.substr(0, 200);
    EXPECT_LT(step.size(), 1000u);
    // A reduction is sent at its own size, as a true-colour picture.
    ChartImage reduced(GraphicsMode::Kitty);
    const std::string small = reduced.update(chartFrame(-1), TerminalGeometry{80, 25, 9, 19});
    EXPECT_EQ(reduced.size().width, 608);
    EXPECT_EQ(small.find(",c="), std::string::npos);
}

}  // namespace
}  // namespace tembrix
