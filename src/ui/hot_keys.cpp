#include "ui/hot_keys.h"

#include <atomic>

namespace tembrix {

namespace {

std::atomic<std::size_t> reads{0};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The entry a field stands for: the two digits before its "@"; 0 when they
// are no number of 1 to 99.
int fieldEntry(std::string_view text, std::size_t end) {
    if (end < 2) return 0;
    const char tens = text[end - 2], ones = text[end - 1];
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
    const int t = tens == ' ' ? 0 : digit(tens), o = digit(ones);
    return t < 0 || o < 0 ? 0 : 10 * t + o;
}

}  // namespace

HotKeys::HotKeys(std::string_view text) {
    countMenuTextRead();
    std::array<bool, 256> seen{}, seenExtended{};
    std::size_t fieldStart = 0;
    while (fieldStart < text.size()) {
        const std::size_t end = text.find('@', fieldStart);
        // Characters after the last "@" belong to no field: keys found there reach nothing.
        const int entry = end == std::string_view::npos ? 0 : fieldEntry(text, end);
        const std::size_t last = end == std::string_view::npos ? text.size() - 1 : end;
        for (std::size_t i = fieldStart; i <= last; ++i) {
            // An upper-cased key never equals a lower-case letter of the text.
            const auto c = static_cast<unsigned char>(text[i]);
            if (!(c >= 'a' && c <= 'z') && !seen[c]) {
                seen[c] = true;
                single_[c] = static_cast<std::uint8_t>(entry);
            }
            // Byte 0 and a scan code: a pair of the text starting here.
            if (c == 0 && i + 1 < text.size()) {
                const auto scan = static_cast<unsigned char>(upper(text[i + 1]) == text[i + 1] ? text[i + 1] : 0);
                if (scan == static_cast<unsigned char>(text[i + 1]) && !seenExtended[scan]) {
                    seenExtended[scan] = true;
                    extended_[scan] = static_cast<std::uint8_t>(entry);
                }
            }
        }
        if (end == std::string_view::npos) break;
        fieldStart = end + 1;
    }
}

int HotKeys::entryOf(std::string_view key) const {
    if (key.size() == 1) return single_[static_cast<unsigned char>(upper(key[0]))];
    if (key.size() == 2 && key[0] == 0) return extended_[static_cast<unsigned char>(upper(key[1]))];
    return 0;
}

std::size_t menuTextReads() { return reads.load(); }
void countMenuTextRead() { ++reads; }

}  // namespace tembrix
