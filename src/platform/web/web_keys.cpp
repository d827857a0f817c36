#include "platform/web/web_keys.h"

#include <array>
#include <utility>

#include "host/keys.h"
#include "textio/cp437.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {

namespace {

// The one code point of a UTF-8 text, or -1 when it holds more, fewer or a
// malformed sequence.
long singleCodePoint(std::string_view utf8) {
    if (utf8.empty()) return -1;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || utf8.size() != length) return -1;
    long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

}  // namespace

std::string keyForBrowserKey(std::string_view key) {
    static const std::array<std::pair<std::string_view, std::string>, 14> named = {{
        {"Enter", std::string(1, kEnter)},
        {"Escape", std::string(1, kEsc)},
        {"Backspace", std::string(1, kBackspace)},
        {"Tab", std::string(1, kTab)},
        {"ArrowUp", kKeyUp},
        {"ArrowDown", kKeyDown},
        {"ArrowLeft", kKeyLeft},
        {"ArrowRight", kKeyRight},
        {"Home", kKeyHome},
        {"End", kKeyEnd},
        {"PageUp", kKeyPgUp},
        {"PageDown", kKeyPgDn},
        {"Insert", kKeyIns},
        {"Delete", kKeyDel},
    }};
    for (const auto& [name, text] : named)
        if (key == name) return text;
    TEMBRIX_GCC12_RESTRICT_OFF
    for (int n = 1; n <= 10; ++n)
        if (key == "F" + std::to_string(n)) return functionKey(n);
    TEMBRIX_GCC12_RESTRICT_ON
    const long cp = singleCodePoint(key);
    if (cp < 0) return {};
    const int byte = unicodeToCp437(static_cast<char32_t>(cp));
    return byte >= 0x20 ? std::string(1, static_cast<char>(byte)) : std::string();
}

}  // namespace tembrix
