#pragma once
#include "state/app_state.h"
#include "textio/text_file.h"
namespace tembrix {

inline constexpr const char* kDefaultsFileName = "tembrix.dft";

// Reads tembrix.dft (working directory, else the data directory).
void loadDefaults(AppState& state, const FileContext& files);
// Writes tembrix.dft to the working directory, replacing it whole.
void saveDefaults(const AppState& state, const FileContext& files);

}  // namespace tembrix
