#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// Names and messages from the command line and the file system as they may
// reach a terminal: every control byte (below 0x20, and 0x7F) becomes '?',
// so a file name cannot move the cursor or change the terminal's state.
std::string printableText(std::string_view text);

}  // namespace tembrix
