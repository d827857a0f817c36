/*
 * Formats today's local date and checks a date text of the same month-day-year form against the
 * Gregorian calendar.
 */
#include "host/local_date.h"

#include <ctime>

namespace tembrix {

std::string localDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

bool validDate(const std::string& d) {
    if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
    // With every other position known to be a digit, the stoi calls below cannot throw.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    const int month = std::stoi(d.substr(0, 2));
    const int day = std::stoi(d.substr(3, 2));
    const int year = std::stoi(d.substr(6, 4));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This must come before the table lookup, which month 0 or 13 would take out of bounds.
    if (month < 1 || month > 12) return false;
    return day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace tembrix
