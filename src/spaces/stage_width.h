#pragma once
#include "state/app_state.h"

namespace tembrix {

// The width in whole degrees of each of the equal strips into which the PS is
// drawn, one per stage: the rounded PS temperature span divided by the stage
// count, truncated. With no stages there are no strips: 0.
float computeStageWidth(const ProductionSpace& ps, int stageCount);

}  // namespace tembrix
