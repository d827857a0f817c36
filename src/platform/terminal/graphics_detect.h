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
    std::string override;  // TEMBRIX_GRAPHICS
    bool kitty = false;    // from the terminal database
    bool iterm = false;
    bool sixel = false;
    std::string da1Reply;   // empty when not asked or not answered
    std::string typedKeys;  // bytes of keys typed while the terminal was asked
};

// The override when valid, else the best protocol the clues show, else symbols.
GraphicsMode chooseGraphicsMode(const GraphicsClues& clues);

// Asks the terminal on fd for its device attributes: the reply (the whole
// CSI ? ... c sequence, or empty when none came within timeoutMs, or came
// cut off and did not end within a second more) and the bytes of keys typed
// meanwhile, in order, which the program is still to read. Must run before
// ncurses takes over the terminal; leaves the terminal modes as they were.
struct DeviceAttributesAnswer {
    std::string reply;
    std::string keys;
};
DeviceAttributesAnswer queryDeviceAttributes(int fd, int timeoutMs);

// The clues of this process: the user's override (TEMBRIX_GRAPHICS), its
// environment through chafa's terminal database, and a DA1 query on the
// controlling terminal when nothing else decided the mode.
GraphicsClues detectGraphicsClues(std::string_view override, char** environment, int ttyFd);

}  // namespace tembrix
