#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// Standard base64 with padding.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// PNG bytes placed at the cursor over cols x rows cells with the kitty graphics
// protocol (cols 0: at the picture's own size): image id 1, replies
// suppressed, cursor left where it is, base64 in chunks of 4096 characters.
std::string kittyImage(const std::vector<std::uint8_t>& png, int cols, int rows);
// PNG bytes written over image 1 with their top left at pixel (x, y), replacing
// what was there (an edit of its frame, not a new image).
std::string kittyEdit(const std::vector<std::uint8_t>& png, int x, int y);
// Removes every kitty image from the screen (text drawn later would not hide them).
inline constexpr std::string_view kKittyDeleteAll = "\033_Ga=d,d=A,q=2\033\\";

// PNG bytes as an iTerm2 inline image over cols x rows cells (cols 0: at the
// picture's own size).
std::string itermImage(const std::vector<std::uint8_t>& png, int cols, int rows);

}  // namespace tembrix
