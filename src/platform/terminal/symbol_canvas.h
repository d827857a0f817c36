#pragma once
#include <cstdint>
#include <vector>

#include "platform/terminal/symbol_grid.h"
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

// The 640 x 480 graphics screen as cells of Unicode symbols in the 16 PC
// colours, 80 x 30 or a larger grid of the same shape (see SymbolGrid). A
// cell that shows its shadow-grid character stays that character and a cell
// of one colour a blank in it, so titles, labels and read-outs remain text;
// on a larger grid each run of text keeps its characters side by side at its
// place in the picture, over the picture without its glyphs. One-pixel lines
// become line-drawing or block characters in their colour over the rest, and
// every other cell the block symbol and two colours nearest its pixels. Only
// cells whose pixels (or their neighbours) changed since the last frame are
// converted again.
class SymbolCanvas {
public:
    // brightBackgrounds: false when the terminal shows colours 8-15 only as
    // foregrounds, so a symbol is turned round to put the bright colour in front.
    explicit SymbolCanvas(bool brightBackgrounds = true);

    // Row-major, grid.cols x grid.rows cells; valid until the next call.
    const std::vector<SymbolCell>& render(const PcScreen& screen, const Font& font, SymbolGrid grid = {});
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
    // A cell of the 80 x 30 text grid on a larger grid: a glyph, a blank, or neither.
    struct FontCell {
        enum Kind : std::uint8_t { Picture, Blank, Glyph } kind = Picture;
        Cell shown;
    };
    void useGrid(SymbolGrid grid);
    void markChanged(const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& before);
    void renderNative(const PcScreen& screen, const Font& font);
    void renderScaled(const PcScreen& screen, const Font& font);
    Converted convertNative(const PcScreen& screen, const Font& font, int row, int col) const;
    SymbolCell convertPicture(const std::uint8_t* frame, PixelBox box) const;
    void findCrossHair(const PcScreen& screen);
    void findText(const PcScreen& screen, const Font& font);
    void eraseGlyphs(const PcScreen& screen, const Font& font);
    void showLinesBesideText();
    std::vector<TextRun> findRuns() const;
    bool boxGlyph(int row, int col) const;
    std::vector<TextRun> joinBoxes(const std::vector<TextRun>& runs) const;
    void placeText();
    void placeBlock(const TextRun& block);
    void showLinesBesideScaledText();

    bool brightBackgrounds_;
    SymbolGrid grid_;
    std::vector<int> columnOfX_, rowOfY_;
    std::vector<SymbolCell> cells_;
    std::vector<Converted> converted_;
    std::vector<bool> changed_;
    std::vector<bool> crossHair_;
    std::vector<bool> lastCrossHair_;
    std::vector<std::uint8_t> lastPixels_;
    std::vector<Cell> lastShadow_;
    // On a larger grid: the text grid's cells and the picture without their glyphs.
    std::vector<FontCell> fontCells_ = std::vector<FontCell>(kTextCols * kGraphicsRows);
    std::vector<std::uint8_t> erased_, lastErased_;
    std::vector<bool> textHere_;
    bool haveLast_ = false;
    int convertedCount_ = 0;
};

// Whether the 8 x 16 cell at (row, col) of the framebuffer reads as text,
// and as which character in which colours: its shadow-grid character when
// every pixel of the glyph is there in its colour and most of the rest is
// its background, or a blank when the cell is of one colour.
bool cellShowsText(const PcScreen& screen, const Font& font, int row, int col, Cell& shown);

}  // namespace tembrix
