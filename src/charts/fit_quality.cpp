#include "charts/fit_quality.h"

#include "models/curve_fit.h"

namespace tembrix {

void showFitQuality(Console& console, std::string_view fileName) {
    console.moveCursor(23, 56);
    if (const CurveFit* fit = findCurveFit(fileName)) console.writeFormatted("R\xFD = #.#### ", {fit->rSquared}, true);
}

void showFitQuality(Console& console, const CumulativeCurve& curve) {
    console.moveCursor(23, 56);
    if (const std::optional<float> r2 = curve.rSquared()) console.writeFormatted("R\xFD = #.#### ", {*r2}, true);
}

}  // namespace tembrix
