#include "platform/terminal/symbol_canvas.h"

#include <chafa.h>

#include "screen/cp437.h"

namespace tembrix {

SymbolColours symbolColoursFor(int terminalColours) {
    if (terminalColours >= 0x1000000) return SymbolColours::Direct;
    if (terminalColours >= 256) return SymbolColours::Indexed240;
    if (terminalColours >= 16) return SymbolColours::Indexed16;
    if (terminalColours >= 8) return SymbolColours::Indexed8;
    return SymbolColours::None;
}

namespace {

ChafaCanvasMode canvasMode(SymbolColours colours) {
    switch (colours) {
    case SymbolColours::Direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // 240: the first 16 colours are the user's palette, whose values chafa cannot know.
    case SymbolColours::Indexed240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case SymbolColours::Indexed16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case SymbolColours::Indexed8: return CHAFA_CANVAS_MODE_INDEXED_8;
    case SymbolColours::None: break;
    }
    return CHAFA_CANVAS_MODE_FGBG;
}

}  // namespace

bool cellShowsText(const PcScreen& screen, const Font& font, int row, int col, Cell& shown) {
    const std::uint8_t* origin = screen.pixels.data() + static_cast<std::size_t>((row - 1) * kCellHeight) * kGraphicsWidth +
                                 (col - 1) * kCellWidth;
    const std::uint8_t first = origin[0];
    bool uniform = true;
    for (int y = 0; y < kCellHeight && uniform; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            if (origin[y * kGraphicsWidth + x] != first) {
                uniform = false;
                break;
            }
    if (uniform) {
        shown = Cell{' ', first, first, false};
        return true;
    }
    const Cell& cell = screen.shadowCell(row, col);
    if (cell.fg == cell.bg) return false;
    // The glyph must be whole; a line drawn across its background (an axis
    // under a tick label) is given up for the text, a bigger picture is not.
    const auto& glyph = font.glyphs[cell.ch];
    int glyphPixels = 0, background = 0, other = 0;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) {
            const std::uint8_t pixel = origin[y * kGraphicsWidth + x];
            if (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) {
                if (pixel != cell.fg) return false;
                ++glyphPixels;
            } else if (pixel == cell.bg) {
                ++background;
            } else {
                ++other;
            }
        }
    if (glyphPixels == 0 || other > background) return false;
    shown = Cell{cell.ch, cell.fg, cell.bg, false};
    return true;
}

SymbolCanvas::SymbolCanvas(SymbolColours colours) : colours_(colours), rgba_(kGraphicsWidth * kGraphicsHeight * 4) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_canvas_mode(config, canvasMode(colours));
    chafa_canvas_config_set_geometry(config, kTextCols, kGraphicsRows);
    chafa_canvas_config_set_cell_geometry(config, kCellWidth, kCellHeight);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                       CHAFA_SYMBOL_TAG_SPACE));
    chafa_symbol_map_remove_by_tags(symbols, CHAFA_SYMBOL_TAG_WIDE);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
}

SymbolCanvas::~SymbolCanvas() { chafa_canvas_unref(canvas_); }

std::vector<SymbolCell> SymbolCanvas::render(const PcScreen& screen, const Font& font) {
    std::vector<SymbolCell> cells(kTextCols * kGraphicsRows);
    bool needSymbols = false;
    for (int row = 1; row <= kGraphicsRows; ++row)
        for (int col = 1; col <= kTextCols; ++col) {
            SymbolCell& out = cells[static_cast<std::size_t>((row - 1) * kTextCols + col - 1)];
            Cell shown;
            if (cellShowsText(screen, font, row, col, shown)) {
                out = SymbolCell{cp437ToUnicode()[shown.ch], true, shown.fg, shown.bg};
            } else {
                needSymbols = true;
            }
        }
    if (!needSymbols) return cells;

    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        const std::uint32_t rgb = kVgaPalette[screen.pixels[i] & 15];
        rgba_[i * 4] = static_cast<std::uint8_t>(rgb >> 16);
        rgba_[i * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        rgba_[i * 4 + 2] = static_cast<std::uint8_t>(rgb);
        rgba_[i * 4 + 3] = 255;
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), kGraphicsWidth,
                                 kGraphicsHeight, kGraphicsWidth * 4);
    for (int y = 0; y < kGraphicsRows; ++y)
        for (int x = 0; x < kTextCols; ++x) {
            SymbolCell& out = cells[static_cast<std::size_t>(y * kTextCols + x)];
            if (out.pc) continue;
            out.ch = chafa_canvas_get_char_at(canvas_, x, y);
            if (colours_ == SymbolColours::None) continue;
            gint fg = -1, bg = -1;
            chafa_canvas_get_raw_colors_at(canvas_, x, y, &fg, &bg);
            out.fg = fg;
            out.bg = bg;
        }
    return cells;
}

}  // namespace tembrix
