#include "files/reading_spread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "files/station_bins.h"
#include "models/psychrometrics.h"
#include "models/wet_bulb_interval.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

// The bits of a double: std::bit_cast, which the browser build's library lacks.
std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The samples of one reading: the value alone when fine, else the midpoints
// of the parts of its step around the reading it stands for.
int samplesOf(double value, ReadingStep step, std::array<double, kSamplesPerStep>& out) {
    const double width = stepWidth(step);
    if (width == 0.0) {
        out[0] = value;
        return 1;
    }
    const double centre = readingOf(value, step);
    for (int i = 0; i < kSamplesPerStep; ++i)
        out[static_cast<std::size_t>(i)] = centre + width * ((i + 0.5) / kSamplesPerStep - 0.5);
    return kSamplesPerStep;
}

bool fromDewPoint(const HourlyObservation& hour, const SourceResolution& r) {
    return r.humidityFromDewPoint && !std::isnan(hour.dewPoint);
}

// The class edges k + 0.5 that a value known to lie in [low, high] may
// lie on either side of: its class is first plus the edges below it, k
// from first to last. A hair of room keeps a rounded bound from hiding one.
struct Edges {
    int first, last;
};

// floor() by conversion, which truncates, for the few degrees of weather.
int floorOf(double x) {
    const int i = static_cast<int>(x);
    return i > x ? i - 1 : i;
}

Edges edgesWithin(double low, double high) {
    constexpr double kRoom = 1e-9;
    return {-floorOf(0.5 + kRoom - low), floorOf(high - 0.5 + kRoom)};
}

// More edges than this across one hour's box (an hour spread over degrees) go sample by sample.
constexpr int kMostEdges = 6;

// One row of samples at the dry bulb t, with their humidity ratios w: a
// sample's wet bulb lies above the edge k + 0.5 when its ratio lies above
// the one there, and its depression above m + 0.5 when its wet bulb lies
// below t - m - 0.5. Ratios between those around an edge go to `exact`.
void classifyRow(const WetBulbBox& box, double t, const double* w, const double* rh, int n, const ExactWetBulb& exact,
                 SampleClasses* out) {
    const Edges wb = edgesWithin(box.low(), box.high());
    const Edges dep = edgesWithin(t - box.high(), t - box.low());
    const int nwb = wb.last - wb.first + 1, ndep = dep.last - dep.first + 1;
    std::array<std::pair<double, double>, kMostEdges> wbAt{}, depAt{};
    const bool few = nwb <= kMostEdges && ndep <= kMostEdges;
    for (int k = 0; few && k < nwb; ++k) wbAt[static_cast<std::size_t>(k)] = box.ratiosAround(t, wb.first + k + 0.5);
    for (int m = 0; few && m < ndep; ++m)
        depAt[static_cast<std::size_t>(m)] = box.ratiosAround(t, t - (dep.first + m + 0.5));
    const int tClass = roundToInt(t);
    for (int j = 0; j < n; ++j) {
        int wbClass = wb.first, depClass = dep.first;
        bool decided = few;
        for (int k = 0; decided && k < nwb; ++k) {
            const auto [below, above] = wbAt[static_cast<std::size_t>(k)];
            wbClass += w[j] > above;
            decided = w[j] > above || w[j] < below;
        }
        for (int m = 0; decided && m < ndep; ++m) {
            const auto [below, above] = depAt[static_cast<std::size_t>(m)];
            depClass += w[j] < below;
            decided = w[j] > above || w[j] < below;
        }
        const WetBulbClasses c = decided ? WetBulbClasses{wbClass, depClass} : exact(t, rh[j]);
        out[j] = {tClass, roundToInt(rh[j]), c.wetBulb, c.depression};
    }
}

}  // namespace

SpreadSamples spreadSamples(const HourlyObservation& hour, const SourceResolution& r) {
    SpreadSamples s;
    std::array<double, kSamplesPerStep> second{};
    s.temperatures = samplesOf(hour.temperature, r.temperature, s.temperature);
    const bool derived = fromDewPoint(hour, r);
    s.humidities =
        derived ? samplesOf(hour.dewPoint, r.dewPoint, second) : samplesOf(hour.humidity, r.humidity, second);
    if (!derived) {
        for (int i = 0; i < s.temperatures; ++i)
            for (int j = 0; j < s.humidities; ++j) s.humidity[i][j] = std::clamp(second[j], 0.0, 100.0);
        return s;
    }
    // Each sample's humidity from its temperature and dew point, shifted by
    // what the file's own formula gave at the readings.
    const double t0 = readingOf(hour.temperature, r.temperature);
    const double d0 = std::min(readingOf(hour.dewPoint, r.dewPoint), t0);
    const double shift = hour.humidity - 100.0 * saturationVapourPressure(d0) / saturationVapourPressure(t0);
    std::array<double, kSamplesPerStep> saturation{}, dewSaturation{};
    for (int i = 0; i < s.temperatures; ++i) saturation[i] = saturationVapourPressure(s.temperature[i]);
    for (int j = 0; j < s.humidities; ++j) dewSaturation[j] = saturationVapourPressure(second[j]);
    for (int i = 0; i < s.temperatures; ++i)
        for (int j = 0; j < s.humidities; ++j) {
            // A dew point above the temperature saturates the air.
            const double vapour = second[j] > s.temperature[i] ? saturation[i] : dewSaturation[j];
            s.humidity[i][j] = std::clamp(100.0 * vapour / saturation[i] + shift, 0.0, 100.0);
        }
    return s;
}

void classifySamples(const SpreadSamples& s, double pressure, const ExactWetBulb& exact,
                     std::array<SampleClasses, kMostSamples>& out) {
    // Each sample's humidity ratio as wetBulbTemperature computes it (but
    // for the tables' error, which the box allows for), and the box they span.
    std::array<std::array<double, kSamplesPerStep>, kSamplesPerStep> w{};
    double wLow = std::numeric_limits<double>::infinity(), wHigh = -wLow, tLow = wLow, tHigh = -wLow;
    for (int i = 0; i < s.temperatures; ++i) {
        const double saturated = tabledSaturationPressure(s.temperature[i]);
        tLow = std::min(tLow, s.temperature[i]);
        tHigh = std::max(tHigh, s.temperature[i]);
        for (int j = 0; j < s.humidities; ++j) {
            w[i][j] = humidityRatio(std::clamp(s.humidity[i][j], 0.0, 100.0) / 100.0 * saturated, pressure);
            wLow = std::min(wLow, w[i][j]);
            wHigh = std::max(wHigh, w[i][j]);
        }
    }
    const auto box = WetBulbBox::of(tLow, wLow, tHigh, wHigh, pressure);
    for (int i = 0; i < s.temperatures; ++i) {
        SampleClasses* row = &out[static_cast<std::size_t>(i * s.humidities)];
        const double t = s.temperature[i];
        const auto& rh = s.humidity[i];
        // An hour across 0 degC may still have rows of one piece each.
        const auto& wi = w[i];
        const auto rowBox = box ? box
                                : WetBulbBox::of(t, *std::min_element(wi.begin(), wi.begin() + s.humidities), t,
                                                 *std::max_element(wi.begin(), wi.begin() + s.humidities), pressure);
        if (rowBox) {
            classifyRow(*rowBox, t, wi.data(), rh.data(), s.humidities, exact, row);
            continue;
        }
        for (int j = 0; j < s.humidities; ++j) {
            const WetBulbClasses c = exact(t, rh[j]);
            row[j] = {roundToInt(t), roundToInt(rh[j]), c.wetBulb, c.depression};
        }
    }
}

std::optional<HourShares> sharesOf(const std::array<SampleClasses, kMostSamples>& classes, int count) {
    if (count <= 0 || count > kMostSamples) return std::nullopt;
    SampleClasses low = classes[0], high = classes[0];
    for (int i = 1; i < count; ++i) {
        const SampleClasses& c = classes[static_cast<std::size_t>(i)];
        low = {std::min(low.temperature, c.temperature), std::min(low.humidity, c.humidity),
               std::min(low.wetBulb, c.wetBulb), std::min(low.depression, c.depression)};
        high = {std::max(high.temperature, c.temperature), std::max(high.humidity, c.humidity),
                std::max(high.wetBulb, c.wetBulb), std::max(high.depression, c.depression)};
    }
    constexpr int kLeast = std::numeric_limits<std::int8_t>::min(), kMost = std::numeric_limits<std::int8_t>::max();
    if (high.temperature - low.temperature >= HourShares::kTemperatures ||
        high.humidity - low.humidity >= HourShares::kHumidities ||
        high.wetBulb - low.wetBulb >= HourShares::kWetBulbs ||
        high.depression - low.depression >= HourShares::kDepressions || low.temperature < kLeast ||
        high.temperature > kMost || low.humidity < 0 || high.humidity > kMost || low.wetBulb < kLeast ||
        high.wetBulb > kMost || low.depression < 0 || high.depression > 255)
        return std::nullopt;
    HourShares shares;
    shares.temperature = static_cast<std::int8_t>(low.temperature);
    shares.humidity = static_cast<std::int8_t>(low.humidity);
    shares.wetBulb = static_cast<std::int8_t>(low.wetBulb);
    shares.depression = static_cast<std::uint8_t>(low.depression);
    for (int i = 0; i < count; ++i) {
        const SampleClasses& c = classes[static_cast<std::size_t>(i)];
        ++shares.cells[static_cast<std::size_t>(c.temperature - low.temperature)]
                      [static_cast<std::size_t>(c.humidity - low.humidity)];
        ++shares.wetBulbs[static_cast<std::size_t>(c.wetBulb - low.wetBulb)];
        ++shares.depressions[static_cast<std::size_t>(c.depression - low.depression)];
    }
    return shares;
}

namespace {

// A reading as a whole number of its step (degF, degC, per cent), or of
// tenths when fine, offset to lie in 12 bits; -1 when it does not fit.
constexpr std::int64_t kReadingOffset = 2048, kReadingCodes = 4096;

std::int64_t readingCode(double value, ReadingStep step) {
    double whole = 0.0;
    switch (step) {
    case ReadingStep::WholeFahrenheit: whole = nearestWhole(value * 9.0 / 5.0 + 32.0); break;
    case ReadingStep::WholeCelsius:
    case ReadingStep::WholePercent: whole = nearestWhole(value); break;
    case ReadingStep::Fine:
        whole = nearestWhole(value * 10.0);
        // Only a value that is its tenths exactly (not -0.0) stands for itself.
        if (bitsOf(whole / 10.0) != bitsOf(value)) return -1;
        break;
    }
    if (!(std::abs(whole) < static_cast<double>(kReadingOffset))) return -1;
    return static_cast<std::int64_t>(whole) + kReadingOffset;
}

// A whole number of exactly this value in [0, limit), else -1.
std::int64_t wholeCode(double value, double scale, std::int64_t limit) {
    const double whole = nearestWhole(value * scale);
    if (!(whole >= 0.0 && whole < static_cast<double>(limit)) || bitsOf(whole / scale) != bitsOf(value)) return -1;
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::uint64_t spreadKey(const HourlyObservation& hour, const SourceResolution& r) {
    // 12 bits each reading, 11 the humidity in tenths, 18 the pressure in pascal, 5 the steps: 58 bits.
    const bool derived = fromDewPoint(hour, r);
    const std::int64_t t = readingCode(hour.temperature, r.temperature);
    const std::int64_t second =
        derived ? readingCode(hour.dewPoint, r.dewPoint) : readingCode(hour.humidity, r.humidity);
    const std::int64_t humidity = derived ? wholeCode(hour.humidity, 10.0, 1 << 11) : 0;
    const std::int64_t pressure = wholeCode(hour.pressure, 1.0, 1 << 18);
    if (t < 0 || second < 0 || humidity < 0 || pressure < 0) return 0;
    const auto steps = static_cast<std::uint64_t>(r.temperature) << 3 |
                       static_cast<std::uint64_t>(derived ? r.dewPoint : r.humidity) << 1 | (derived ? 1u : 0u);
    // Never 0: a reading's code is at least 1.
    return static_cast<std::uint64_t>(t) | static_cast<std::uint64_t>(second) << 12 |
           static_cast<std::uint64_t>(humidity) << 24 | static_cast<std::uint64_t>(pressure) << 35 | steps << 53;
}

namespace {

// 2^16 entries of 32 bytes: 2 MiB, room at half load for the distinct hours of a century of coarse readings.
constexpr int kMemoBits = 16;
constexpr std::size_t kMemoSize = std::size_t{1} << kMemoBits;
// An entry lies within this many slots of its own.
constexpr std::size_t kProbes = 8;
// The state in the key word's top bits: a key (below 2^58) is being written, or is written.
constexpr std::uint64_t kWriting = std::uint64_t{1} << 62, kWritten = std::uint64_t{1} << 63;

std::size_t slotOf(std::uint64_t key) { return memoSlot(key, kMemoBits); }

}  // namespace

SpreadMemo::SpreadMemo() : entries_(std::make_unique<Entry[]>(kMemoSize)) { static_assert(sizeof(Entry) == 32); }

std::optional<HourShares> SpreadMemo::find(std::uint64_t key) const {
    if (key == 0) return std::nullopt;
    const std::size_t home = slotOf(key);
    for (std::size_t p = 0; p < kProbes; ++p) {
        const Entry& e = entries_[(home + p) & (kMemoSize - 1)];
        // Acquired: a written entry's shares were set before its key.
        const std::uint64_t word = e.key.load(std::memory_order_acquire);
        if (word == 0) return std::nullopt;
        if (word == (key | kWritten)) return e.shares;
    }
    return std::nullopt;
}

void SpreadMemo::prefetch(std::uint64_t key) const { __builtin_prefetch(&entries_[slotOf(key)]); }

void SpreadMemo::insert(std::uint64_t key, const HourShares& shares) {
    if (key == 0) return;
    const std::size_t home = slotOf(key);
    for (std::size_t p = 0; p < kProbes; ++p) {
        Entry& e = entries_[(home + p) & (kMemoSize - 1)];
        std::uint64_t word = e.key.load(std::memory_order_acquire);
        if (word == 0 && e.key.compare_exchange_strong(word, key | kWriting, std::memory_order_acq_rel)) {
            e.shares = shares;
            e.key.store(key | kWritten, std::memory_order_release);
            return;
        }
        // Another thread remembers it, or has remembered it meanwhile.
        if ((word & ~(kWriting | kWritten)) == key) return;
    }
}

}  // namespace tembrix
