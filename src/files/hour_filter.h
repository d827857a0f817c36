#pragma once
#include <bitset>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tembrix {

// A list of months or hours that cannot be read; the message names the
// option and the list, the reason says only why.
class FilterError : public std::invalid_argument {
public:
    FilterError(const std::string& message, std::string reason)
        : std::invalid_argument(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Which hours of the weather a station set is made of: months 1-12 and the
// hours 0-23 of the records' own local standard time.
struct HourFilter {
    std::bitset<13> months;  // 1..12
    std::bitset<24> hours;   // 0..23
    std::string monthsText;  // as given, empty for all months
    std::string hoursText;   // as given, empty for all hours

    bool keepsAll() const { return monthsText.empty() && hoursText.empty(); }
    bool keeps(int month, int hour) const;
    // "months 6-9, hours 8-17", for the header lines of the files.
    std::string describe() const;
};

// Each list is numbers and ranges separated by commas or blanks; a range A-B with A
// above B wraps past the end ("11-2" is 11, 12, 1, 2; "22-5" is 22 to 5).
// An empty list keeps all. Throws FilterError: "--months 6-13: 13 is not a
// month (1 to 12)".
HourFilter makeHourFilter(std::string_view months, std::string_view hours);

}  // namespace tembrix
