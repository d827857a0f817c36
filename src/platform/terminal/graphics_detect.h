#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tembrix {

// How the graphics screen reaches the terminal.
enum class GraphicsMode { Symbols, Sixel, Kitty, Iterm };

// The mode named by TEMBRIX_GRAPHICS ("kitty", "sixel", "iterm", "symbols",
// in any case), or nothing for an unset or unknown value.
std::optional<GraphicsMode> parseGraphicsMode(std::string_view name);
const char* graphicsModeName(GraphicsMode mode);

// True when a primary device attributes reply (ESC [ ? 6 3 ; 1 ; 4 ... c)
// lists parameter 4, the terminal's sixel graphics.
bool da1ReportsSixel(std::string_view reply);

// What the terminal offers, as far as the environment and the DA1 reply tell.
struct GraphicsClues {
    std::string override;        // TEMBRIX_GRAPHICS
    bool kitty = false;          // from the terminal database
    bool iterm = false;
    bool sixel = false;
    std::string da1Reply;        // empty when not asked or not answered
};

// The override when valid, else the best protocol the clues show, else symbols.
GraphicsMode chooseGraphicsMode(const GraphicsClues& clues);

// Asks the terminal on fd for its device attributes and returns the reply
// (up to the final 'c'), or empty after timeoutMs. Must run before ncurses
// takes over the terminal; leaves the terminal modes as they were.
std::string queryDeviceAttributes(int fd, int timeoutMs);

// The clues of this process: the user's override (TEMBRIX_GRAPHICS), its
// environment through chafa's terminal database, and a DA1 query on the
// controlling terminal when nothing else decided the mode.
GraphicsClues detectGraphicsClues(std::string_view override, char** environment, int ttyFd);

}  // namespace tembrix
