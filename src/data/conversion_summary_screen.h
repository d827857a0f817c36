#pragma once
#include <string>
#include <vector>

#include "files/conversion_summary.h"
#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

// The summary of a weather file's conversion on one text screen, warnings
// in the key-hint colour. With offerAsRecorded (a conversion that spread
// coarse readings) the screen says that key A bins them as recorded instead.
void drawConversionSummary(const AppState& state, Console& con, const std::string& fileName,
                           const std::vector<SummaryLine>& lines, bool offerAsRecorded = false);

// The summary drawn, until a key is pressed; whether it was A when offered.
bool showConversionSummary(AppState& state, Console& con, const std::string& fileName,
                           const std::vector<SummaryLine>& lines, bool offerAsRecorded = false);

}  // namespace tembrix
