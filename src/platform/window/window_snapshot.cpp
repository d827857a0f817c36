/*
 * Checks the size of an RGB image and writes it through libpng to a temporary name, then renames
 * it.
 */
#include "platform/window/window_snapshot.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace tembrix {

void writeRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    // The cast makes the product a size_t rather than an int; 640 by 480 needs 921600 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        throw std::runtime_error("window snapshot: the image size does not match its pixels");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    const std::string temp = path + ".part";
    // A row stride of 0 tells libpng that the rows are packed.
    if (!png_image_write_to_file(&png, temp.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the window snapshot " + path + ": " + png.message);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the window snapshot " + path);
    }
}

}  // namespace tembrix
