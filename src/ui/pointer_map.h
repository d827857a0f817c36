#pragma once
#include <string>
#include <vector>

#include "screen/pc_screen.h"

namespace tembrix {

// A pointer press (mouse button, pen or touch) on the screen: at a text cell
// (row and column from 1, as a terminal reports it) or at a pixel of the
// 640 x 400 text screen or the 640 x 480 graphics screen (as a window or a
// canvas reports it).
struct PointerPress {
    static PointerPress atCell(int row, int column) { return {row, column, false}; }
    static PointerPress atPixel(int x, int y) { return {y, x, true}; }
    int rowOrY = 0;
    int columnOrX = 0;
    bool pixel = false;
};

// What a press stands for: the keys to deliver one after another, each as a
// keystroke of its own (an empty poll between two, never as a key held
// down); repeat: while the press is held, the front-end presses again at the
// same place after each key has been handled.
struct PointerKeys {
    std::vector<std::string> keys;
    bool repeat = false;
    bool operator==(const PointerKeys&) const = default;
};

// The keys a user would type to do at that place what the screen offers
// there, read from screen.wait: a main-bar entry is its digit and Enter; a
// pop-up item is its first hot key that reaches it (else the arrows from the
// highlighted item) and Enter; the preface is Enter, another "press a key"
// screen Space; on a cumulative chart a press left or right of the cross
// hair is one Left or Right, repeated while held. Nothing outside an open
// pop-up, nothing while a line is typed, nothing off the screen.
PointerKeys pointerKeys(const PcScreen& screen, PointerPress press);

}  // namespace tembrix
