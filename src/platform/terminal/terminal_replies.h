#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// What the terminal sent while the program waited for answers to its
// queries: the answers, and the bytes of keys typed meanwhile, in order.
struct TerminalReplies {
    std::vector<std::string> answers;  // whole control sequences
    std::string keys;
    bool deviceAttributes = false;  // the primary device attributes answer came
};

// Splits what the terminal sent into answers (CSI ? ... sequences, CSI
// sequences ending in c or t, which no key sends, and OSC strings) and
// keys. An answer cut off at the end is dropped, never taken for keys.
TerminalReplies splitReplies(std::string_view bytes);

// The query for the largest sixel image (XTSMGRAPHICS), then device
// attributes, which every terminal answers: an answer to the first comes
// before the second or not at all.
inline constexpr std::string_view kSixelLimitQuery = "\033[?2;1S\033[c";

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The size limit the answers report (CSI ? 2 ; 0 ; width ; height S), or
// the common limit of 1000 x 1000 when the terminal did not say.
PixelSize sixelLimit(const TerminalReplies& replies);

// Asks for the terminal's colours 0-15 (OSC 4 ; n ; ?), then device attributes.
std::string paletteQuery();

// Puts each colour the answers give (OSC 4 ; n ; rgb:R/G/B, 1 to 4 hex
// digits a channel) into palette[n] as 0xRRGGBB; returns how many.
int readPalette(const TerminalReplies& replies, std::array<std::uint32_t, 16>& palette);

// The text area in cells reported for CSI 18 t (CSI 8 ; rows ; cols t).
std::optional<std::pair<int, int>> reportedTextArea(const TerminalReplies& replies);

}  // namespace tembrix
