#include "spaces/stage_width.h"

#include "textio/number_format.h"

namespace tembrix {

float computeStageWidth(const ProductionSpace& ps, int stageCount) {
    if (stageCount == 0) return 0;
    const int span = roundToInt(static_cast<double>(ps.maxTemperature) - ps.minTemperature);
    return static_cast<float>(span / stageCount);
}

}  // namespace tembrix
