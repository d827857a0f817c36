#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "screen/pc_screen.h"

namespace tembrix {

// The page's own file viewer, standing in for the PC's `list`: the file's
// lines on the 80 x 25 text screen, 24 at a time, a status line at the foot.
// Up/Down scroll a line, PgUp/PgDn a page, Home/End go to the top and the
// foot, Left/Right scroll sideways by 8 columns, Esc ends it.
class TextViewer {
public:
    static constexpr int kPageRows = kTextRows - 1;

    TextViewer(std::string name, std::string_view bytes);
    // Acts on a key; false when the key ends the viewer.
    bool press(const std::string& key);
    PcScreen screen() const;
    int top() const { return top_; }
    int left() const { return left_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }

private:
    void scrollTo(int top, int left);

    std::string name_;
    std::vector<std::string> lines_;  // tabs expanded, line ends removed
    int widest_ = 0;
    int top_ = 0;
    int left_ = 0;
};

// A text screen with these lines from row 2, column 3, grey on black: what
// the page shows in place of a command the browser cannot run. Any key (and
// so any press) ends it.
PcScreen noticeScreen(const std::vector<std::string>& lines);

}  // namespace tembrix
