#pragma once
#include <cstdint>
#include <vector>

#include "screen/font.h"
#include "screen/pc_screen.h"

typedef struct ChafaCanvas ChafaCanvas;

namespace tembrix {

// The colours a symbol picture may use, from the terminal's colour count.
enum class SymbolColours { Direct, Indexed240, Indexed16, Indexed8, None };
SymbolColours symbolColoursFor(int terminalColours);

// One terminal cell of the graphics screen drawn as symbols.
struct SymbolCell {
    char32_t ch = U' ';
    // pc: the cell shows a character of the screen (or one plain colour) in
    // PC colours fg/bg 0-15; otherwise fg/bg are the terminal's colour
    // numbers (0xRRGGBB for Direct, -1 for None).
    bool pc = false;
    int fg = -1;
    int bg = -1;
    bool operator==(const SymbolCell&) const = default;
};

// The 640 x 480 graphics screen as 80 x 30 cells of Unicode symbols. A cell
// that shows its shadow-grid character stays that character, and a cell of
// one colour a blank in it, so titles, labels and read-outs remain text; only
// the rest becomes block symbols.
class SymbolCanvas {
public:
    explicit SymbolCanvas(SymbolColours colours);
    ~SymbolCanvas();
    SymbolCanvas(const SymbolCanvas&) = delete;
    SymbolCanvas& operator=(const SymbolCanvas&) = delete;

    // Row-major, 80 x 30 cells.
    std::vector<SymbolCell> render(const PcScreen& screen, const Font& font);

private:
    SymbolColours colours_;
    ChafaCanvas* canvas_ = nullptr;
    std::vector<std::uint8_t> rgba_;
};

// Whether the 8 x 16 cell at (row, col) of the framebuffer reads as text,
// and as which character in which colours: its shadow-grid character when
// every pixel of the glyph is there in its colour and most of the rest is
// its background, or a blank when the cell is of one colour.
bool cellShowsText(const PcScreen& screen, const Font& font, int row, int col, Cell& shown);

}  // namespace tembrix
