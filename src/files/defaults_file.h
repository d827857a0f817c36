#pragma once
#include "state/app_state.h"
#include "textio/text_file.h"
namespace tembrix {

inline constexpr const char* kDefaultsFileName = "tembrix.dft";

// Reads tembrix.dft (working directory, else the data directory). False
// when its stage count lies outside 0 to 6: its stages are then refused, as
// an AWS file's would be, and the stages in force stay; the rest is taken.
bool loadDefaults(AppState& state, const FileContext& files);
// Writes tembrix.dft to the working directory, replacing it whole.
void saveDefaults(const AppState& state, const FileContext& files);

}  // namespace tembrix
