#include "charts/fit_quality.h"

#include "models/curve_fit.h"

namespace tembrix {

void showFitQuality(Console& console, std::string_view fileName) {
    console.moveCursor(23, 56);
    if (const CurveFit* fit = findCurveFit(fileName))
        console.writeFormatted("R\xFD = #.#### ", {fit->rSquared}, true);
}

}  // namespace tembrix
