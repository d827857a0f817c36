#pragma once
#include <string_view>

#include "screen/console.h"

namespace tembrix {

// A single-line frame over the whole width from row `top` to row `bottom` on
// the text screen (switching to it if needed). The inside is not cleared and
// the colours stay set for the caller.
void drawFrame(Console& con, int top, int bottom, double foreground, double background);

// Writes the text centred on the cursor's row in that foreground colour, the
// blanks before it in the current background, then ends the line.
void writeCentred(Console& con, std::string_view text, double colour);

}  // namespace tembrix
