#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The times of a file's records held in memory, as a strided view.
class RecordTimes {
public:
    RecordTimes(const RecordTime* first, std::size_t count, std::size_t stride = sizeof(RecordTime))
        : first_(reinterpret_cast<const unsigned char*>(first)), count_(count), stride_(stride) {}
    RecordTimes(const std::vector<RecordTime>& times) : RecordTimes(times.data(), times.size()) {}
    std::size_t size() const { return count_; }
    const RecordTime& operator[](std::size_t i) const {
        return *reinterpret_cast<const RecordTime*>(first_ + i * stride_);
    }

private:
    const unsigned char* first_;
    std::size_t count_, stride_;
};

struct TimingOptions {
    bool typicalFormat = false;            // EPW, TMY3: always a typical year
    std::optional<double> utcOffsetHours;  // local standard time of stamps with an offset
};

// How the steps between records are counted: each record's time in seconds
// in its own year, or in one common year for a typical year, less its
// offset from UTC.
struct TimeScale {
    bool typicalYear = false;
    int commonYear = 0;

    std::int64_t seconds(const RecordTime& t) const;
};

// What the times of a file's records give.
struct Timing {
    bool timed = false;                 // every record had a time
    std::vector<std::int32_t> seconds;  // per record: the time it stands for (timeRecords only)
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
    TimeScale scale;             // how its steps are counted
};

// Times the records: each stands for the time until the next one; where
// that step exceeds three times the median of the 24 steps around it, it
// is a gap and the record stands for that median step; the last record
// stands for its local median step. A record without time makes the whole
// file untimed (an hour a record). Local stamps that skip an hour and repeat
// one, at most once a year each and months apart, are daylight-saving time:
// the two records there stand for their usual step.
Timing timeRecords(const RecordTimes& times, const TimingOptions& options);

// The same in parts, for a file read in chunks that are not held: a pass
// gathers TimeFacts and settleTiming takes them; a later pass walks the
// records with a StepWalk a chunk (each needing the times just around its
// chunk, which the facts keep) and finishTiming takes their tallies.

// What the times of a run of records (a chunk of a file, or all of it)
// tell before any record is weighed, found record by record and joined in
// file order with the runs around it.
class TimeFacts {
public:
    // Times kept at each end: the steps around a record reach 12 records
    // either way, and the first records' reach the 25th.
    static constexpr std::size_t kEnds = 25;

    void add(const RecordTime& t);
    // Appends the facts of the run that follows this one.
    void join(const TimeFacts& next);

    std::int64_t count() const { return count_; }
    // The times of the first and of the last records, up to kEnds each, in order.
    const std::vector<RecordTime>& head() const { return head_; }
    std::vector<RecordTime> tail() const;

private:
    friend Timing settleTiming(const TimeFacts& facts, const TimingOptions& options);
    struct MonthRun {
        std::int8_t month;
        std::int16_t year;
    };
    void addRun(MonthRun run);

    std::int64_t count_ = 0;
    bool untimed_ = false, offsetStamps_ = false, severalYears_ = false;
    // A calendar month comes back after another, or one month goes on into
    // another year: no months of one year.
    bool monthsRepeat_ = false;
    std::vector<MonthRun> months_;  // in order, while none repeats
    MonthRun last_{0, 0};           // of the last record with a time
    std::array<int, 12> sourceYear_{};
    std::vector<RecordTime> head_;
    std::array<RecordTime, kEnds> tail_{};  // a ring, the next time going to tailNext_
    std::size_t tailNext_ = 0;
};

// The timing of a file whose records' times gave facts, all but what
// weighing each record finds (its faults, median step, daylight-saving time).
Timing settleTiming(const TimeFacts& facts, const TimingOptions& options);

// A shift of the clock in a file's stamps: where it is seen (the record
// before it and the step around it), and where first.
struct ClockShift {
    static constexpr std::size_t kKept = 1024;  // more than any file has years

    std::int64_t count = 0;
    // What its steps would count as without daylight-saving time.
    std::int64_t duplicates = 0, orderFaults = 0, gaps = 0;
    std::int64_t at = 0;
    RecordTime first;
    std::vector<std::pair<std::int64_t, std::int64_t>> records;  // record and its usual step

    void note(const RecordTime& t, std::int64_t when, std::int64_t record, std::int64_t step);
    void join(const ClockShift& next);
};

// What weighing records found, added up in file order.
struct StepTally {
    std::int64_t duplicates = 0, orderFaults = 0, gaps = 0, longestGap = 0, gapSeconds = 0;
    ClockShift forward, back;
    std::map<std::int64_t, std::int64_t> sampledSteps;  // how often each was sampled, for the median

    void join(const StepTally& next);
};

// A record weighed: the time it stands for, unless the file turns out to be
// in daylight-saving time and the record is at a shift of its clock (then
// it stands for its usual step).
struct WeighedRecord {
    enum class Shift : std::uint8_t { None, Forward, Back };
    std::int64_t index;    // in the file
    std::int32_t seconds;  // the time it stands for
    std::int64_t usual;    // the median of the steps around it
    Shift shift;
};

// Weighs records [from, to) of a file of `records` timed ones, whose times
// are pushed in file order from firstNeeded() to lastNeeded(): each record
// is handed on as soon as the steps around it are known.
class StepWalk {
public:
    StepWalk(const TimeScale& scale, std::int64_t records, std::int64_t from, std::int64_t to);

    std::int64_t firstNeeded() const { return first_; }
    std::int64_t lastNeeded() const { return to_ > from_ ? reach(to_ - 1) : first_ - 1; }

    template <class Take>
    void push(const RecordTime& t, Take&& take) {
        store(t);
        while (next_ < to_ && reach(next_) <= pushed_) take(weigh(next_++));
    }
    const StepTally& tally() const { return tally_; }

private:
    static constexpr std::size_t kRing = 32;  // more than the 25 times around a record
    std::int64_t reach(std::int64_t i) const;
    void store(const RecordTime& t);
    WeighedRecord weigh(std::int64_t i);
    std::int64_t step(std::int64_t i) const { return at_[(i + 1) % kRing] - at_[i % kRing]; }
    std::int64_t usualStep(std::int64_t from, std::int64_t to) const;

    TimeScale scale_;
    std::int64_t records_, from_, to_, first_;
    std::int64_t next_, pushed_;
    std::int64_t sampleStride_;
    std::array<std::int64_t, kRing> at_{};
    std::array<RecordTime, kRing> times_{};
    std::int64_t runStep_ = 0, runLength_ = 0;  // the equal steps that end at the last pushed
    int dayYear_ = 0, dayMonth_ = 0, dayDay_ = 0;
    std::int64_t dayStart_ = 0;  // of the last date seen
    StepTally tally_;
};

// Adds what weighing all records found to a timing settled from facts.
void finishTiming(Timing& timing, const StepTally& tally);

// The most records at a shift of the clock in either direction that can
// still be daylight-saving time (0 where it cannot be, as in typical
// years): a record at one may stand for another time once all are weighed.
std::int64_t clockShiftsAtMost(const Timing& timing);

// The month (1-12) and hour (0-23) of a record's local standard time; month
// 0 and hour -1 for a record of an untimed file.
struct LocalClock {
    int month = 0, hour = -1;
};
LocalClock localClock(const RecordTime& time, const Timing& timing);

// The month and hour a record's time is written in: its local standard
// time in a timed file whose stamps carry no offsets.
inline LocalClock writtenClock(const RecordTime& t) { return {t.month, (t.seconds / 3600) % 24}; }

// "2019-03-10" of a record time.
std::string dateText(const RecordTime& t);

}  // namespace tembrix
