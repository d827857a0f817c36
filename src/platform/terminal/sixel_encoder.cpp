#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace tembrix {

namespace {

constexpr int kBand = 6;

void appendRun(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

void appendRegister(std::string& out, int index, std::uint32_t rgb) {
    auto percent = [](std::uint32_t v) { return std::to_string((v * 100 + 127) / 255); };
    out += '#' + std::to_string(index) + ";2;" + percent(rgb >> 16) + ';' + percent((rgb >> 8) & 0xFF) + ';' +
           percent(rgb & 0xFF);
}

}  // namespace

std::string encodeSixel(const PalettedImage& image, const std::vector<bool>* paint) {
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.indices.size() != pixels || image.palette.empty() || image.palette.size() > 256 ||
        (paint && paint->size() != pixels))
        throw std::invalid_argument("sixel: picture and palette do not match");
    const auto painted = [&](std::size_t i) { return !paint || (*paint)[i]; };
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(image.width) + ';' + std::to_string(image.height);
    std::vector<bool> used(image.palette.size());
    for (std::size_t i = 0; i < pixels; ++i)
        if (painted(i)) used[image.indices[i]] = true;
    for (std::size_t c = 0; c < used.size(); ++c)
        if (used[c]) appendRegister(out, static_cast<int>(c), image.palette[c]);

    const std::size_t width = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> bits(image.palette.size() * width);
    std::vector<int> first(image.palette.size(), -1), last(image.palette.size(), -1);
    std::vector<int> present;
    for (int top = 0; top < image.height; top += kBand) {
        present.clear();
        for (int r = 0; r < kBand && top + r < image.height; ++r) {
            const std::size_t row = static_cast<std::size_t>(top + r) * width;
            for (std::size_t x = 0; x < width; ++x) {
                if (!painted(row + x)) continue;
                const int c = image.indices[row + x];
                if (first[static_cast<std::size_t>(c)] < 0) {
                    present.push_back(c);
                    first[static_cast<std::size_t>(c)] = static_cast<int>(x);
                }
                first[static_cast<std::size_t>(c)] = std::min(first[static_cast<std::size_t>(c)], static_cast<int>(x));
                last[static_cast<std::size_t>(c)] = std::max(last[static_cast<std::size_t>(c)], static_cast<int>(x));
                bits[static_cast<std::size_t>(c) * width + x] |= static_cast<std::uint8_t>(1 << r);
            }
        }
        // Colours in the order of their first column, so that one that starts
        // after the last has ended goes on without a return to the band's start.
        std::sort(present.begin(), present.end(), [&](int a, int b) {
            return first[static_cast<std::size_t>(a)] < first[static_cast<std::size_t>(b)];
        });
        int x = 0;
        for (const int c : present) {
            const std::size_t cc = static_cast<std::size_t>(c);
            if (first[cc] < x) {
                out += '$';
                x = 0;
            }
            out += '#' + std::to_string(c);
            appendRun(out, '?', first[cc] - x);
            const std::uint8_t* row = bits.data() + cc * width;
            for (int at = first[cc]; at <= last[cc];) {
                int end = at + 1;
                while (end <= last[cc] && row[end] == row[at]) ++end;
                appendRun(out, static_cast<char>('?' + row[at]), end - at);
                at = end;
            }
            x = last[cc] + 1;
            std::fill(bits.begin() + static_cast<std::ptrdiff_t>(cc * width),
                      bits.begin() + static_cast<std::ptrdiff_t>((cc + 1) * width), 0);
            first[cc] = last[cc] = -1;
        }
        if (top + kBand < image.height) out += '-';
    }
    out += "\033\\";
    return out;
}

std::string encodeSixel(const IndexedImage& image) {
    PalettedImage paletted{image.width, image.height, image.pixels, {kVgaPalette.begin(), kVgaPalette.end()}};
    for (std::uint8_t& p : paletted.indices) p &= 0x0F;
    return encodeSixel(paletted);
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
