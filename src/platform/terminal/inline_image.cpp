#include "platform/terminal/inline_image.h"

namespace tembrix {

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

// The kitty command `first` with the base64 of the PNG, in chunks of 4096
// characters (a multiple of 4, so each chunk decodes alone).
std::string kittyChunks(const std::string& first, const std::vector<std::uint8_t>& png) {
    constexpr std::size_t kChunk = 4096;
    const std::string data = base64Encode(png);
    std::string out;
    out.reserve(data.size() + data.size() / kChunk * 16 + 64);
    for (std::size_t pos = 0; pos < data.size() || pos == 0; pos += kChunk) {
        const bool more = pos + kChunk < data.size();
        out += "\033_G";
        if (pos == 0) out += first + ',';
        out += more ? "m=1;" : "m=0;";
        out.append(data, pos, kChunk);
        out += "\033\\";
        if (data.empty()) break;
    }
    return out;
}

}  // namespace

std::string kittyImage(const std::vector<std::uint8_t>& png, int cols, int rows) {
    std::string command = "a=T,f=100,i=1,q=2,C=1";
    if (cols > 0) command += ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows);
    return kittyChunks(command, png);
}

std::string kittyEdit(const std::vector<std::uint8_t>& png, int x, int y) {
    return kittyChunks("a=f,r=1,i=1,q=2,X=1,f=100,x=" + std::to_string(x) + ",y=" + std::to_string(y), png);
}

std::string itermImage(const std::vector<std::uint8_t>& png, int cols, int rows) {
    std::string out = "\033]1337;File=inline=1;size=" + std::to_string(png.size());
    if (cols > 0)
        out += ";width=" + std::to_string(cols) + ";height=" + std::to_string(rows) + ";preserveAspectRatio=0";
    return out + ':' + base64Encode(png) + "\a";
}

}  // namespace tembrix
