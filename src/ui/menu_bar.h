#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

// The menu bar engine: draws the bar at `row` and its description line at
// row + 1, lets the user move the highlight and returns the entry chosen with
// Enter. Entries 1..count of `lines` hold the descriptions on entry and the
// labels on return.
int menuBar(AppState& state, Console& con, int row, int count, int current, std::string_view barText,
            std::array<std::string, 21>& lines);

// The labels of a bar's text "1.City@2.Prod.Space@...", entries 1..count
// (entry 0 empty): each field after the point that follows its number.
std::vector<std::string> barLabels(int count, std::string_view barText);

// The bar's hot-key text: for each label its hot letter (the first capital,
// else the first character) and that letter in lower case, then the entry's
// number and "@".
std::string barHotKeys(const std::vector<std::string>& labels);

}  // namespace tembrix
