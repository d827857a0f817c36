#include "files/hour_filter.h"

#include <charconv>
#include <string>
#include <vector>

#include "textio/blanks.h"
#include "textio/gcc_false_positives.h"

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
    throw FilterError(std::string(c.option) + " " + std::string(text) + ": " + why, why);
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

// The items of a list: separated by commas or blanks (the program's value
// entry takes no commas); blanks next to a comma or a range's dash only
// space the text.
std::vector<std::string> listItems(std::string_view text) {
    text = trimmedView(text, " \t");
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            joined += text[i];
            continue;
        }
        const std::size_t next = text.find_first_not_of(" \t", i);
        const bool beforeMark = next != std::string_view::npos && (text[next] == '-' || text[next] == ',');
        const bool afterMark = !joined.empty() && (joined.back() == '-' || joined.back() == ',');
        if (!beforeMark && !afterMark) joined += ',';
        i = next - 1;
    }
    std::vector<std::string> items;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = joined.find(',', pos);
        items.push_back(joined.substr(pos, comma == std::string::npos ? comma : comma - pos));
        if (comma == std::string::npos) return items;
        pos = comma + 1;
    }
}

// Bit v set for each value v the list names.
unsigned long parseList(const Cycle& c, std::string_view text) {
    unsigned long bits = 0;
    for (const std::string& whole : listItems(text)) {
        const std::string_view item = whole;
        const std::size_t dash = item.find('-');
        // "-1" or "6-": a range with one end missing, not a number left empty.
        if (dash != std::string_view::npos && (item.substr(0, dash).empty() || item.substr(dash + 1).empty())) {
            TEMBRIX_GCC12_RESTRICT_OFF
            refuse(c, text, "'" + whole + "' is not " + c.unit + " or a range of them");
            TEMBRIX_GCC12_RESTRICT_ON
        }
        const int from = parseValue(c, text, item.substr(0, dash));
        const int to = dash == std::string_view::npos ? from : parseValue(c, text, item.substr(dash + 1));
        // A range wraps past the last value back to the first.
        for (int v = from;; v = v == c.last ? c.first : v + 1) {
            bits |= 1ul << v;
            if (v == to) break;
        }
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
    // The lists as the items read, so one filter is named one way.
    const auto canonical = [](std::string_view text) {
        std::string joined;
        for (const std::string& item : listItems(text)) joined += (joined.empty() ? "" : ",") + item;
        return joined;
    };
    months = trimmedView(months);
    hours = trimmedView(hours);
    f.months = months.empty() ? std::bitset<13>().set().reset(0) : std::bitset<13>(parseList(kMonths, months));
    f.hours = hours.empty() ? std::bitset<24>().set() : std::bitset<24>(parseList(kHours, hours));
    f.monthsText = canonical(months);
    f.hoursText = canonical(hours);
    return f;
}

}  // namespace tembrix
