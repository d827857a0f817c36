#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script_runner.h"

namespace tembrix {

// The settings of tembrix-script from its arguments (after the program
// name): the directory and date checked, the key script read from --keys or
// --keys-file and checked. It reads no environment, so a run depends on its
// arguments alone. Returns the exit status when the program is to end at once
// (--help, --version, a usage error), having written what it prints to out or
// err.
std::optional<int> parseScriptOptions(const std::vector<std::string>& args, ScriptOptions& options, std::ostream& out,
                                      std::ostream& err);

}  // namespace tembrix
