#pragma once
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_choice.h"
#include "host/host.h"
#include "platform/terminal/graphics_detect.h"
#include "platform/terminal/symbol_colours.h"
#include "platform/terminal/symbol_grid.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_mouse.h"
#include "platform/terminal/terminal_replies.h"
#include "screen/font.h"
#include "screen/pc_screen.h"
#include "ui/pointer_map.h"

struct screen;

namespace tembrix {

class ChartImage;
class SymbolCanvas;

// What the terminal host needs from the process: its streams and the
// environment values that change how it shows things.
struct TerminalOptions {
    std::FILE* out = stdout;
    std::FILE* in = stdin;
    std::string term;  // empty: $TERM
    GraphicsMode graphics = GraphicsMode::Symbols;
    std::string graphicsOverride;  // TEMBRIX_GRAPHICS; detection decides when it names no mode
    std::string typedKeys;         // keys read before the host started, its first keys
    bool monochrome = false;       // NO_COLOR is set
    bool trueColour = false;       // COLORTERM says the terminal shows any 24-bit colour
    CommandEnvironment commands;   // $SHELL, $PAGER, $PATH
};

// The rows the text screens need: they never write the PC's row 25.
inline constexpr int kTerminalTextRows = 24;

// The program on a character terminal through ncursesw: the text screen as
// cells in the PC's colours, the graphics screen as an image (sixel, kitty,
// iTerm2) or as Unicode symbols with its text kept as text.
class TerminalHost : public Host {
public:
    TerminalHost(const Font& font, TerminalOptions options);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    void present(const PcScreen& screen) override;
    std::string pollKey() override;
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) override;
    std::string currentDate() override;
    bool displayIsMonochrome() override;

    // Gives the terminal back as it was found; safe to call more than once.
    void restore();
    // Switches the terminal's mouse reports on or off (safe in a signal handler).
    void writeMouseMode(bool on);
    // Whether the program was ended by Ctrl-C typed as the way out.
    bool interrupted() const { return interrupted_; }
    ColourLevel colourLevel() const { return level_; }
    GraphicsMode graphicsMode() const { return options_.graphics; }

private:
    void draw();
    void drawText(const PcScreen& screen);
    void drawSymbols(const PcScreen& screen);
    void drawImage(const PcScreen& screen);
    void drawTooSmall(int needCols, int needRows, int rows, int cols);
    void putCell(int row, int col, char32_t ch, const CellLook& look);
    int pairFor(int fg, int bg);
    void removeImages();
    void eraseScreen();
    void dropTrueColours();
    void writeRaw(const std::string& bytes);
    void syncSize();
    TerminalReplies ask(std::string_view query, int timeoutMs);
    void learnSixelLimit();
    void learnPalette();
    std::optional<MouseReport> readMouseReport();
    PointerPress pressAt(int row, int col) const;
    void press(const PointerPress& at);
    std::string nextPointerKey();
    void askToGrow(int needCols, int needRows);
    void showMessageAndWait(const std::string& message);

    const Font& font_;
    TerminalOptions options_;
    ::screen* term_ = nullptr;
    ColourLevel level_ = ColourLevel::Mono;
    std::unique_ptr<SymbolCanvas> symbols_;
    SymbolGrid symbolGrid_;  // the grid of the last chart drawn as symbols
    std::unique_ptr<ChartImage> chart_;
    PcScreen last_;
    bool haveLast_ = false;
    bool tooSmall_ = false;
    bool chartOnlyTooSmall_ = false;
    int drawnMode_ = -1;
    bool imageShown_ = false;
    bool keyGap_ = false;
    int emptyReads_ = 0;
    bool active_ = false;
    bool interrupted_ = false;
    std::optional<PixelSize> sixelLimit_;  // asked before the first sixel image
    bool growAsked_ = false;
    bool paletteAsked_ = false;  // asked before the first chart in symbols
    AreaLooks looks_{};
    bool trueColour_ = false;              // symbol charts in the PC's colours as 24-bit SGR
    std::vector<SymbolCell> trueShown_;    // the chart cells last painted so; empty: none known
    std::vector<SymbolCell> putSymbols_;   // the chart cells stdscr holds; empty: none
    std::deque<std::string> pointerKeys_;  // the keys of the last press, still to come
    std::optional<PointerPress> held_;     // a press that repeats until released
    std::string restoreSize_;              // gives a grown terminal its size back
};

}  // namespace tembrix
