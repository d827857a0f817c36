#pragma once
#include <string>

#include "screen/screen_image.h"

namespace tembrix {

// The image as one sixel sequence with the 16 VGA colours in registers 0-15,
// so every pixel keeps its exact colour (no re-quantising). Each 6-row band
// is painted one colour at a time, with runs of equal columns as "!n".
std::string encodeSixel(const IndexedImage& image);

// The image scaled to width x height by nearest neighbour, so colours stay exact.
IndexedImage scaleImage(const IndexedImage& image, int width, int height);

}  // namespace tembrix
