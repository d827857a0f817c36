#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "screen/key_wait.h"

namespace tembrix {

inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // 0-15
    std::uint8_t bg = 0;  // 0-15, 8-15 shown bright
    bool blink = false;
    bool operator==(const Cell&) const = default;
};

// The whole visible state of the PC: what every front-end presents and what
// the headless driver dumps. Plain data; only the Console writes it.
struct PcScreen {
    int mode = 0;  // 0: 80 x 25 text screen, 12: 640 x 480 graphics screen
    std::array<Cell, kTextCols * kTextRows> text{};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kGraphicsWidth * kGraphicsHeight, 0);
    // Characters written on the graphics screen, so charts read back as text.
    std::array<Cell, kTextCols * kGraphicsRows> shadow{};
    int cursorRow = 1;
    int cursorCol = 1;
    bool cursorVisible = false;  // shown while a line is being typed
    std::uint64_t version = 0;   // bumped on every change, so hosts present only changes
    KeyWait wait;                // what the program, waiting for a key, takes

    Cell& textCell(int row, int col) { return text[(row - 1) * kTextCols + (col - 1)]; }
    const Cell& textCell(int row, int col) const { return text[(row - 1) * kTextCols + (col - 1)]; }
    Cell& shadowCell(int row, int col) { return shadow[(row - 1) * kTextCols + (col - 1)]; }
    const Cell& shadowCell(int row, int col) const { return shadow[(row - 1) * kTextCols + (col - 1)]; }
    std::uint8_t pixel(int x, int y) const { return pixels[y * kGraphicsWidth + x]; }
    int rows() const { return mode == 12 ? kGraphicsRows : kTextRows; }
    // The cell grid of the screen in force: text cells or the graphics shadow grid.
    const Cell& cellAt(int row, int col) const { return mode == 12 ? shadowCell(row, col) : textCell(row, col); }
};

// The standard VGA palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace tembrix
