#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tembrix {

// Columns first..last of one row, both included.
struct CellSpan {
    int first = 0;
    int last = 0;
    bool operator==(const CellSpan&) const = default;
};

// The pop-up menu that is open: its whole box (title, frame and hint
// included), where its items stand, the item highlighted and the keys that
// reach each item.
struct OpenMenu {
    int top = 0, bottom = 0;  // rows of the box
    CellSpan columns;
    int firstItemRow = 0;  // item i stands on firstItemRow + i - 1
    int items = 0;
    int current = 0;
    std::string hotKeys;  // the hot-key list the menu reads
    // [i - 1]: item i is a locked value line ("^"); the arrows pass over it.
    std::vector<bool> locked;
    bool operator==(const OpenMenu&) const = default;
};

// What the screen that waits for a key takes, kept with the screen so that a
// front-end can turn a pointer press into keys (ui/pointer_map.h).
struct KeyWait {
    enum class Kind : std::uint8_t {
        Unmapped,     // no key awaited, or none that a press stands for
        Preface,      // the preface page: only Enter leaves it
        PressAnyKey,  // "press a key"
        MenuBar,      // the main menu bar: barRow and barEntries
        PopUp,        // a pull-down, boxed or value menu: menu
        Typing,       // a line is being typed
        CrossHair,    // a cumulative chart's cross hair at pixel column crossHairX
    };
    Kind kind = Kind::Unmapped;
    int barRow = 0;
    std::vector<CellSpan> barEntries;  // entry i at [i - 1]
    OpenMenu menu;
    int crossHairX = 0;
    bool operator==(const KeyWait&) const = default;
};

}  // namespace tembrix
