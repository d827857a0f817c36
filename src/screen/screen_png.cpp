// PNG encoding of screen images, apart from the rendering so that a build
// without libpng (the browser page, which encodes PNG itself) can leave it out.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "screen/screen_image.h"

namespace tembrix {

namespace {

void checkImage(const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        throw std::runtime_error("PNG encoding: the image size does not match its pixels");
    if (std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint8_t p) { return p > 15; }))
        throw std::runtime_error("PNG encoding: a pixel is not one of the 16 colours");
}

// The bytes of a PNG through libpng's simplified writer, encoded once into
// a buffer of the largest size the image can take.
std::vector<std::uint8_t> encodeWith(png_image& png, const std::uint8_t* pixels, const void* colormap) {
    png.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = bytes.size();
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, colormap))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    bytes.resize(size);
    return bytes;
}

// Writes the bytes beside the target and renames them over it, so a reader
// never sees half an image and a failed write leaves no file behind.
void writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temp = path + ".part";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temp.c_str(), "wb"), std::fclose);
    if (!file) throw std::runtime_error("cannot write the screen image " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (!written || std::fclose(file.release()) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the screen image " + path);
    }
}

}  // namespace

// A colour-mapped image of at most 16 entries comes out as a 4-bit palette PNG.
std::vector<std::uint8_t> encodePng(const IndexedImage& image) {
    checkImage(image);
    std::uint8_t palette[16 * 3];
    for (int i = 0; i < 16; ++i) {
        palette[i * 3] = static_cast<std::uint8_t>(kVgaPalette[i] >> 16);
        palette[i * 3 + 1] = static_cast<std::uint8_t>(kVgaPalette[i] >> 8);
        palette[i * 3 + 2] = static_cast<std::uint8_t>(kVgaPalette[i]);
    }
    png_image png{};
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = 16;
    return encodeWith(png, image.pixels.data(), palette);
}

void writePng(const std::string& path, const IndexedImage& image) { writeWhole(path, encodePng(image)); }

void writeRgbPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::runtime_error("PNG encoding: the image size does not match its pixels");
    png_image png{};
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    writeWhole(path, encodeWith(png, rgb.data(), nullptr));
}

}  // namespace tembrix
