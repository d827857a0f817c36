#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/web/web_host.h"

namespace tembrix {

// The settings the page passes as arguments: --keys SCRIPT, --date
// MM-DD-YYYY, --mono. The page must start whatever it is given: a key script
// or a date that cannot be used is dropped with a line on err (today's date,
// no keys), and anything else is ignored.
WebOptions parseWebOptions(const std::vector<std::string>& args, std::ostream& err);

}  // namespace tembrix
