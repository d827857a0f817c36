#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminal_host.h"

namespace tembrix {

// The settings of tembrix from its arguments (after the program name) and
// its environment (a NULL-terminated NAME=value list): NO_COLOR, SHELL,
// PAGER, PATH, TEMBRIX_GRAPHICS. The graphics mode itself is chosen later,
// from the override and what the terminal tells. Returns
// the exit status when the program is to end at once (--help, --version, a
// usage error), having written what it prints to out or err.
std::optional<int> parseTerminalOptions(const std::vector<std::string>& args, char** environment,
                                        TerminalOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tembrix
