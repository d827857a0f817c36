#include "screen/screen_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "screen/cp437.h"

namespace tembrix {

namespace {

void drawCell(IndexedImage& image, int row, int col, const Cell& cell, const Font& font, bool blinkVisible) {
    const auto& glyph = font.glyphs[cell.ch];
    const bool showGlyph = !cell.blink || blinkVisible;
    for (int r = 0; r < kCellHeight; ++r) {
        std::uint8_t* out = image.pixels.data() +
                            static_cast<std::size_t>((row - 1) * kCellHeight + r) * image.width + (col - 1) * kCellWidth;
        for (int b = 0; b < kCellWidth; ++b)
            out[b] = showGlyph && ((glyph[r] >> (7 - b)) & 1) ? cell.fg & 15 : cell.bg & 15;
    }
}

void checkImage(const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw std::runtime_error("PNG encoding: the image size does not match its pixels");
    if (std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint8_t p) { return p > 15; }))
        throw std::runtime_error("PNG encoding: a pixel is not one of the 16 colours");
}

}  // namespace

IndexedImage renderScreen(const PcScreen& screen, const Font& font, bool blinkVisible) {
    IndexedImage image;
    image.width = kGraphicsWidth;
    if (screen.mode == 12) {
        image.height = kGraphicsHeight;
        image.pixels = screen.pixels;
        return image;
    }
    image.height = kTextRows * kCellHeight;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    for (int row = 1; row <= kTextRows; ++row)
        for (int col = 1; col <= kTextCols; ++col) drawCell(image, row, col, screen.textCell(row, col), font, blinkVisible);
    return image;
}

// libpng's simplified writer: a colour-mapped image of at most 16 entries
// comes out as a 4-bit palette PNG.
std::vector<std::uint8_t> encodePng(const IndexedImage& image) {
    checkImage(image);
    std::uint8_t palette[16 * 3];
    for (int i = 0; i < 16; ++i) {
        palette[i * 3] = static_cast<std::uint8_t>(kVgaPalette[i] >> 16);
        palette[i * 3 + 1] = static_cast<std::uint8_t>(kVgaPalette[i] >> 8);
        palette[i * 3 + 2] = static_cast<std::uint8_t>(kVgaPalette[i]);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = 16;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, palette))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, palette))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    bytes.resize(size);
    return bytes;
}

void writePng(const std::string& path, const IndexedImage& image) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw std::runtime_error("cannot write the screen image " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (!written || std::fclose(file.release()) != 0) {
        std::remove(path.c_str());  // no half image left behind
        throw std::runtime_error("cannot write the screen image " + path);
    }
}

std::string screenText(const PcScreen& screen) {
    std::string out;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= kTextCols; ++col) appendUtf8(out, cp437ToUnicode()[screen.cellAt(row, col).ch]);
        out += '\n';
    }
    return out;
}

std::string screenAttrs(const PcScreen& screen) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<std::size_t>(screen.rows()) * (kTextCols * 3 + 1));
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= kTextCols; ++col) {
            const Cell& c = screen.cellAt(row, col);
            out += kHex[c.bg & 15];
            out += kHex[c.fg & 15];
            out += c.blink ? '*' : '.';
        }
        out += '\n';
    }
    return out;
}

}  // namespace tembrix
