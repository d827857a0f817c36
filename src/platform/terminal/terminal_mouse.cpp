#include "platform/terminal/terminal_mouse.h"

#include <charconv>

namespace tembrix {

std::optional<MouseReport> parseMouseReport(std::string_view text) {
    if (text.size() < 6) return std::nullopt;
    const char final = text.back();
    if (final != 'M' && final != 'm') return std::nullopt;
    text.remove_suffix(1);
    int values[3] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, values[i]);
        if (error != std::errc{} || values[i] < 0) return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != ';') return std::nullopt;
            ++at;
        }
    }
    if (at != end || values[1] < 1 || values[2] < 1 || (values[0] & 32)) return std::nullopt;
    return MouseReport{values[0] & ~28, values[1], values[2], final == 'M'};
}

}  // namespace tembrix
