#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/sixel_encoder.h"
#include "screen/pc_screen.h"

namespace tembrix {
namespace {

// An independent reader of the sixel subset a 16-colour picture needs.
struct SixelPicture {
    int width = 0;
    int height = 0;
    std::vector<int> registers = std::vector<int>(256, -1);  // 0xRRGGBB
    std::vector<int> index;                                  // -1: never painted
    std::string error;
};

int readNumber(const std::string& s, std::size_t& pos) {
    int v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
    return v;
}

SixelPicture decodeSixel(const std::string& s) {
    SixelPicture pic;
    if (s.rfind("\033P", 0) != 0) {
        pic.error = "no DCS";
        return pic;
    }
    std::size_t pos = s.find('q');
    if (pos == std::string::npos) {
        pic.error = "no q";
        return pic;
    }
    ++pos;
    int x = 0, top = 0, colour = 0;
    auto paint = [&](int bits, int count) {
        for (int i = 0; i < count; ++i, ++x)
            for (int r = 0; r < 6; ++r) {
                if (!(bits & (1 << r))) continue;
                const int y = top + r;
                if (x >= pic.width || y >= pic.height) {
                    pic.error = "painted outside the raster";
                    continue;
                }
                int& cell = pic.index[static_cast<std::size_t>(y * pic.width + x)];
                if (cell != -1 && cell != colour) pic.error = "pixel painted twice";
                cell = colour;
            }
    };
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '\033') {
            if (s.compare(pos, 2, "\033\\") != 0) pic.error = "stray escape";
            if (pos + 2 != s.size()) pic.error = "bytes after the end";
            return pic;
        }
        ++pos;
        if (c == '"') {
            readNumber(s, pos), ++pos;
            readNumber(s, pos), ++pos;
            pic.width = readNumber(s, pos), ++pos;
            pic.height = readNumber(s, pos);
            pic.index.assign(static_cast<std::size_t>(pic.width * pic.height), -1);
        } else if (c == '#') {
            colour = readNumber(s, pos);
            if (pos < s.size() && s[pos] == ';') {
                ++pos;
                if (readNumber(s, pos) != 2) pic.error = "not an RGB register";
                int rgb = 0;
                for (int k = 0; k < 3; ++k) {
                    ++pos;
                    const int percent = readNumber(s, pos);
                    rgb = rgb << 8 | (percent * 255 + 50) / 100;
                }
                pic.registers[static_cast<std::size_t>(colour)] = rgb;
            }
        } else if (c == '!') {
            const int count = readNumber(s, pos);
            paint(s[pos] - '?', count);
            ++pos;
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0;
            top += 6;
        } else if (c >= '?' && c <= '~') {
            paint(c - '?', 1);
        } else {
            pic.error = std::string("unexpected byte ") + c;
        }
    }
    pic.error = "no string terminator";
    return pic;
}

void expectExact(const IndexedImage& image) {
    const SixelPicture pic = decodeSixel(encodeSixel(image));
    ASSERT_EQ(pic.error, "");
    ASSERT_EQ(pic.width, image.width);
    ASSERT_EQ(pic.height, image.height);
    for (int c = 0; c < 16; ++c) {
        const int want = static_cast<int>(kVgaPalette[static_cast<std::size_t>(c)]);
        const int got = pic.registers[static_cast<std::size_t>(c)];
        ASSERT_NE(got, -1) << "register " << c;
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs((want >> shift & 255) - (got >> shift & 255)), 2) << "register " << c;
    }
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int want = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            const int got = pic.index[static_cast<std::size_t>(y * image.width + x)];
            if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << want;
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
    expectExact(makeImage(kGraphicsWidth, kGraphicsHeight, [&](int x, int) {
        return x % 64 < 40 ? 1 : static_cast<int>(random() % 16);
    }));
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
    const IndexedImage square = makeImage(4, 4, [](int x, int y) { return y * 4 + x; });
    const IndexedImage half = scaleImage(square, 2, 2);
    EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{0, 2, 8, 10}));
}

}  // namespace
}  // namespace tembrix
