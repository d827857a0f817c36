#include "platform/terminal/sixel_encoder.h"

#include <array>
#include <cstdint>

namespace tembrix {

namespace {

constexpr int kBand = 6;
constexpr int kColours = 16;

void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

void appendRegisters(std::string& out) {
    for (int c = 0; c < kColours; ++c) {
        const std::uint32_t rgb = kVgaPalette[static_cast<std::size_t>(c)];
        auto percent = [](std::uint32_t v) { return std::to_string((v * 100 + 127) / 255); };
        out += '#' + std::to_string(c) + ";2;" + percent(rgb >> 16) + ';' + percent((rgb >> 8) & 0xFF) + ';' +
               percent(rgb & 0xFF);
    }
}

// One colour's row of sixels in a band; trailing empty columns are left out.
void appendColourRow(std::string& out, const std::uint8_t* bits, int width) {
    int last = width - 1;
    while (last >= 0 && bits[last] == 0) --last;
    for (int x = 0; x <= last;) {
        int end = x + 1;
        while (end <= last && bits[end] == bits[x]) ++end;
        appendRun(out, static_cast<char>('?' + bits[x]), end - x);
        x = end;
    }
}

}  // namespace

std::string encodeSixel(const IndexedImage& image) {
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(image.width) + ';' + std::to_string(image.height);
    appendRegisters(out);
    std::vector<std::array<std::uint8_t, kColours>> columns(static_cast<std::size_t>(image.width));
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(image.width));
    for (int top = 0; top < image.height; top += kBand) {
        for (auto& column : columns) column.fill(0);
        std::uint32_t present = 0;
        for (int r = 0; r < kBand && top + r < image.height; ++r) {
            const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(top + r) * image.width;
            for (int x = 0; x < image.width; ++x) {
                const int c = row[x] & 0x0F;
                columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(c)] |= static_cast<std::uint8_t>(1 << r);
                present |= 1u << c;
            }
        }
        bool first = true;
        for (int c = 0; c < kColours; ++c) {
            if (!(present & (1u << c))) continue;
            if (!first) out += '$';  // back to the band's first column for the next colour
            first = false;
            out += '#' + std::to_string(c);
            for (int x = 0; x < image.width; ++x)
                bits[static_cast<std::size_t>(x)] = columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(c)];
            appendColourRow(out, bits.data(), image.width);
        }
        if (top + kBand < image.height) out += '-';
    }
    out += "\033\\";
    return out;
}

IndexedImage scaleImage(const IndexedImage& image, int width, int height) {
    if (width == image.width && height == image.height) return image;
    IndexedImage scaled{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * image.height / height);
        const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(sy) * image.width;
        std::uint8_t* dst = scaled.pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) dst[x] = src[static_cast<long long>(x) * image.width / width];
    }
    return scaled;
}

}  // namespace tembrix
