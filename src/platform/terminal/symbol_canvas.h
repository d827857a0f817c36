#pragma once
#include <cstdint>
#include <vector>

#include "screen/font.h"
#include "screen/pc_screen.h"

namespace tembrix {

// One terminal cell of the graphics screen drawn as symbols, in PC colours 0-15.
struct SymbolCell {
    char32_t ch = U' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const SymbolCell&) const = default;
};

// The cross hair of the cumulative charts as symbols: one heavy bar in light
// magenta, the PC's magenta made bright so it reads on black at any position.
inline constexpr SymbolCell kCrossHairCell{U'\u2503', 13, 0};

// The 640 x 480 graphics screen as 80 x 30 cells of Unicode symbols in the 16
// PC colours. A cell that shows its shadow-grid character stays that
// character and a cell of one colour a blank in it, so titles, labels and
// read-outs remain text; one-pixel lines become line-drawing or block
// characters in their colour over the rest, and every other cell the block
// symbol and two colours nearest its pixels. Only cells whose pixels (or
// their neighbours) changed since the last frame are converted again.
class SymbolCanvas {
public:
    // brightBackgrounds: false when the terminal shows colours 8-15 only as
    // foregrounds, so a symbol is turned round to put the bright colour in front.
    explicit SymbolCanvas(bool brightBackgrounds = true);

    // Row-major, 80 x 30 cells; valid until the next call.
    const std::vector<SymbolCell>& render(const PcScreen& screen, const Font& font);
    // How many cells the last render converted (the others came from the cache).
    int convertedCells() const { return convertedCount_; }

private:
    // A converted cell, and for a text cell the colour of a line along its
    // top or bottom pixel row (-1: none), which the cell beside it shows.
    struct Converted {
        SymbolCell cell;
        bool text = false;
        int topLine = -1;
        int bottomLine = -1;
    };
    Converted convert(const PcScreen& screen, const Font& font, int row, int col) const;
    bool cellChanged(const PcScreen& screen, int row, int col) const;
    void findCrossHair(const PcScreen& screen);
    void showLinesBesideText();

    bool brightBackgrounds_;
    std::vector<SymbolCell> cells_;
    std::vector<Converted> converted_;
    std::vector<bool> crossHair_;
    std::vector<bool> lastCrossHair_;
    std::vector<std::uint8_t> lastPixels_;
    std::vector<Cell> lastShadow_;
    bool haveLast_ = false;
    int convertedCount_ = 0;
};

// Whether the 8 x 16 cell at (row, col) of the framebuffer reads as text,
// and as which character in which colours: its shadow-grid character when
// every pixel of the glyph is there in its colour and most of the rest is
// its background, or a blank when the cell is of one colour.
bool cellShowsText(const PcScreen& screen, const Font& font, int row, int col, Cell& shown);

}  // namespace tembrix
