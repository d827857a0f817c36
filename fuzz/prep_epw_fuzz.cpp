// tembrix-prep's EPW input (seeded with EPW files).
#include "prep_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tembrix::fuzz::prepOneInput(data, size, "input.epw", {});
}
