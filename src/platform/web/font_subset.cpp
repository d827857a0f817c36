// Build-time helper of the browser page: writes the glyphs of the 254 code
// page 437 bytes that the program draws, read from a unifont .hex file, as a
// small .hex file of their own for the page to bundle. Usage:
// tembrix-font-subset UNIFONT.hex > cp437.hex
#include <cstdio>
#include <exception>

#include "screen/font.h"
#include "textio/cp437.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tembrix-font-subset UNIFONT.hex > cp437.hex\n");
        return 2;
    }
    try {
        const tembrix::Font font = tembrix::loadFont(argv[1]);
        for (int b = 1; b < 0xFF; ++b) {
            std::printf("%04X:", static_cast<unsigned>(tembrix::cp437ToUnicode()[b]));
            for (std::uint8_t row : font.glyphs[b]) std::printf("%02X", row);
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tembrix-font-subset: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
