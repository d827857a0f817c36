#include "platform/terminal/chart_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/terminal/inline_image.h"
#include "screen/pc_screen.h"
#include "screen/screen_image.h"

namespace tembrix {

namespace {

constexpr int kSourceWidth = kGraphicsWidth;
constexpr int kSourceHeight = kGraphicsHeight;

// The source pixels a run of target pixels covers, with the part of each
// covered: target pixel t spans [t * scale, (t + 1) * scale) in source pixels.
struct Span {
    int first = 0;
    std::vector<double> weights;
};
Span spanOf(int t, double scale) {
    const double a = t * scale, b = (t + 1) * scale;
    Span span;
    span.first = static_cast<int>(std::floor(a));
    for (int i = span.first; i < b; ++i) span.weights.push_back(std::min<double>(i + 1, b) - std::max<double>(i, a));
    return span;
}

std::uint8_t channel(std::uint32_t rgb, int shift) { return static_cast<std::uint8_t>((rgb >> shift) & 0xFF); }

}  // namespace

ImageSize fitImage(int areaWidth, int areaHeight) {
    ImageSize size;
    const int k = std::min(areaWidth / kSourceWidth, areaHeight / kSourceHeight);
    if (k >= 1) {
        size.factor = k;
        size.width = kSourceWidth * k;
        size.height = kSourceHeight * k;
        return size;
    }
    size.factor = 0;
    // The widest 4:3 picture that fits.
    size.width = std::max(1, std::min(areaWidth, areaHeight * kSourceWidth / kSourceHeight));
    size.height = std::max(1, size.width * kSourceHeight / kSourceWidth);
    return size;
}

RgbImage scaleFrame(const std::vector<std::uint8_t>& frame, const ImageSize& size, int x0, int y0, int x1, int y1) {
    if (frame.size() != static_cast<std::size_t>(kSourceWidth) * kSourceHeight)
        throw std::invalid_argument("scaleFrame: not a 640 x 480 frame");
    RgbImage out{x1 - x0, y1 - y0, std::vector<std::uint32_t>(static_cast<std::size_t>(x1 - x0) * (y1 - y0))};
    if (size.factor >= 1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                out.pixels[static_cast<std::size_t>(y - y0) * out.width + (x - x0)] =
                    kVgaPalette[frame[static_cast<std::size_t>(y / size.factor) * kSourceWidth + x / size.factor] & 15];
        return out;
    }
    const double sx = double(kSourceWidth) / size.width, sy = double(kSourceHeight) / size.height;
    std::vector<Span> columns;
    for (int x = x0; x < x1; ++x) columns.push_back(spanOf(x, sx));
    for (int y = y0; y < y1; ++y) {
        const Span rows = spanOf(y, sy);
        for (int x = x0; x < x1; ++x) {
            const Span& cols = columns[static_cast<std::size_t>(x - x0)];
            double sum[3] = {0, 0, 0}, area = 0;
            for (std::size_t j = 0; j < rows.weights.size(); ++j) {
                const int syy = std::min(kSourceHeight - 1, rows.first + static_cast<int>(j));
                const std::uint8_t* row = frame.data() + static_cast<std::size_t>(syy) * kSourceWidth;
                for (std::size_t i = 0; i < cols.weights.size(); ++i) {
                    const int sxx = std::min(kSourceWidth - 1, cols.first + static_cast<int>(i));
                    const double w = rows.weights[j] * cols.weights[i];
                    const std::uint32_t rgb = kVgaPalette[row[sxx] & 15];
                    sum[0] += w * channel(rgb, 16);
                    sum[1] += w * channel(rgb, 8);
                    sum[2] += w * channel(rgb, 0);
                    area += w;
                }
            }
            std::uint32_t rgb = 0;
            for (double s : sum) rgb = rgb << 8 | static_cast<std::uint32_t>(std::lround(s / area));
            out.pixels[static_cast<std::size_t>(y - y0) * out.width + (x - x0)] = rgb;
        }
    }
    return out;
}

PalettedImage quantize(const RgbImage& image) {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : image.pixels) ++counts[p];
    PalettedImage out{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size()), {}};
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    if (counts.size() <= 256) {
        for (const auto& [rgb, n] : counts) {
            index[rgb] = static_cast<std::uint8_t>(out.palette.size());
            out.palette.push_back(rgb);
        }
    } else {
        // Median cut: split the box of colours with the widest channel at the
        // median of its pixels until there are 256; each box's colour is the
        // mean of its pixels.
        struct Entry {
            std::uint32_t rgb;
            std::size_t count;
        };
        std::vector<std::vector<Entry>> boxes(1);
        for (const auto& [rgb, n] : counts) boxes[0].push_back({rgb, n});
        auto widest = [](const std::vector<Entry>& box, int& shift) {
            int best = -1;
            for (int s : {16, 8, 0}) {
                int lo = 255, hi = 0;
                for (const Entry& e : box)
                    lo = std::min<int>(lo, channel(e.rgb, s)), hi = std::max<int>(hi, channel(e.rgb, s));
                if (hi - lo > best) best = hi - lo, shift = s;
            }
            return best;
        };
        while (boxes.size() < 256) {
            std::size_t pick = 0;
            int pickRange = -1, pickShift = 16;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                if (boxes[b].size() < 2) continue;
                int shift = 16;
                const int range = widest(boxes[b], shift);
                if (range > pickRange) pickRange = range, pick = b, pickShift = shift;
            }
            if (pickRange <= 0) break;
            std::vector<Entry>& box = boxes[pick];
            std::sort(box.begin(), box.end(), [&](const Entry& a, const Entry& b) {
                return channel(a.rgb, pickShift) < channel(b.rgb, pickShift);
            });
            std::size_t total = 0, half = 0, cut = 1;
            for (const Entry& e : box) total += e.count;
            for (std::size_t i = 0; i + 1 < box.size(); ++i) {
                half += box[i].count;
                cut = i + 1;
                if (half * 2 >= total) break;
            }
            std::vector<Entry> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
            box.resize(cut);
            boxes.push_back(std::move(upper));
        }
        for (const auto& box : boxes) {
            double sum[3] = {0, 0, 0};
            std::size_t total = 0;
            for (const Entry& e : box) {
                sum[0] += double(e.count) * channel(e.rgb, 16);
                sum[1] += double(e.count) * channel(e.rgb, 8);
                sum[2] += double(e.count) * channel(e.rgb, 0);
                total += e.count;
            }
            std::uint32_t rgb = 0;
            for (double s : sum) rgb = rgb << 8 | static_cast<std::uint32_t>(std::lround(s / double(total)));
            for (const Entry& e : box) index[e.rgb] = static_cast<std::uint8_t>(out.palette.size());
            out.palette.push_back(rgb);
        }
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i) out.indices[i] = index[image.pixels[i]];
    return out;
}

std::vector<std::uint8_t> encodeRgbPng(const RgbImage& image) {
    std::vector<std::uint8_t> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[i * 3] = channel(image.pixels[i], 16);
        rgb[i * 3 + 1] = channel(image.pixels[i], 8);
        rgb[i * 3 + 2] = channel(image.pixels[i], 0);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    bytes.resize(size);
    return bytes;
}

namespace {

// The picture sent to the terminal: for sixel always the size it is shown
// at; kitty and iTerm2 scale a whole multiple themselves, so get the frame.
bool sendsFrame(GraphicsMode mode, const ImageSize& size) { return mode != GraphicsMode::Sixel && size.factor >= 1; }

std::string cursorTo(int row, int col) { return "\033[" + std::to_string(row) + ';' + std::to_string(col) + 'H'; }

}  // namespace

int ChartImage::rowsCovered() const { return (size_.height + geometry_.cellHeight - 1) / geometry_.cellHeight; }

std::string ChartImage::update(const std::vector<std::uint8_t>& frame, const TerminalGeometry& geometry) {
    std::string out;
    if (!shown_ || !(geometry == geometry_) || last_.size() != frame.size()) {
        geometry_ = geometry;
        // The last row stays free, so the cursor after the image never scrolls the screen.
        // A terminal drops an image beyond its limit: the picture fits both.
        int width = geometry.cols * geometry.cellWidth, height = (geometry.rows - 1) * geometry.cellHeight;
        if (geometry.maxWidth > 0) width = std::min(width, geometry.maxWidth);
        if (geometry.maxHeight > 0) height = std::min(height, geometry.maxHeight);
        size_ = fitImage(width, height);
        out = whole(frame);
    } else if (frame != last_) {
        out = changes(frame);
    }
    shown_ = true;
    last_ = frame;
    return out;
}

std::string ChartImage::whole(const std::vector<std::uint8_t>& frame) {
    std::string out = cursorTo(1, 1);
    const bool reduced = size_.factor == 0;
    if (mode_ == GraphicsMode::Sixel) {
        if (reduced) {
            out += encodeSixel(quantize(scaleFrame(frame, size_, 0, 0, size_.width, size_.height)));
        } else {
            out += encodeSixel(scaleImage(IndexedImage{kSourceWidth, kSourceHeight, frame}, size_.width, size_.height));
        }
        return out;
    }
    const std::vector<std::uint8_t> png = reduced
                                              ? encodeRgbPng(scaleFrame(frame, size_, 0, 0, size_.width, size_.height))
                                              : encodePng(IndexedImage{kSourceWidth, kSourceHeight, frame});
    // A reduction is shown at its own pixels; a whole multiple over the cells it fills.
    const int cols =
        reduced ? 0 : std::max(1, static_cast<int>(std::lround(double(size_.width) / geometry_.cellWidth)));
    const int rows =
        reduced ? 0 : std::max(1, static_cast<int>(std::lround(double(size_.height) / geometry_.cellHeight)));
    if (mode_ == GraphicsMode::Kitty) {
        out += kKittyDeleteAll;
        out += kittyImage(png, cols, rows);
    } else {
        out += itermImage(png, cols, rows);
    }
    return out;
}

std::string ChartImage::changes(const std::vector<std::uint8_t>& frame) {
    if (mode_ == GraphicsMode::Iterm) return whole(frame);
    // Blocks of the picture sent: terminal cells for sixel, which is placed
    // at a cell; for kitty's edits any block serves, the PC's cells do.
    const bool ofFrame = sendsFrame(mode_, size_);
    const int width = ofFrame ? kSourceWidth : size_.width, height = ofFrame ? kSourceHeight : size_.height;
    const int bw = ofFrame ? kCellWidth : geometry_.cellWidth, bh = ofFrame ? kCellHeight : geometry_.cellHeight;
    const int blocksX = (width + bw - 1) / bw, blocksY = (height + bh - 1) / bh;
    std::vector<bool> dirty(static_cast<std::size_t>(blocksX) * blocksY);
    // The picture's pixels that source pixel s touches, along one axis.
    auto touched = [&](int s, int source, int shown, int& lo, int& hi) {
        if (ofFrame) {
            lo = hi = s;
        } else if (size_.factor >= 1) {
            lo = s * size_.factor;
            hi = lo + size_.factor - 1;
        } else {
            lo = static_cast<int>(static_cast<long long>(s) * shown / source);
            hi = static_cast<int>((static_cast<long long>(s + 1) * shown + source - 1) / source) - 1;
        }
    };
    int dirtyCount = 0;
    for (int y = 0; y < kSourceHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kSourceWidth;
        if (std::equal(frame.begin() + static_cast<std::ptrdiff_t>(row),
                       frame.begin() + static_cast<std::ptrdiff_t>(row + kSourceWidth),
                       last_.begin() + static_cast<std::ptrdiff_t>(row)))
            continue;
        int ylo = 0, yhi = 0;
        touched(y, kSourceHeight, height, ylo, yhi);
        for (int x = 0; x < kSourceWidth; ++x) {
            if (frame[row + static_cast<std::size_t>(x)] == last_[row + static_cast<std::size_t>(x)]) continue;
            int xlo = 0, xhi = 0;
            touched(x, kSourceWidth, width, xlo, xhi);
            for (int by = ylo / bh; by <= std::min(yhi, height - 1) / bh; ++by)
                for (int bx = xlo / bw; bx <= std::min(xhi, width - 1) / bw; ++bx) {
                    const std::size_t i = static_cast<std::size_t>(by) * blocksX + static_cast<std::size_t>(bx);
                    if (!dirty[i]) dirty[i] = true, ++dirtyCount;
                }
        }
    }
    if (dirtyCount == 0) return {};
    if (dirtyCount * 2 > blocksX * blocksY) return whole(frame);
    // Runs of dirty blocks in each row, joined with the same run in the rows below.
    std::string out;
    std::vector<bool> done(dirty.size());
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            const std::size_t i = static_cast<std::size_t>(by) * blocksX + static_cast<std::size_t>(bx);
            if (!dirty[i] || done[i]) continue;
            int end = bx;
            while (end + 1 < blocksX && dirty[i + static_cast<std::size_t>(end + 1 - bx)] &&
                   !done[i + static_cast<std::size_t>(end + 1 - bx)])
                ++end;
            auto sameRun = [&](int y) {
                for (int x = bx; x <= end; ++x)
                    if (!dirty[static_cast<std::size_t>(y) * blocksX + static_cast<std::size_t>(x)]) return false;
                return (bx == 0 || !dirty[static_cast<std::size_t>(y) * blocksX + static_cast<std::size_t>(bx - 1)]) &&
                       (end + 1 == blocksX ||
                        !dirty[static_cast<std::size_t>(y) * blocksX + static_cast<std::size_t>(end + 1)]);
            };
            int bottom = by;
            while (bottom + 1 < blocksY && sameRun(bottom + 1)) ++bottom;
            for (int y = by; y <= bottom; ++y)
                for (int x = bx; x <= end; ++x)
                    done[static_cast<std::size_t>(y) * blocksX + static_cast<std::size_t>(x)] = true;
            out += patch(frame, bx * bw, by * bh, std::min(width, (end + 1) * bw), std::min(height, (bottom + 1) * bh));
        }
    if (mode_ == GraphicsMode::Kitty) out += "\033_Ga=a,c=1,i=1,q=2\033\\";  // show the edited frame
    return out;
}

std::string ChartImage::patch(const std::vector<std::uint8_t>& frame, int x0, int y0, int x1, int y1) {
    const ImageSize frameSize{kSourceWidth, kSourceHeight, 1};
    const ImageSize& shown = sendsFrame(mode_, size_) ? frameSize : size_;
    const RgbImage now = scaleFrame(frame, shown, x0, y0, x1, y1);
    if (mode_ == GraphicsMode::Kitty) return kittyEdit(encodeRgbPng(now), x0, y0);
    const RgbImage before = scaleFrame(last_, shown, x0, y0, x1, y1);
    std::vector<bool> paint(now.pixels.size());
    for (std::size_t i = 0; i < paint.size(); ++i) paint[i] = now.pixels[i] != before.pixels[i];
    return cursorTo(y0 / geometry_.cellHeight + 1, x0 / geometry_.cellWidth + 1) + encodeSixel(quantize(now), &paint);
}

}  // namespace tembrix
