#include "screen/screen_image.h"

#include <cstdint>

#include "textio/cp437.h"

namespace tembrix {

namespace {

void drawCell(IndexedImage& image, int row, int col, const Cell& cell, const Font& font, bool blinkVisible) {
    const auto& glyph = font.glyphs[cell.ch];
    const bool showGlyph = !cell.blink || blinkVisible;
    for (int r = 0; r < kCellHeight; ++r) {
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>((row - 1) * kCellHeight + r) * image.width +
                            (col - 1) * kCellWidth;
        for (int b = 0; b < kCellWidth; ++b)
            out[b] = showGlyph && ((glyph[r] >> (7 - b)) & 1) ? cell.fg & 15 : cell.bg & 15;
    }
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
        for (int col = 1; col <= kTextCols; ++col)
            drawCell(image, row, col, screen.textCell(row, col), font, blinkVisible);
    return image;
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
