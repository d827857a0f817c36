#pragma once
#include <span>

#include "screen/console.h"
#include "state/app_state.h"
#include "ui/menu_table.h"
namespace tembrix {

using AwsAction = void (*)(AppState&, Console&);

// The entries of the AWS menu.
std::span<const MenuEntry<AwsAction>> awsMenuEntries();

// The pull-down under "AWS": edit, import and save the stages.
void awsMenu(AppState& state, Console& con);

}  // namespace tembrix
