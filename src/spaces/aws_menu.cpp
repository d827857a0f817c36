#include "spaces/aws_menu.h"

#include <array>

#include "spaces/aws_dialogue.h"
#include "spaces/aws_editor.h"

namespace tembrix {

namespace {

constexpr std::array<MenuEntry<AwsAction>, 4> kAwsMenu = {{
    {" A  Edit/View the AWS data ", "aA1", &editAws},
    {" B  Import the AWS data from file ", "Bb2", &importAws},
    {" C  Save current AWS data to file ", "Cc3", &saveAws},
    {" D  Return to main menu ", "dD4"},
}};

}  // namespace

std::span<const MenuEntry<AwsAction>> awsMenuEntries() { return kAwsMenu; }

void awsMenu(AppState& state, Console& con) {
    const int entry = pullDownMenu(state, con, 25, kAwsMenu, "AWS");
    const AwsAction action = actionOf(kAwsMenu, entry);
    if (!action) return;
    action(state, con);
    state.redrawMenu = 1;
}

}  // namespace tembrix
