#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// Standard base64 with padding.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// PNG bytes placed at the cursor over cols x rows cells with the kitty graphics
// protocol: image id 1, replies suppressed, cursor left where it is, base64 in
// chunks of 4096 characters.
std::string kittyImage(const std::vector<std::uint8_t>& png, int cols, int rows);
// Removes every kitty image from the screen (text drawn later would not hide them).
inline constexpr std::string_view kKittyDeleteAll = "\033_Ga=d,d=A,q=2\033\\";

// PNG bytes as an iTerm2 inline image over cols x rows cells.
std::string itermImage(const std::vector<std::uint8_t>& png, int cols, int rows);

}  // namespace tembrix
