#pragma once
#include <string_view>

#include "screen/console.h"

namespace tembrix {

// Moves the cursor to row 23, column 56 and, when a curve exists, writes its
// R-squared line there.
void showFitQuality(Console& console, std::string_view fileName);

}  // namespace tembrix
