#pragma once
#include <string>

namespace tembrix {

// Key texts: one byte for an ordinary key, byte 0 and the scan code for an
// extended key.
inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;

inline std::string extendedKey(char scan) { return std::string(1, '\0') + scan; }
inline const std::string kKeyUp = extendedKey(72);
inline const std::string kKeyDown = extendedKey(80);
inline const std::string kKeyLeft = extendedKey(75);
inline const std::string kKeyRight = extendedKey(77);
inline const std::string kKeyHome = extendedKey(71);
inline const std::string kKeyEnd = extendedKey(79);
inline const std::string kKeyPgUp = extendedKey(73);
inline const std::string kKeyPgDn = extendedKey(81);
inline const std::string kKeyIns = extendedKey(82);
inline const std::string kKeyDel = extendedKey(83);
// F1..F10 are scan codes 59..68.
inline std::string functionKey(int n) { return extendedKey(static_cast<char>(58 + n)); }

}  // namespace tembrix
