#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// A record's time as its file writes it.
// Small, since a file's records are held until their times are settled.
struct RecordTime {
    std::int16_t year = 0;
    std::int8_t month = 0, day = 0;  // month 0: the record has no time
    std::int32_t seconds = 0;        // of the day, 0 to 86400 (an hour 24 ends the day)
    std::int16_t offsetMinutes = 0;  // a stamp's offset from UTC
    bool hasOffset = false;
};

// "YYYY-MM-DD HH:MM[:SS]" (or "T" between, "/" for "-"), "MM/DD/YYYY HH:MM",
// "DD.MM.YYYY HH:MM", each with an optional "Z" or "+HH:MM" / "-HH:MM"
// (or "+HHMM", "+HH") after it; nothing when the text is none of these.
std::optional<RecordTime> parseStamp(std::string_view text);

// A date ("YYYY-MM-DD", "MM/DD/YYYY", "DD.MM.YYYY") and a clock ("HH:MM[:SS]",
// up to 24:00) in fields of their own.
std::optional<RecordTime> parseDateAndClock(std::string_view date, std::string_view clock);

// The times of a file's records, wherever they are held: a strided view,
// or the parts of a file read apart one after the other.
class RecordTimes {
public:
    RecordTimes(const RecordTime* first, std::size_t count, std::size_t stride = sizeof(RecordTime))
        : first_(reinterpret_cast<const unsigned char*>(first)), count_(count), stride_(stride) {}
    RecordTimes(const std::vector<RecordTime>& times) : RecordTimes(times.data(), times.size()) {}
    explicit RecordTimes(const std::vector<std::vector<RecordTime>>& parts) : RecordTimes(nullptr, 0) {
        for (const std::vector<RecordTime>& part : parts) {
            if (part.empty()) continue;
            starts_.push_back(count_);
            parts_.push_back(part.data());
            count_ += part.size();
        }
    }
    std::size_t size() const { return count_; }
    const RecordTime& operator[](std::size_t i) const {
        if (parts_.empty()) return *reinterpret_cast<const RecordTime*>(first_ + i * stride_);
        const auto k =
            static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
        return parts_[k][i - starts_[k]];
    }

private:
    const unsigned char* first_;
    std::size_t count_, stride_;
    std::vector<std::size_t> starts_;  // of each part
    std::vector<const RecordTime*> parts_;
};

struct TimingOptions {
    bool typicalFormat = false;            // EPW, TMY3: always a typical year
    std::optional<double> utcOffsetHours;  // local standard time of stamps with an offset
};

// What the times of a file's records give.
struct Timing {
    bool timed = false;                 // every record had a time
    std::vector<std::int32_t> seconds;  // per record: the time it stands for
    bool typicalYear = false;           // timed by month, day and hour within one year
    std::array<int, 12> sourceYear{};   // typical years: each month's source year (0: none, -1: several)
    std::int64_t medianStep = 0;        // seconds
    std::int64_t gaps = 0, longestGap = 0, gapSeconds = 0;
    std::int64_t duplicates = 0, orderFaults = 0;
    bool offsetStamps = false;   // the stamps carry UTC offsets
    bool localTime = true;       // month and hour are local standard time
    double utcOffsetHours = 0;   // of that local time, for stamps with offsets
    std::int64_t shift = 0;      // seconds from UTC to it
    std::string daylightSaving;  // "forward 2019-03-10, back 2019-11-03" when the stamps are in DST
    RecordTime first, last;      // the period, in the file's order
};

// Times the records: each stands for the time until the next one; where
// that step exceeds three times the median of the 24 steps around it, it
// is a gap and the record stands for that median step; the last record
// stands for its local median step. A record without time makes the whole
// file untimed (an hour a record). Local stamps that skip an hour and repeat
// one, at most once a year each and months apart, are daylight-saving time:
// the two records there stand for their usual step.
Timing timeRecords(const RecordTimes& times, const TimingOptions& options);

// The month (1-12) and hour (0-23) of a record's local standard time; month
// 0 and hour -1 for a record of an untimed file.
struct LocalClock {
    int month = 0, hour = -1;
};
LocalClock localClock(const RecordTime& time, const Timing& timing);

// "2019-03-10" of a record time.
std::string dateText(const RecordTime& t);

}  // namespace tembrix
