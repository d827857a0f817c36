#pragma once
#include <string>
#include <vector>

#include "screen/console.h"
#include "state/app_state.h"

namespace tembrix {

// Designs that the index passes take as they are but answer wrongly for:
// the EEI pass expects the stages in ascending order of temperature (it
// stops after the last stage's lower right corner and joins stage h to
// h + 1 only between LR(h) and LL(h + 1)), and a PS whose minimum exceeds its
// maximum holds no point. Each warning is one short line that fits the
// status row.
std::vector<std::string> stageWarnings(const AcceptableWeatherSpace& aws);
std::vector<std::string> psWarnings(const ProductionSpace& ps);
// The PS warnings, then the stage warnings.
std::vector<std::string> designWarnings(const ProductionSpace& ps, const AcceptableWeatherSpace& aws);

// Shows the first warning on the status row until a key is pressed; nothing
// when there is none.
void showFirstWarning(Console& con, const std::vector<std::string>& warnings);

}  // namespace tembrix
