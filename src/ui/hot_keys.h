#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tembrix {

// The hot keys of one open menu, read once from its hot-key text when the
// menu opens ("aA101@bB202@...": each field the keys of an entry, the
// entry's number in two digits, "@"). A key reaches the entry of the field
// that holds the first occurrence of the key, upper-cased, in the text; a
// key made of a field's "@" reaches that field's entry. Keys are one byte, or
// byte 0 and a scan code.
class HotKeys {
public:
    HotKeys() = default;  // no key reaches an entry
    explicit HotKeys(std::string_view text);

    // The entry a key reaches; 0 when none does.
    int entryOf(std::string_view key) const;

private:
    std::array<std::uint8_t, 256> single_{};
    std::array<std::uint8_t, 256> extended_{};  // byte 0, then the scan code
};

// How many times a menu's text ('@' fields, hot keys) has been read since
// the program started: a menu reads its lists once when it opens, never per
// key.
std::size_t menuTextReads();
void countMenuTextRead();

}  // namespace tembrix
