#pragma once
#include <string>
#include <string_view>

namespace tembrix {

// The value of NAME in a NULL-terminated NAME=value list (the process's
// environ, or a test's own), or empty; a null list holds nothing. Front-ends
// read their environment only through this, so their settings can be tested.
std::string environmentValue(char** environment, std::string_view name);

}  // namespace tembrix
