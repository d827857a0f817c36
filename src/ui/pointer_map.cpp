#include "ui/pointer_map.h"

#include "host/keys.h"
#include "ui/hot_keys.h"
#include "ui/menu_keys.h"

namespace tembrix {

namespace {

struct Place {
    int row = 0, column = 0;  // the cell
    int x = 0;                // the pixel column
};

// The cell and pixel column of a press; none off the screen in force.
bool placeOf(const PcScreen& screen, PointerPress press, Place& place) {
    if (press.pixel) {
        const int height = screen.rows() * kCellHeight;
        if (press.columnOrX < 0 || press.columnOrX >= kGraphicsWidth || press.rowOrY < 0 || press.rowOrY >= height)
            return false;
        place = {press.rowOrY / kCellHeight + 1, press.columnOrX / kCellWidth + 1, press.columnOrX};
        return true;
    }
    if (press.rowOrY < 1 || press.rowOrY > screen.rows() || press.columnOrX < 1 || press.columnOrX > kTextCols)
        return false;
    place = {press.rowOrY, press.columnOrX, (press.columnOrX - 1) * kCellWidth + kCellWidth / 2};
    return true;
}

bool within(const CellSpan& span, int column) { return column >= span.first && column <= span.last; }

PointerKeys barKeys(const KeyWait& wait, const Place& at) {
    if (at.row != wait.barRow) return {};
    for (std::size_t i = 0; i < wait.barEntries.size() && i < 9; ++i)
        if (within(wait.barEntries[i], at.column)) return {{std::to_string(i + 1), std::string(1, kEnter)}};
    return {};
}

// The first key of the item's own field in the hot-key list that reaches the
// item by itself; empty when none does.
std::string hotKeyFor(const std::string& hotKeys, int item) {
    std::size_t start = 0;
    for (int n = 1; n < item; ++n) {
        start = hotKeys.find('@', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const auto end = hotKeys.find('@', start);
    if (end == std::string::npos || end < start + 2) return {};
    const HotKeys lookup(hotKeys);
    for (std::size_t i = start; i + 2 < end; ++i) {
        const std::string key(1, hotKeys[i]);
        if (lookup.entryOf(key) == item) return key;
    }
    return {};
}

// The arrows from the highlighted item to the item, the shorter way round.
std::vector<std::string> arrowsTo(const OpenMenu& menu, int item) {
    std::vector<std::string> best;
    for (const bool down : {true, false}) {
        std::vector<std::string> keys;
        OpenMenu walk = menu;
        while (walk.current != item && static_cast<int>(keys.size()) <= menu.items) {
            walk.current = nextMenuItem(walk, down);
            keys.push_back(down ? kKeyDown : kKeyUp);
        }
        if (walk.current == item && (best.empty() || keys.size() < best.size())) best = std::move(keys);
    }
    return best;
}

PointerKeys popUpKeys(const OpenMenu& menu, const Place& at) {
    const int item = at.row - menu.firstItemRow + 1;
    if (!within(menu.columns, at.column) || item < 1 || item > menu.items) return {};
    if (item <= static_cast<int>(menu.locked.size()) && menu.locked[item - 1]) return {};
    PointerKeys result;
    if (const std::string key = hotKeyFor(menu.hotKeys, item); !key.empty())
        result.keys.push_back(key);
    else if (item != menu.current) {
        result.keys = arrowsTo(menu, item);
        if (result.keys.empty()) return {};
    }
    result.keys.emplace_back(1, kEnter);
    return result;
}

}  // namespace

PointerKeys pointerKeys(const PcScreen& screen, PointerPress press) {
    Place at;
    if (!placeOf(screen, press, at)) return {};
    const KeyWait& wait = screen.wait;
    switch (wait.kind) {
    case KeyWait::Kind::Preface: return {{std::string(1, kEnter)}};
    case KeyWait::Kind::PressAnyKey: return {{" "}};
    case KeyWait::Kind::MenuBar: return barKeys(wait, at);
    case KeyWait::Kind::PopUp: return popUpKeys(wait.menu, at);
    case KeyWait::Kind::CrossHair:
        if (at.x == wait.crossHairX) return {};
        return {{at.x < wait.crossHairX ? kKeyLeft : kKeyRight}, true};
    case KeyWait::Kind::Unmapped:
    case KeyWait::Kind::Typing: break;
    }
    return {};
}

}  // namespace tembrix
