#include "files/station_file_check.h"

#include <cmath>
#include <cstdio>

namespace tembrix {

std::string StationFileCheck::warning() const {
    const auto atLine = [&](int line, const char* what) {
        return "Check " + name + ": line " + std::to_string(line) + what;
    };
    if (textLine > 0) return atLine(textLine, " holds text where a number belongs");
    if (orderLine > 0) return atLine(orderLine, " is out of temperature order");
    if (negativeLine > 0) return atLine(negativeLine, " holds a negative share");
    if (!checkShares || !readToEnd || std::abs(shares - 100) <= kShareTolerance) return {};
    char sum[64];
    std::snprintf(sum, sizeof sum, "%.1f", shares);
    return "Check " + name + ": its shares add up to " + sum + " %, not 100";
}

namespace {

void takeFirst(int& line, int other) {
    if (other > 0 && (line == 0 || other < line)) line = other;
}

}  // namespace

void StationFileCheck::merge(const StationFileCheck& other) {
    takeFirst(textLine, other.textLine);
    takeFirst(orderLine, other.orderLine);
    takeFirst(negativeLine, other.negativeLine);
}

}  // namespace tembrix
