#pragma once
#include <string>

namespace tembrix {

// Today's local date as MM-DD-YYYY, the form the program shows.
std::string localDateText();

}  // namespace tembrix
