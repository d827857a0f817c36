#include "files/station_file_check.h"

#include <cmath>
#include <cstdio>

namespace tembrix {

std::string StationFileCheck::warning() const {
    if (textLine > 0) return "Check " + name + ": line " + std::to_string(textLine) + " holds text where a number belongs";
    if (!checkShares || !readToEnd || std::abs(shares - 100) <= kShareTolerance) return {};
    char sum[64];
    std::snprintf(sum, sizeof sum, "%.1f", shares);
    return "Check " + name + ": its shares add up to " + sum + " %, not 100";
}

}  // namespace tembrix
