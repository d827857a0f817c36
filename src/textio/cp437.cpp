#include "textio/cp437.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tembrix {

namespace {

// The PC's pictures for the control bytes 0x01-0x1F.
constexpr char32_t kControlPictures[31] = {
    U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022',             // 01
    U'\x25D8', U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C',  // 08
    U'\x25BA', U'\x25C4', U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8',  // 10
    U'\x2191', U'\x2193', U'\x2192', U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC',  // 18
};

// Bytes 0x80-0xFF.
constexpr char32_t kHighHalf[128] = {
    U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5', U'\x00E7',  // 80
    U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',  // 88
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9',  // 90
    U'\x00FF', U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192',  // 98
    U'\x00E1', U'\x00ED', U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA',  // A0
    U'\x00BF', U'\x2310', U'\x00AC', U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB',  // A8
    U'\x2591', U'\x2592', U'\x2593', U'\x2502', U'\x2524', U'\x2561', U'\x2562', U'\x2556',  // B0
    U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D', U'\x255C', U'\x255B', U'\x2510',  // B8
    U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C', U'\x255E', U'\x255F',  // C0
    U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C', U'\x2567',  // C8
    U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B',  // D0
    U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580',  // D8
    U'\x03B1', U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4',  // E0
    U'\x03A6', U'\x0398', U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229',  // E8
    U'\x2261', U'\x00B1', U'\x2265', U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248',  // F0
    U'\x00B0', U'\x2219', U'\x00B7', U'\x221A', U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',  // F8
};

constexpr std::array<char32_t, 256> makeTable() {
    std::array<char32_t, 256> t{};
    t[0] = U' ';  // byte 0 shows as a blank, as on the PC
    for (int b = 1; b < 0x20; ++b) t[b] = kControlPictures[b - 1];
    for (int b = 0x20; b < 0x7F; ++b) t[b] = static_cast<char32_t>(b);
    t[0x7F] = U'\x2302';
    for (int b = 0x80; b < 0x100; ++b) t[b] = kHighHalf[b - 0x80];
    return t;
}

constexpr std::array<char32_t, 256> kTable = makeTable();

// Code point -> byte, sorted by code point; the blank keeps byte 0x20, not 0x00.
using ReverseEntry = std::pair<char32_t, std::uint8_t>;

std::array<ReverseEntry, 255> makeReverse() {
    std::array<ReverseEntry, 255> r{};
    for (int b = 1; b < 256; ++b) r[b - 1] = {kTable[b], static_cast<std::uint8_t>(b)};
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace

const std::array<char32_t, 256>& cp437ToUnicode() { return kTable; }

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\xFFFD';  // not a character
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) appendUtf8(out, kTable[static_cast<std::uint8_t>(ch)]);
    return out;
}

int unicodeToCp437(char32_t cp) {
    static const std::array<ReverseEntry, 255> reverse = makeReverse();
    const auto it = std::lower_bound(reverse.begin(), reverse.end(), ReverseEntry{cp, 0});
    return it != reverse.end() && it->first == cp ? it->second : -1;
}

std::string fileNameOnDisk(std::string_view programName) {
    std::string out;
    for (char c : programName) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            appendUtf8(out, kTable[b]);
    }
    return out;
}

std::string fileNameInProgram(std::string_view diskName) {
    std::string out;
    for (std::size_t i = 0; i < diskName.size();) {
        const auto b = static_cast<unsigned char>(diskName[i]);
        if (b < 0x80) {
            out += diskName[i++];
            continue;
        }
        // One UTF-8 sequence of two to four bytes.
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        char32_t cp = length == 0 ? 0 : b & (0x7F >> length);
        bool whole = length > 0 && i + static_cast<std::size_t>(length) <= diskName.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(diskName[i + static_cast<std::size_t>(k)]);
            whole = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        const int byte = whole ? unicodeToCp437(cp) : -1;
        out += byte >= 0x80 ? static_cast<char>(byte) : '?';
        i += whole ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 where it has none.
constexpr char32_t kWindows1252High[32] = {
    U'\x20AC', 0,         U'\x201A', U'\x0192', U'\x201E', U'\x2026', U'\x2020', U'\x2021',  // 80
    U'\x02C6', U'\x2030', U'\x0160', U'\x2039', U'\x0152', 0,         U'\x017D', 0,          // 88
    0,         U'\x2018', U'\x2019', U'\x201C', U'\x201D', U'\x2022', U'\x2013', U'\x2014',  // 90
    U'\x02DC', U'\x2122', U'\x0161', U'\x203A', U'\x0153', 0,         U'\x017E', U'\x0178',  // 98
};

// The code points of well-formed UTF-8, or nothing when the text is not.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80                 ? 1
                           : b >= 0xC2 && b <= 0xDF ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        char32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
        out += cp;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace

std::string foreignTextToCp437(std::string_view bytes) {
    std::u32string points;
    if (auto utf8 = decodeUtf8(bytes)) {
        points = std::move(*utf8);
    } else {
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            points += b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char32_t>(b);
        }
    }
    std::string out;
    for (char32_t cp : points) {
        // Controls, and the pictures code page 437 shows for its control bytes, are no letters.
        const int byte = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) ? -1 : unicodeToCp437(cp);
        out += byte >= 0x20 && byte != 0x7F ? static_cast<char>(byte) : '?';
    }
    return out;
}

}  // namespace tembrix
