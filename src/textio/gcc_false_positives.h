#pragma once

// GCC 12 at -O3 warns -Wrestrict inside libstdc++'s std::string when a
// literal is joined to or assigned into a string (GCC bugs 105329, 105651):
// the bytes copied never overlap. TEMBRIX_GCC12_RESTRICT_OFF and
// TEMBRIX_GCC12_RESTRICT_ON silence it around one statement; other
// compilers see nothing.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define TEMBRIX_GCC12_RESTRICT_OFF _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define TEMBRIX_GCC12_RESTRICT_ON _Pragma("GCC diagnostic pop")
#else
#define TEMBRIX_GCC12_RESTRICT_OFF
#define TEMBRIX_GCC12_RESTRICT_ON
#endif
