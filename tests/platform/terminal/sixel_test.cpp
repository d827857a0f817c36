#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/sixel_decoder.h"
#include "platform/terminal/sixel_encoder.h"
#include "screen/pc_screen.h"

namespace tembrix {
namespace {

using test::decodeSixel;
using test::SixelPicture;

void expectExact(const IndexedImage& image) {
    const SixelPicture pic = decodeSixel(encodeSixel(image));
    ASSERT_EQ(pic.error, "");
    ASSERT_EQ(pic.width, image.width);
    ASSERT_EQ(pic.height, image.height);
    std::vector<bool> used(16);
    for (std::uint8_t p : image.pixels) used[p & 15] = true;
    for (int c = 0; c < 16; ++c) {
        const int want = static_cast<int>(kVgaPalette[static_cast<std::size_t>(c)]);
        const int got = pic.registers[static_cast<std::size_t>(c)];
        if (!used[static_cast<std::size_t>(c)]) {
            EXPECT_EQ(got, -1) << "register " << c << " defined but not used";
            continue;
        }
        ASSERT_NE(got, -1) << "register " << c;
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs((want >> shift & 255) - (got >> shift & 255)), 2) << "register " << c;
    }
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int want = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            const int got = pic.index[static_cast<std::size_t>(y * image.width + x)];
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

IndexedImage makeImage(int width, int height, auto colourAt) {
    IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(colourAt(x, y));
    return image;
}

TEST(SixelEncoder, EveryPixelKeepsItsColourIndex) {
    // All 16 colours, a height that is no multiple of the 6-row band.
    expectExact(makeImage(13, 8, [](int x, int y) { return (x * 3 + y * 5) % 16; }));
    // Long runs with lone pixels inside them, and a single pixel image.
    expectExact(makeImage(40, 7, [](int x, int y) { return (x == 17 && y == 3) ? 12 : (x < 25 ? y % 2 : 15); }));
    expectExact(makeImage(1, 1, [](int, int) { return 9; }));
    std::mt19937 random(7);
    expectExact(makeImage(kGraphicsWidth, kGraphicsHeight,
                          [&](int x, int) { return x % 64 < 40 ? 1 : static_cast<int>(random() % 16); }));
}

TEST(SixelEncoder, RunsKeepAPlainFrameSmall) {
    const IndexedImage blank = makeImage(kGraphicsWidth, kGraphicsHeight, [](int, int) { return 0; });
    const std::string out = encodeSixel(blank);
    expectExact(blank);
    EXPECT_LT(out.size(), 1500u);
}

TEST(SixelEncoder, ScalingByNearestNeighbourKeepsColours) {
    const IndexedImage image = makeImage(2, 3, [](int x, int y) { return y * 2 + x + 1; });
    const IndexedImage twice = scaleImage(image, 4, 6);
    const std::vector<std::uint8_t> expected = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4, 5, 5, 6, 6, 5, 5, 6, 6};
    EXPECT_EQ(twice.pixels, expected);
}

TEST(SixelEncoder, UnpaintedPixelsAreLeftAndOnlyUsedRegistersDefined) {
    PalettedImage image{10, 7, std::vector<std::uint8_t>(70, 1), {0x000000, 0xFF8000, 0x102030}};
    std::vector<bool> paint(70, false);
    for (int y = 0; y < 7; ++y) paint[static_cast<std::size_t>(y * 10 + 6)] = true;  // one column
    image.indices[3 * 10 + 6] = 2;
    const SixelPicture pic = decodeSixel(encodeSixel(image, &paint));
    ASSERT_EQ(pic.error, "");
    EXPECT_EQ(pic.registers[0], -1);
    EXPECT_NE(pic.registers[1], -1);
    EXPECT_NE(pic.registers[2], -1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(pic.index[static_cast<std::size_t>(y * 10 + x)], x != 6 ? -1 : y == 3 ? 2 : 1) << x << "," << y;
}

}  // namespace
}  // namespace tembrix
