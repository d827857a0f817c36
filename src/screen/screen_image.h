#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/font.h"
#include "screen/pc_screen.h"

namespace tembrix {

// The screen as colour indices: 640 x 400 for the text screen (80 x 25 cells
// of the 8 x 16 font), 640 x 480 for the graphics screen (the framebuffer).
// blinkVisible: whether blinking characters are drawn (the "on" phase).
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
IndexedImage renderScreen(const PcScreen& screen, const Font& font, bool blinkVisible = true);

// PNG bytes of an indexed image in the VGA palette (screen_png.cpp, over libpng).
std::vector<std::uint8_t> encodePng(const IndexedImage& image);
// Writes encodePng to a file: beside the target first, then renamed over it,
// so a reader never sees half an image. Throws std::runtime_error on failure.
void writePng(const std::string& path, const IndexedImage& image);
// The same for 8-bit RGB pixels (3 bytes each, rows without padding).
void writeRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

// The screen as UTF-8 text, one line per row (25 or 30), 80 characters each.
std::string screenText(const PcScreen& screen);
// One line per row, 80 cells of three characters: background and foreground
// as hex digits, then '*' for a blinking cell or '.'.
std::string screenAttrs(const PcScreen& screen);

}  // namespace tembrix
