#include "screen/screen_image.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

// A PNG read back with libpng's own reader, indices unpacked to a byte each.
struct DecodedPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::uint8_t> pixels;
};

struct ReadCursor {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* cur = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cur->pos + n > cur->bytes->size()) png_error(png, "read past the end");
    std::memcpy(out, cur->bytes->data() + cur->pos, n);
    cur->pos += n;
}

void decodeInto(const std::vector<std::uint8_t>& bytes, DecodedPng& d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &cursor, readFromMemory);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.colourType = png_get_color_type(png, info);
    d.bitDepth = png_get_bit_depth(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries))
        for (int i = 0; i < entries; ++i)
            d.palette.push_back((std::uint32_t{plte[i].red} << 16) | (std::uint32_t{plte[i].green} << 8) |
                                plte[i].blue);
    png_set_packing(png);
    png_read_update_info(png, info);
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    for (int y = 0; y < d.height; ++y)
        png_read_row(png, d.pixels.data() + static_cast<std::size_t>(y) * d.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = true;
}

DecodedPng decode(const std::vector<std::uint8_t>& bytes) {
    DecodedPng d;
    decodeInto(bytes, d);
    return d;
}

// A font whose glyphs are easy to tell apart: 'A' has its top row full, 'B' its left column.
Font testFont() {
    Font f;
    f.glyphs['A'][0] = 0xFF;
    for (auto& row : f.glyphs['B']) row = 0x80;
    for (auto& row : f.glyphs[0xDB]) row = 0xFF;
    return f;
}

std::uint8_t at(const IndexedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

TEST(ScreenImageTest, TextScreenIsDrawnCellByCellWithTheFont) {
    PcScreen screen;
    screen.textCell(1, 1) = {'A', 14, 1, false};
    screen.textCell(25, 80) = {'B', 12, 11, false};  // bright background stays bright
    const Font font = testFont();
    const IndexedImage image = renderScreen(screen, font);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    ASSERT_EQ(image.pixels.size(), 640u * 400u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(image, x, y), y == 0 ? 14 : 1) << x << "," << y;
    for (int y = 384; y < 400; ++y)
        for (int x = 632; x < 640; ++x) EXPECT_EQ(at(image, x, y), x == 632 ? 12 : 11) << x << "," << y;
    EXPECT_EQ(at(image, 8, 0), 0) << "the next cell is a blank on black";
    EXPECT_EQ(at(image, 631, 399), 0);
}

TEST(ScreenImageTest, BlinkingCellsShowOnlyTheirBackgroundInTheOffPhase) {
    PcScreen screen;
    screen.textCell(3, 5) = {0xDB, 10, 4, true};
    screen.textCell(3, 6) = {0xDB, 10, 4, false};
    const Font font = testFont();
    const IndexedImage on = renderScreen(screen, font, true);
    const IndexedImage off = renderScreen(screen, font, false);
    for (int y = 32; y < 48; ++y)
        for (int x = 32; x < 40; ++x) {
            EXPECT_EQ(at(on, x, y), 10);
            EXPECT_EQ(at(off, x, y), 4);
            EXPECT_EQ(at(off, x + 8, y), 10) << "a steady cell is drawn in both phases";
        }
}

TEST(ScreenImageTest, GraphicsScreenIsTheFramebufferAsItIs) {
    PcScreen screen;
    screen.mode = 12;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i)
        screen.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    screen.shadowCell(1, 1) = {'A', 15, 4, false};  // the shadow grid is not drawn again
    const IndexedImage image = renderScreen(screen, testFont());
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.pixels, screen.pixels);
}

TEST(ScreenImageTest, PngDecodesToTheSameIndicesInTheVgaPalette) {
    // Odd width: the last byte of a 4-bit row holds a lone pixel.
    IndexedImage image{5, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}};
    const DecodedPng png = decode(encodePng(image));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 5);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 4) << "sixteen colours pack two pixels a byte";
    const std::vector<std::uint32_t> vga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    EXPECT_EQ(png.palette, vga);
    EXPECT_EQ(png.pixels, image.pixels);
}

TEST(ScreenImageTest, WholeScreenPngRoundTrips) {
    PcScreen screen;
    screen.mode = 12;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) screen.pixels[y * 640 + x] = static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
    const IndexedImage image = renderScreen(screen, testFont());
    const std::vector<std::uint8_t> bytes = encodePng(image);
    const DecodedPng png = decode(bytes);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.pixels, screen.pixels);
    EXPECT_LT(bytes.size(), 20000u) << "a 4-bit palette image compresses well";
}

TEST(ScreenImageTest, ImagesThatAreNotSixteenColourFramesAreRefused) {
    EXPECT_THROW(encodePng(IndexedImage{2, 2, {0, 1, 16, 3}}), std::runtime_error);
    EXPECT_THROW(encodePng(IndexedImage{2, 2, {0, 1, 2}}), std::runtime_error);
    EXPECT_THROW(encodePng(IndexedImage{0, 0, {}}), std::runtime_error);
}

TEST(ScreenImageTest, WritePngWritesTheEncodedBytes) {
    test::TempDir dir;
    const IndexedImage image{3, 2, {1, 2, 3, 4, 5, 6}};
    const auto path = dir.path() / "shot.png";
    writePng(path.string(), image);
    const std::string written = test::readFile(path);
    const std::vector<std::uint8_t> expected = encodePng(image);
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
    EXPECT_THROW(writePng((dir.path() / "no-such-dir" / "shot.png").string(), image), std::runtime_error);
}

TEST(ScreenImageTest, AFailedWriteKeepsTheOldImageWhole) {
    test::TempDir dir;
    const auto path = dir.path() / "shot.png";
    writeRgbPng(path.string(), 2, 1, {255, 0, 0, 0, 0, 255});
    const std::string before = test::readFile(path);
    ASSERT_EQ(before.substr(1, 3), "PNG");
    // A directory where the temporary file would go makes the write fail.
    std::filesystem::create_directory(dir.path() / "shot.png.part");
    EXPECT_THROW(writePng(path.string(), IndexedImage{1, 1, {4}}), std::runtime_error);
    EXPECT_THROW(writeRgbPng(path.string(), 2, 1, {0, 0, 0}), std::runtime_error) << "pixels short of the size";
    EXPECT_EQ(test::readFile(path), before);
}

TEST(ScreenImageTest, TextDumpIsUtf8RowByRow) {
    PcScreen screen;
    const std::string row1 =
        "25\xF8"
        "C \xC4\xB3\x01";
    for (std::size_t i = 0; i < row1.size(); ++i)
        screen.textCell(1, static_cast<int>(i) + 1).ch = static_cast<std::uint8_t>(row1[i]);
    screen.textCell(2, 80).ch = 0;
    screen.textCell(25, 1).ch = 'Z';
    const std::string expectedRow1 =
        "25\xC2\xB0"
        "C \xE2\x94\x80\xE2\x94\x82\xE2\x98\xBA" +
        std::string(72, ' ');
    std::string expected = expectedRow1 + "\n" + std::string(80, ' ') + "\n";
    for (int r = 3; r <= 24; ++r) expected += std::string(80, ' ') + "\n";
    expected += "Z" + std::string(79, ' ') + "\n";
    EXPECT_EQ(screenText(screen), expected);
}

TEST(ScreenImageTest, GraphicsTextDumpReadsThirtyRowsOfTheShadowGrid) {
    PcScreen screen;
    screen.mode = 12;
    screen.textCell(1, 1).ch = 'T';  // the text screen is not the one in force
    screen.shadowCell(1, 1).ch = 'G';
    screen.shadowCell(30, 80).ch = '\xDB';
    const std::string text = screenText(screen);
    std::string expected = "G" + std::string(79, ' ') + "\n";
    for (int r = 2; r <= 29; ++r) expected += std::string(80, ' ') + "\n";
    expected += std::string(79, ' ') + "\xE2\x96\x88\n";
    EXPECT_EQ(text, expected);
}

TEST(ScreenImageTest, AttributeDumpGivesBackgroundForegroundAndBlink) {
    PcScreen screen;
    screen.textCell(1, 1) = {'a', 0, 11, true};
    screen.textCell(1, 2) = {'b', 15, 12, false};
    screen.textCell(25, 80) = {'c', 14, 1, false};
    const std::string attrs = screenAttrs(screen);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = attrs.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(attrs.substr(start, end - start));
    ASSERT_EQ(lines.size(), 25u);
    std::string plain;
    for (int c = 0; c < 80; ++c) plain += "07.";
    EXPECT_EQ(lines[0], "b0*cf." + plain.substr(6));
    for (int r = 1; r < 24; ++r) EXPECT_EQ(lines[r], plain) << "row " << r + 1;
    EXPECT_EQ(lines[24], plain.substr(0, 237) + "1e.");
    EXPECT_EQ(attrs.back(), '\n');

    screen.mode = 12;
    const std::string graphicsAttrs = screenAttrs(screen);
    EXPECT_EQ(std::count(graphicsAttrs.begin(), graphicsAttrs.end(), '\n'), 30);
}

}  // namespace
}  // namespace tembrix
