#pragma once
#include <string>

namespace tembrix {

// Today's local date as MM-DD-YYYY, the form the program shows.
std::string localDateText();

// True when text is MM-DD-YYYY naming a day of the calendar (02-29 only in
// leap years), as a front-end's date option must.
bool validDate(const std::string& text);

}  // namespace tembrix
