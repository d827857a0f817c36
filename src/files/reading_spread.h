#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "files/reading_resolution.h"

namespace tembrix {

struct HourlyObservation;

// A spread reading is sampled at the midpoints of this many equal parts of its step.
inline constexpr int kSamplesPerStep = 10;
inline constexpr int kMostSamples = kSamplesPerStep * kSamplesPerStep;

// The samples a spread hour stands for: a row for each temperature sample
// (ascending), its humidities across (per cent, within 0-100).
struct SpreadSamples {
    int temperatures = 0, humidities = 0;
    std::array<double, kSamplesPerStep> temperature{};
    std::array<std::array<double, kSamplesPerStep>, kSamplesPerStep> humidity{};
};

// The samples of an hour of a coarse month: coarse readings at the
// midpoints of the parts of their step, and humidity derived from the dew
// point computed for each sample and shifted by what the file's own formula
// gave at the readings.
SpreadSamples spreadSamples(const HourlyObservation& hour, const SourceResolution& r);

// The classes of one wet bulb: its own and its depression's.
struct WetBulbClasses {
    int wetBulb, depression;
};

// The classes one sample is binned in.
struct SampleClasses {
    int temperature, humidity, wetBulb, depression;
};

// The exact classes of one sample's wet bulb (temperature, humidity).
using ExactWetBulb = std::function<WetBulbClasses(double, double)>;

// The classes of every sample, row by row, as binning each alone with
// `exact` gives them; `exact` is asked only for samples whose wet bulb or
// depression lies within the bisection's reach of a class edge, or for all
// of an hour whose samples do not lie on one piece of the psychrometer
// equation (near 0 degC).
void classifySamples(const SpreadSamples& samples, double pressure, const ExactWetBulb& exact,
                     std::array<SampleClasses, kMostSamples>& out);

// What a spread hour adds, in samples a class: the lowest class of each
// variable and the counts above it. Hours whose classes spread wider are
// added sample by sample.
struct HourShares {
    static constexpr int kTemperatures = 2, kHumidities = 6, kWetBulbs = 4, kDepressions = 4;
    std::int8_t temperature = 0, humidity = 0, wetBulb = 0;
    std::uint8_t depression = 0;
    std::array<std::array<std::uint8_t, kHumidities>, kTemperatures> cells{};
    std::array<std::uint8_t, kWetBulbs> wetBulbs{};
    std::array<std::uint8_t, kDepressions> depressions{};

    int samples() const { return wetBulbs[0] + wetBulbs[1] + wetBulbs[2] + wetBulbs[3]; }
};

std::optional<HourShares> sharesOf(const std::array<SampleClasses, kMostSamples>& classes, int count);

// Everything a spread hour's shares depend on, packed in one word: the
// readings its samples are taken around (whole degF, degC or per cent, or
// tenths when fine), the humidity its shift comes from, its pressure (whole
// pascal) and the steps. 0 for an hour with a value of finer decimals or
// beyond those ranges: it is not remembered. Hours of one key compute the
// same shares.
std::uint64_t spreadKey(const HourlyObservation& hour, const SourceResolution& r);

// The slot of a memo of 2^bits slots for a key: its bits mixed, so that
// keys that differ in a few low bits spread over the whole table.
inline std::size_t memoSlot(std::uint64_t key, int bits) {
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<std::size_t>((h * 0xBF58476D1CE4E5B9ull) >> (64 - bits));
}

// The shares of spread hours remembered for their keys: coarse files meet
// the same readings again and again. Of fixed size (2 MiB), shared by the
// threads that bin one file; an entry once written never changes, so a
// thread reads it without a lock, and a full neighbourhood only stops
// new entries. What is found is what the computation gives, so the bins do
// not depend on which thread met an hour first.
class SpreadMemo {
public:
    SpreadMemo();
    std::optional<HourShares> find(std::uint64_t key) const;
    // Starts fetching the slot a later find of the key reads first.
    void prefetch(std::uint64_t key) const;
    void insert(std::uint64_t key, const HourShares& shares);

private:
    // Half a cache line, aligned to one half: the key (with the entry's
    // state in its top bits) beside the shares.
    struct alignas(32) Entry {
        std::atomic<std::uint64_t> key{0};  // 0 while empty
        HourShares shares;
    };
    std::unique_ptr<Entry[]> entries_;
};

}  // namespace tembrix
