#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tembrix {

// Writes 8-bit RGB pixels (3 bytes each, rows without padding) as a PNG file.
// The file is written beside the target and renamed over it, so a reader
// never sees half an image. Throws std::runtime_error on failure.
void writeRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace tembrix
