#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_host.h"

namespace tembrix {

// The settings of tembrix-window from its arguments (after the program name)
// and its environment (a NULL-terminated NAME=value list): NO_COLOR, SHELL,
// PAGER, PATH, TEMBRIX_WINDOW_SNAPSHOT. Returns the exit status when the
// program is to end at once (--help, --version, a usage error), having
// written what it prints to out or err.
std::optional<int> parseWindowOptions(const std::vector<std::string>& args, char** environment, WindowOptions& options,
                                      std::ostream& out, std::ostream& err);

}  // namespace tembrix
