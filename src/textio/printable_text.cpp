/*
 * Replaces terminal control codes with '?'; the UTF-8 form runs the single-byte pass first and
 * then looks for two-byte controls in its result.
 */
#include "textio/printable_text.h"

namespace tembrix {

std::string printableText(std::string_view text) {
    std::string s(text);
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would become
    // '?' too.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

std::string printableUtf8Text(std::string_view text) {
    const std::string s = printableText(text);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool c1 = static_cast<unsigned char>(s[i]) == 0xC2 && i + 1 < s.size() &&
                        static_cast<unsigned char>(s[i + 1]) >= 0x80 && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
        if (c1) {
            // The pair gives one '?', so its second byte is skipped.
            out += '?';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace tembrix
