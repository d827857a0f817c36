#include "spaces/aws_menu.h"

#include <array>
#include <string>

#include "textio/number_format.h"
#include "ui/popup_menu.h"
#include "spaces/aws_editor.h"
#include "spaces/aws_file.h"

namespace tembrix {

namespace {

constexpr std::array<const char*, 4> kAwsItems = {
    " A  Edit/View the AWS data ",
    " B  Import the AWS data from file ",
    " C  Save current AWS data to file ",
    " D  Return to main menu ",
};
constexpr const char* kAwsHotKeys = "aA101@Bb202@Cc303@dD404@";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void awsMenu(AppState& state, Console& con) {
    // The title is the bar label that opened the menu.
    const int entry = roundToInt(state.menuChoice);
    state.menuLines[0] = entry >= 1 && entry < static_cast<int>(state.menuLines.size())
                             ? trimmed(state.menuLines[entry])
                             : std::string("AWS");
    for (std::size_t i = 0; i < kAwsItems.size(); ++i) state.menuLines[i + 1] = kAwsItems[i];
    state.menuChoice = static_cast<float>(kAwsItems.size());
    popupMenu(state, con, 25, 1, "BAR", kAwsHotKeys);
    con.setColor(state.normalFg(), state.normalBg());
    switch (roundToInt(state.menuChoice)) {
        case 1: editAws(state, con); break;
        case 2: importAws(state, con); break;
        case 3: saveAws(state, con); break;
        default: return;
    }
    state.redrawMenu = 1;
}

}  // namespace tembrix
