// Test helper: an independent reader of the sixel subset tembrix writes.
#pragma once
#include <string>
#include <vector>

namespace tembrix::test {

// An independent reader of the sixel subset a 16-colour picture needs.
struct SixelPicture {
    int width = 0;
    int height = 0;
    std::vector<int> registers = std::vector<int>(256, -1);  // 0xRRGGBB
    std::vector<int> index;                                  // -1: never painted
    std::string error;
};

inline int readNumber(const std::string& s, std::size_t& pos) {
    int v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
    return v;
}

inline SixelPicture decodeSixel(const std::string& s) {
    SixelPicture pic;
    if (s.rfind("\033P", 0) != 0) {
        pic.error = "no DCS";
        return pic;
    }
    std::size_t pos = s.find('q');
    if (pos == std::string::npos) {
        pic.error = "no q";
        return pic;
    }
    ++pos;
    int x = 0, top = 0, colour = 0;
    auto paint = [&](int bits, int count) {
        for (int i = 0; i < count; ++i, ++x)
            for (int r = 0; r < 6; ++r) {
                if (!(bits & (1 << r))) continue;
                const int y = top + r;
                if (x >= pic.width || y >= pic.height) {
                    pic.error = "painted outside the raster";
                    continue;
                }
                int& cell = pic.index[static_cast<std::size_t>(y * pic.width + x)];
                if (cell != -1 && cell != colour) pic.error = "pixel painted twice";
                cell = colour;
            }
    };
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '\033') {
            if (s.compare(pos, 2, "\033\\") != 0) pic.error = "stray escape";
            if (pos + 2 != s.size()) pic.error = "bytes after the end";
            return pic;
        }
        ++pos;
        if (c == '"') {
            readNumber(s, pos), ++pos;
            readNumber(s, pos), ++pos;
            pic.width = readNumber(s, pos), ++pos;
            pic.height = readNumber(s, pos);
            pic.index.assign(static_cast<std::size_t>(pic.width * pic.height), -1);
        } else if (c == '#') {
            colour = readNumber(s, pos);
            if (pos < s.size() && s[pos] == ';') {
                ++pos;
                if (readNumber(s, pos) != 2) pic.error = "not an RGB register";
                int rgb = 0;
                for (int k = 0; k < 3; ++k) {
                    ++pos;
                    const int percent = readNumber(s, pos);
                    rgb = rgb << 8 | (percent * 255 + 50) / 100;
                }
                pic.registers[static_cast<std::size_t>(colour)] = rgb;
            }
        } else if (c == '!') {
            const int count = readNumber(s, pos);
            paint(s[pos] - '?', count);
            ++pos;
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0;
            top += 6;
        } else if (c >= '?' && c <= '~') {
            paint(c - '?', 1);
        } else {
            pic.error = std::string("unexpected byte ") + c;
        }
    }
    pic.error = "no string terminator";
    return pic;
}

}  // namespace tembrix::test
