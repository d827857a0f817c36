#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/inline_image.h"
#include "screen/pc_screen.h"
#include "screen/screen_image.h"

namespace tembrix {
namespace {

std::vector<std::uint8_t> base64Decode(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const auto v = digits.find(c);
        if (v == std::string::npos) {
            ADD_FAILURE() << "not a base64 digit: " << int(c);
            return {};
        }
        acc = acc << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

// RGB pixels of a PNG, read with libpng.
std::vector<std::uint8_t> decodePng(const std::vector<std::uint8_t>& png, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

IndexedImage testFrame() {
    IndexedImage frame{kGraphicsWidth, kGraphicsHeight, std::vector<std::uint8_t>(kGraphicsWidth * kGraphicsHeight)};
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x)
            frame.pixels[static_cast<std::size_t>(y * kGraphicsWidth + x)] =
                static_cast<std::uint8_t>((x / 40 + (y / 30) * 3 + (x == y ? 5 : 0)) % 16);
    return frame;
}

void expectFrame(const std::vector<std::uint8_t>& png, const IndexedImage& frame) {
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = decodePng(png, width, height);
    ASSERT_EQ(width, frame.width);
    ASSERT_EQ(height, frame.height);
    int wrong = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t want = kVgaPalette[frame.pixels[i]];
        const std::uint32_t got = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
        if (want != got) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(InlineImage, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(base64Encode(std::vector<std::uint8_t>(plain.begin(), plain.end())), encoded) << plain;
}

TEST(InlineImage, KittyChunksDecodeBackToTheFramebuffer) {
    const IndexedImage frame = testFrame();
    const std::vector<std::uint8_t> png = encodePng(frame);
    const std::string out = kittyImage(png, 80, 30);

    std::string payload;
    std::vector<std::map<std::string, std::string>> controls;
    std::size_t pos = 0;
    while (pos < out.size()) {
        ASSERT_EQ(out.compare(pos, 3, "\033_G"), 0) << "at " << pos;
        const auto semi = out.find(';', pos);
        const auto end = out.find("\033\\", pos);
        ASSERT_NE(semi, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        std::map<std::string, std::string> keys;
        const std::string control = out.substr(pos + 3, semi - pos - 3);
        for (std::size_t k = 0; k < control.size();) {
            auto comma = control.find(',', k);
            if (comma == std::string::npos) comma = control.size();
            const std::string pair = control.substr(k, comma - k);
            keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
            k = comma + 1;
        }
        controls.push_back(keys);
        const std::string chunk = out.substr(semi + 1, end - semi - 1);
        EXPECT_LE(chunk.size(), 4096u);
        EXPECT_EQ(chunk.size() % 4, 0u);
        payload += chunk;
        pos = end + 2;
    }
    ASSERT_GE(controls.size(), 1u);
    EXPECT_EQ(controls[0]["a"], "T");
    EXPECT_EQ(controls[0]["f"], "100");
    EXPECT_EQ(controls[0]["c"], "80");
    EXPECT_EQ(controls[0]["r"], "30");
    EXPECT_EQ(controls[0]["q"], "2");  // no replies that would arrive as keys
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]["m"], i + 1 < controls.size() ? "1" : "0") << "chunk " << i;
    expectFrame(base64Decode(payload), frame);
    // PNG instead of raw RGBA (1.6 MB as base64).
    EXPECT_LT(out.size(), 200000u);
}

TEST(InlineImage, ItermImageDecodesBackToTheFramebuffer) {
    const IndexedImage frame = testFrame();
    const std::vector<std::uint8_t> png = encodePng(frame);
    const std::string out = itermImage(png, 80, 30);
    const std::string head = "\033]1337;File=";
    ASSERT_EQ(out.compare(0, head.size(), head), 0);
    ASSERT_EQ(out.back(), '\a');
    const auto colon = out.find(':');
    const std::string args = out.substr(head.size(), colon - head.size());
    EXPECT_NE(args.find("inline=1"), std::string::npos);
    EXPECT_NE(args.find("width=80"), std::string::npos);
    EXPECT_NE(args.find("height=30"), std::string::npos);
    EXPECT_NE(args.find("size=" + std::to_string(png.size())), std::string::npos);
    expectFrame(base64Decode(out.substr(colon + 1, out.size() - colon - 2)), frame);
}

}  // namespace
}  // namespace tembrix
