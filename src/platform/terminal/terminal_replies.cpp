#include "platform/terminal/terminal_replies.h"

#include <charconv>
#include <string>

namespace tembrix {

namespace {

constexpr char kEsc = '\033';

// The numbers of a parameter list "a;b;c" (an empty field is 0).
std::vector<int> parameters(std::string_view text) {
    std::vector<int> out;
    for (;;) {
        const auto semi = text.find(';');
        const std::string_view field = text.substr(0, semi);
        int value = 0;
        if (!field.empty() && std::from_chars(field.data(), field.data() + field.size(), value).ec != std::errc{})
            value = -1;
        out.push_back(value);
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    return out;
}

// The end (one past) of the OSC string at `start`, or npos when it is cut off.
std::size_t oscEnd(std::string_view bytes, std::size_t start) {
    for (std::size_t i = start + 2; i < bytes.size(); ++i) {
        if (bytes[i] == '\a') return i + 1;
        if (bytes[i] == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
    }
    return std::string_view::npos;
}

// The end of the CSI sequence at `start` (its final byte, 0x40-0x7E,
// included), or npos when it is cut off.
std::size_t csiEnd(std::string_view bytes, std::size_t start) {
    for (std::size_t i = start + 2; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
        if (c < 0x20 || c > 0x3F) return i;  // not a sequence after all
    }
    return std::string_view::npos;
}

}  // namespace

TerminalReplies splitReplies(std::string_view bytes) {
    TerminalReplies out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != kEsc || i + 1 >= bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != ']')) {
            out.keys += bytes[i++];
            continue;
        }
        if (bytes[i + 1] == ']') {
            const std::size_t end = oscEnd(bytes, i);
            if (end == std::string_view::npos) break;
            out.answers.emplace_back(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        const std::size_t end = csiEnd(bytes, i);
        const bool private_ = i + 2 < bytes.size() && bytes[i + 2] == '?';
        if (end == std::string_view::npos) {
            // A key's sequence cut off is left for the key decoder; an answer's is dropped.
            if (!private_) out.keys += bytes.substr(i);
            break;
        }
        const char final = bytes[end - 1];
        if (private_ || final == 'c' || final == 't') {
            out.answers.emplace_back(bytes.substr(i, end - i));
            if (private_ && final == 'c') out.deviceAttributes = true;
        } else {
            out.keys += bytes.substr(i, end - i);
        }
        i = end;
    }
    return out;
}

PixelSize sixelLimit(const TerminalReplies& replies) {
    for (const std::string& answer : replies.answers) {
        if (answer.size() < 5 || answer.compare(0, 3, "\033[?") != 0 || answer.back() != 'S') continue;
        const std::vector<int> p = parameters(std::string_view(answer).substr(3, answer.size() - 4));
        if (p.size() == 4 && p[0] == 2 && p[1] == 0 && p[2] > 0 && p[3] > 0) return {p[2], p[3]};
    }
    return {1000, 1000};
}

std::string paletteQuery() {
    std::string query;
    for (int n = 0; n < 16; ++n) query += "\033]4;" + std::to_string(n) + ";?\033\\";
    return query;
}

namespace {

// A channel of 1 to 4 hex digits scaled to 0-255.
std::optional<std::uint32_t> hexChannel(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    unsigned value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr != digits.data() + digits.size())
        return std::nullopt;
    const unsigned most = (1u << (4 * digits.size())) - 1;
    return static_cast<std::uint32_t>((value * 255 + most / 2) / most);
}

}  // namespace

int readPalette(const TerminalReplies& replies, std::array<std::uint32_t, 16>& palette) {
    int count = 0;
    for (const std::string& answer : replies.answers) {
        if (answer.compare(0, 4, "\033]4;") != 0) continue;
        std::string_view body(answer);
        body.remove_prefix(4);
        body.remove_suffix(body.back() == '\a' ? 1 : 2);
        const auto semi = body.find(';');
        int n = -1;
        if (semi == std::string_view::npos ||
            std::from_chars(body.data(), body.data() + semi, n).ptr != body.data() + semi || n < 0 || n > 15)
            continue;
        std::string_view colour = body.substr(semi + 1);
        if (colour.compare(0, 4, "rgb:") != 0) continue;
        colour.remove_prefix(4);
        const auto s1 = colour.find('/'), s2 = colour.find('/', s1 == std::string_view::npos ? s1 : s1 + 1);
        if (s1 == std::string_view::npos || s2 == std::string_view::npos) continue;
        const auto r = hexChannel(colour.substr(0, s1)), g = hexChannel(colour.substr(s1 + 1, s2 - s1 - 1)),
                   b = hexChannel(colour.substr(s2 + 1));
        if (!r || !g || !b) continue;
        palette[static_cast<std::size_t>(n)] = *r << 16 | *g << 8 | *b;
        ++count;
    }
    return count;
}

std::optional<std::pair<int, int>> reportedTextArea(const TerminalReplies& replies) {
    for (const std::string& answer : replies.answers) {
        if (answer.size() < 4 || answer.compare(0, 2, "\033[") != 0 || answer.back() != 't') continue;
        const std::vector<int> p = parameters(std::string_view(answer).substr(2, answer.size() - 3));
        if (p.size() == 3 && p[0] == 8 && p[1] > 0 && p[2] > 0) return std::pair{p[1], p[2]};
    }
    return std::nullopt;
}

}  // namespace tembrix
