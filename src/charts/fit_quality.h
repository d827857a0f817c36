#pragma once
#include <string_view>

#include "models/cumulative_fit.h"
#include "screen/console.h"

namespace tembrix {

// Moves the cursor to row 23, column 56 and, when a curve exists, writes its
// R-squared line there.
void showFitQuality(Console& console, std::string_view fileName);
// The same for a chart's curve: its R-squared line unless it is straight lines.
void showFitQuality(Console& console, const CumulativeCurve& curve);

}  // namespace tembrix
