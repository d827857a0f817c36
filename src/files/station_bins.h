#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "files/prb_file.h"
#include "files/reading_resolution.h"
#include "files/reading_spread.h"
#include "files/wet_bulb_memo.h"

namespace tembrix {

// One valid record of weather: dry bulb in degC, relative humidity in per
// cent, station pressure in pascal; its month and hour when the file has
// times, the time it stands for, and the dew point in degC when the file
// gives one.
struct HourlyObservation {
    double temperature;
    double humidity;
    double pressure;
    int month = 0;                // 1-12
    int hour = -1;                // 0-23, the hour of the record's local standard time (24:00 is 0)
    std::int64_t seconds = 3600;  // the time the record stands for
    double dewPoint = std::numeric_limits<double>::quiet_NaN();
};

// Counts are integer units so that sums of spread samples do not depend on
// their order: a record binned as recorded is worth this many for each
// second it stands for, and the samples of a spread record (1, 10 or 100 of
// them) share them.
inline constexpr std::int64_t kUnitsPerSecond = 100;
inline constexpr std::int64_t kUnitsPerHour = 3600 * kUnitsPerSecond;

// Hours per whole-unit class: a flat array over the classes that weather
// can have, and a map for any class outside them, so none is lost.
class ClassCounts {
public:
    ClassCounts(int lowest, int highest) : lowest_(lowest), counts_(static_cast<std::size_t>(highest - lowest + 1)) {}

    void add(int k, std::int64_t n = 1) {
        const auto i = static_cast<std::size_t>(static_cast<unsigned>(k - lowest_));
        if (k >= lowest_ && i < counts_.size())
            counts_[i] += n;
        else
            outside_[k] += n;
    }
    void add(const ClassCounts& other);
    std::int64_t count(int k) const;
    // The first and last class with hours; nothing when there are none.
    std::optional<std::pair<int, int>> range() const;
    // The classes with hours, ascending, with their hours.
    std::vector<std::pair<int, std::int64_t>> entries() const;

private:
    int lowest_;
    std::vector<std::int64_t> counts_;
    std::map<int, std::int64_t> outside_;
};

// How the wet bulb of an hour is found.
enum class WetBulbMethod {
    Classes,    // only as exactly as its class and its depression's class need
    Bisection,  // to 0.001 degC every time, each spread sample alone: the reference the classes agree with
};

// Time counted per whole-unit class, in seconds: each record's values are
// rounded to the nearest whole degree or per cent, halves to the even
// neighbour, as every rounding of the program, and it adds the time it
// stands for. Memory depends on neither the hours nor the
// classes met. Bins filled apart (one per thread) add up to the bins of all
// their hours. Bins that do not spread also tally every hour for the
// readings' resolution (spreading follows the survey that judged it).
// Aligned to a cache line: parts side by side in a vector, each written by
// its own thread at every hour, then share no line.
class alignas(64) StationBins {
public:
    explicit StationBins(WetBulbMethod method = WetBulbMethod::Classes);
    // Bins that spread the hours of the coarse months of `resolution` over
    // their reading steps, the other hours as recorded.
    explicit StationBins(const ReadingResolution& resolution, WetBulbMethod method = WetBulbMethod::Classes);

    void add(const HourlyObservation& hour);
    // Hours added as one by one; remembered shares of spread hours and
    // classes of wet bulbs are then fetched from memory side by side rather
    // than each after the last (one by one, wet bulbs are not remembered:
    // waiting for each slot costs more than solving).
    void add(std::span<const HourlyObservation> hours);
    void add(const StationBins& other);
    // Empty bins that bin as these do, for a share of the same hours (one
    // thread's): they remember spread hours together.
    StationBins emptyPart() const;

    // The units counted, and the hours of time they stand for.
    std::int64_t units() const { return units_; }
    double hours() const { return static_cast<double>(units_) / static_cast<double>(kUnitsPerHour); }
    // Units per (temperature, humidity) cell with any, ascending
    // temperature then humidity.
    std::vector<std::pair<std::pair<int, int>, std::int64_t>> cells() const;
    std::size_t cellCount() const;
    // Units per class of one variable.
    const ClassCounts& classes(PrbVariable variable) const;
    const ResolutionSurvey& survey() const { return survey_; }
    // How these bins treat coarse readings; nothing spread when not given.
    const ReadingResolution& resolution() const { return resolution_; }

private:
    // The classes of a wet bulb and its depression, solved: every wet bulb
    // of the binning is found here, or in the memo where it was found before.
    WetBulbClasses wetBulbClasses(double temperature, double humidity, double pressure);
    // With the sample's key in the wet bulbs' memo, or 0 to solve it.
    void addSample(double temperature, double humidity, double pressure, std::int64_t units, std::uint64_t key = 0);
    void addCell(int temperature, int humidity, std::int64_t units);
    void addClasses(const SampleClasses& c, std::int64_t units);
    void addShares(const HourShares& shares, std::int64_t units);
    // The key an hour is remembered under (its spread key, or its wet
    // bulb's), its slot asked for; 0 when it has none.
    std::uint64_t keyAhead(const HourlyObservation& hour);
    // The hour with its key (0: not remembered).
    void addKeyed(const HourlyObservation& hour, std::uint64_t key);
    void addSpread(const HourlyObservation& hour, const SourceResolution& r, std::uint64_t key);

    WetBulbMethod method_;
    std::int64_t units_ = 0;
    std::vector<std::int64_t> cells_;  // flat, temperature by humidity
    std::map<std::pair<int, int>, std::int64_t> outsideCells_;
    std::array<ClassCounts, 4> classes_;
    ResolutionSurvey survey_;
    ReadingResolution resolution_;
    std::shared_ptr<SpreadMemo> spreadMemo_;    // for bins that spread by classes
    std::shared_ptr<WetBulbMemo> wetBulbMemo_;  // for bins by classes that do not
};

}  // namespace tembrix
