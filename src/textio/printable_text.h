#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// Names and messages from the command line and the file system as they may
// reach a terminal: every control byte (below 0x20, and 0x7F) becomes '?',
// so a file name cannot move the cursor or change the terminal's state.
std::string printableText(std::string_view text);

// The same for a UTF-8 terminal (standard error): the two-byte forms of the
// C1 controls (U+0080 to U+009F, among them CSI) become '?' as well. Other
// bytes stay, so a name's UTF-8 letters still show.
std::string printableUtf8Text(std::string_view text);

}  // namespace tembrix
