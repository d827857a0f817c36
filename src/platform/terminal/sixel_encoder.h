#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/screen_image.h"

namespace tembrix {

// A picture in at most 256 colours: an index per pixel and the colours.
struct PalettedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
};

// The picture as one sixel sequence, its colours in registers 0 up, so every
// pixel keeps its colour (no re-quantising). Each 6-row band is painted one
// colour at a time, with runs of equal columns as "!n". Pixels whose `paint`
// flag is false are left as the terminal shows them, so a patch over a
// picture shown sends only what changed.
std::string encodeSixel(const PalettedImage& image, const std::vector<bool>* paint = nullptr);
// An image in the 16 VGA colours.
std::string encodeSixel(const IndexedImage& image);

// The image scaled to width x height by nearest neighbour, so colours stay exact.
IndexedImage scaleImage(const IndexedImage& image, int width, int height);

}  // namespace tembrix
