#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// Names and messages from the command line and the file system as they may
// reach a terminal: every control byte (below 0x20, and 0x7F) becomes '?',
// so a file name cannot move the cursor or change the terminal's state.
std::string printableText(std::string_view text);

// The same for a UTF-8 terminal: the text is decoded as UTF-8, and the
// controls U+0000 to U+001F (but tab), U+007F to U+009F (CSI among them)
// and every byte outside a well-formed sequence become '?', so what is
// printed is valid UTF-8 and a name's letters ("\xC3\x84", U+00C4) still show.
std::string printableUtf8Text(std::string_view text);
// The same for text of several lines: LF and CR LF stay.
std::string printableUtf8Lines(std::string_view text);

}  // namespace tembrix
