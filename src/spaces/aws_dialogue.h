#pragma once
#include <string>
#include <string_view>

#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

inline constexpr const char* kSavePrompt = "Enter filename (*.AWS) to SAVE current AWS data : ";
inline constexpr const char* kImportPrompt = "Enter filename (*.AWS) to IMPORT  AWS data : ";
inline constexpr const char* kImportCountRefused = " Not imported: the number of stages must be 0 to 6 ";

// Shows a refusal on the status row until a key is pressed, then erases it;
// the colours in force are kept.
void refuseOnStatusRow(Console& con, std::string_view message);

// The file-name dialogue of saving and importing, on rows 12 to 24: the
// "*.AWS" listing, then the prompt. Returns the file name, or empty when the
// user answered with Enter alone.
std::string askAwsFileName(Console& con, std::string_view prompt);

// The "Save" and "Import" entries of the AWS menu.
void saveAws(AppState& state, Console& con);
void importAws(AppState& state, Console& con);

}  // namespace tembrix
