#include "tools/hour_filter.h"
#include "textio/gcc_false_positives.h"

#include <charconv>

#include "textio/blanks.h"

namespace tembrix {

namespace {

struct Cycle {
    const char* option;  // "--months"
    const char* unit;    // "a month"
    int first;
    int last;
};

constexpr Cycle kMonths{"--months", "a month (1 to 12)", 1, 12};
constexpr Cycle kHours{"--hours", "an hour (0 to 23)", 0, 23};

[[noreturn]] void refuse(const Cycle& c, std::string_view text, const std::string& why) {
    throw FilterError(std::string(c.option) + " " + std::string(text) + ": " + why);
}

int parseValue(const Cycle& c, std::string_view whole, std::string_view item) {
    item = trimmedView(item);
    int value = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    TEMBRIX_GCC12_RESTRICT_OFF
    if (item.empty() || ec != std::errc() || end != item.data() + item.size())
        refuse(c, whole, "'" + std::string(item) + "' is not a number");
    TEMBRIX_GCC12_RESTRICT_ON
    if (value < c.first || value > c.last) refuse(c, whole, std::to_string(value) + " is not " + c.unit);
    return value;
}

// Bit v set for each value v the list names.
unsigned long parseList(const Cycle& c, std::string_view text) {
    unsigned long bits = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view item = text.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
        const std::size_t dash = item.find('-');
        // "-1" or "6-": a range with one end missing, not a number left empty.
        if (dash != std::string_view::npos &&
            (trimmedView(item.substr(0, dash)).empty() || trimmedView(item.substr(dash + 1)).empty())) {
            TEMBRIX_GCC12_RESTRICT_OFF
            refuse(c, text, "'" + std::string(trimmedView(item)) + "' is not " + c.unit + " or a range of them");
            TEMBRIX_GCC12_RESTRICT_ON
        }
        const int from = parseValue(c, text, item.substr(0, dash));
        const int to = dash == std::string_view::npos ? from : parseValue(c, text, item.substr(dash + 1));
        // A range wraps past the last value back to the first.
        for (int v = from;; v = v == c.last ? c.first : v + 1) {
            bits |= 1ul << v;
            if (v == to) break;
        }
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return bits;
}

}  // namespace

bool HourFilter::keeps(int month, int hour) const {
    return month >= 1 && month <= 12 && hour >= 0 && hour <= 23 && months.test(static_cast<std::size_t>(month)) &&
           hours.test(static_cast<std::size_t>(hour));
}

std::string HourFilter::describe() const {
    std::string text;
    if (!monthsText.empty()) text += "months " + monthsText;
    if (!hoursText.empty()) text += std::string(text.empty() ? "" : ", ") + "hours " + hoursText;
    return text.empty() ? "all hours" : text;
}

HourFilter makeHourFilter(std::string_view months, std::string_view hours) {
    HourFilter f;
    f.monthsText = std::string(trimmedView(months));
    f.hoursText = std::string(trimmedView(hours));
    f.months = f.monthsText.empty() ? std::bitset<13>().set().reset(0) : std::bitset<13>(parseList(kMonths, f.monthsText));
    f.hours = f.hoursText.empty() ? std::bitset<24>().set() : std::bitset<24>(parseList(kHours, f.hoursText));
    return f;
}

}  // namespace tembrix
